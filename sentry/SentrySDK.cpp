/*
 * Drives the client. `start` builds an `HttpTransport`, and, given a crash folder, resends earlier
 * crash reports and arms the crash handler. `capture`, breadcrumbs and scope changes feed events
 * and crash-report text through it, while `flush` and `close` wait for the transport or stop it.
 * One mutex guards `options_`, `scope_`, `transport_` and the crash state; user callbacks and the
 * blocking flush run outside it. Each scope change re-renders the text the crash handler would
 * write, so a crash records the scope as of the last change.
 */
#include "sentry/SentrySDK.h"

#include "sentry/CrashHandler.h"
#include "sentry/Envelope.h"
#include "sentry/HttpTransport.h"
#include "sentry/JsonFields.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace sentry {

namespace {

double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool sampled(double rate) {
    // NaN and rates at or below 0 never sample; rates at or above 1 always do, without drawing a
    // number.
    if (std::isnan(rate) || rate <= 0) {
        return false;
    }
    if (rate >= 1) {
        return true;
    }
    // One generator per thread, seeded once from `random_device`.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator) < rate;
}

// Without consent to personal data, the server is not asked to fill in the user's address.
void withoutAutomaticAddress(Event& event) {
    if (event.user && event.user->ipAddress == "{{auto}}") {
        event.user->ipAddress.reset();
    }
}

std::function<void(const std::string&)> debugLog(bool debug) {
    if (!debug) {
        return nullptr;
    }
    return [](const std::string& line) { std::fprintf(stderr, "[Sentry] %s\n", line.c_str()); };
}

} // namespace

SentrySDK::~SentrySDK() {
    close();
}

bool SentrySDK::start(Options options) {
    // Any earlier session is closed first, so a failed start leaves the client disabled.
    close();
    const auto dsn = Dsn::parse(options.dsn);
    if (!dsn) {
        if (const auto write = debugLog(options.debug)) {
            write("Not started: the DSN does not parse");
        }
        return false;
    }
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
    scope_ = Scope();
    transport_ = std::make_shared<HttpTransport>(*dsn, debugLog(options_.debug));
    log("Started for " + dsn->envelopeUrl());
    if (options_.crashReportFolder.empty()) {
        return true;
    }
    CrashReportStore store(options_.crashReportFolder);
    // A folder that cannot be prepared still leaves reporting on, only without crash capture.
    if (!store.prepare()) {
        log("No crash capture: the report folder is not a private folder of this user");
        return true;
    }
    for (const auto& report : store.pruned()) {
        const auto text = store.read(report);
        const auto envelope = text ? Envelope::parse(*text) : std::nullopt;
        const auto payload = envelope ? envelope->eventPayload() : std::nullopt;
        auto event = payload ? Event::fromJson(*payload) : std::nullopt;
        if (!event) {
            log("Unreadable crash report removed: " + report.filename().string());
            store.remove(report);
            continue;
        }
        log("Sending the report of an earlier crash: " + event->eventId.sentryIdString());
        // The report file is removed only once the job has ended in a way that makes resending
        // pointless. The captured copies of `store` and `report` keep the callback usable after
        // `start` returns.
        queue(std::move(*event), [store, report](bool settledForGood) {
            if (settledForGood) {
                store.remove(report);
            }
        });
    }
    // Set after the old reports are queued, so the new session writes its report under a fresh id
    // of its own.
    crashReports_ = store;
    crashEventId_ = SentryId::random();
    updateCrashReport();
    return true;
}

bool SentrySDK::isEnabled() const {
    std::lock_guard lock(mutex_);
    return transport_ != nullptr;
}

void SentrySDK::configureScope(const std::function<void(Scope&)>& configure) {
    std::lock_guard lock(mutex_);
    configure(scope_);
    updateCrashReport();
}

void SentrySDK::setUser(std::optional<SentryUser> user) {
    std::lock_guard lock(mutex_);
    scope_.setUser(std::move(user));
    updateCrashReport();
}

void SentrySDK::addBreadcrumb(Breadcrumb breadcrumb) {
    std::function<std::optional<Breadcrumb>(Breadcrumb)> filter;
    {
        std::lock_guard lock(mutex_);
        if (!transport_) {
            return;
        }
        filter = options_.beforeBreadcrumb;
    }
    // A zero timestamp means unset, and it gets the current time before the filter sees it.
    if (breadcrumb.timestamp == 0) {
        breadcrumb.timestamp = secondsSince1970();
    }
    // The filter runs outside the lock, so it may call back into this client.
    auto kept = filter ? filter(std::move(breadcrumb)) : std::optional(std::move(breadcrumb));
    if (!kept) {
        return;
    }
    std::lock_guard lock(mutex_);
    scope_.addBreadcrumb(std::move(*kept));
    updateCrashReport();
}

SentryId SentrySDK::capture(const std::string& message, const std::function<void(Scope&)>& block) {
    Scope scope;
    Event event;
    {
        std::lock_guard lock(mutex_);
        if (!transport_ || !sampled(options_.sampleRate)) {
            return SentryId::empty();
        }
        // A copy, so the block changes only this event's scope and never the shared one.
        scope = scope_;
        event.release = options_.releaseName;
        event.environment = options_.environment;
    }
    // Outside the lock, so the block may use this client.
    if (block) {
        block(scope);
    }
    event.eventId = SentryId::random();
    event.timestamp = secondsSince1970();
    event.message = message;
    scope.applyTo(event);
    const auto id = event.eventId;
    // Rechecked because `close` may have run while the lock was released.
    std::lock_guard lock(mutex_);
    if (!transport_) {
        return SentryId::empty();
    }
    queue(std::move(event), nullptr);
    return id;
}

bool SentrySDK::flush(double timeoutSeconds) {
    return flushWithOutcome(timeoutSeconds).delivered();
}

FlushOutcome SentrySDK::flushWithOutcome(double timeoutSeconds) {
    std::shared_ptr<HttpTransport> transport;
    {
        std::lock_guard lock(mutex_);
        transport = transport_;
    }
    if (!transport) {
        return {};
    }
    // NaN becomes 0, and the timeout is clamped to between 0 and `longestFlushSeconds` before
    // conversion.
    const double seconds =
        std::isnan(timeoutSeconds) ? 0.0 : std::clamp(timeoutSeconds, 0.0, longestFlushSeconds);
    return transport->flush(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds)));
}

void SentrySDK::close() {
    std::shared_ptr<HttpTransport> transport;
    bool capturingCrashes = false;
    {
        std::lock_guard lock(mutex_);
        // Taken under the lock so later calls find no transport; `shutdown` runs outside it
        // because it joins the worker.
        transport = std::move(transport_);
        capturingCrashes = crashReports_.has_value();
        crashReports_.reset();
    }
    if (capturingCrashes) {
        CrashHandler::uninstall();
    }
    if (transport) {
        transport->shutdown();
    }
}

void SentrySDK::log(const std::string& line) const {
    // Builds the writer on each call; it writes only when debug is on.
    if (const auto write = debugLog(options_.debug)) {
        write(line);
    }
}

// Called with the mutex held.
void SentrySDK::queue(Event event, std::function<void(bool settledForGood)> onSettled) {
    HttpTransport::Job job;
    // The event and filter are copied into the job, so later scope or option changes leave a
    // queued envelope alone. Filtering and address stripping run on the worker.
    job.render = [event = std::move(event), beforeSend = options_.beforeSend,
                  sendDefaultPii = options_.sendDefaultPii]() -> std::optional<std::string> {
        auto filtered = beforeSend ? beforeSend(event) : std::optional(event);
        if (!filtered) {
            return std::nullopt;
        }
        if (!sendDefaultPii) {
            withoutAutomaticAddress(*filtered);
        }
        return Envelope::forEvent(filtered->toJson()).serialized();
    };
    if (onSettled) {
        job.onSettled = [onSettled = std::move(onSettled)](Delivery delivery) {
            // Worth another try at the next start only when the server never took it.
            onSettled(delivery != Delivery::failed && delivery != Delivery::rateLimited);
        };
    }
    // `transport_` is non-null here, because every caller holds the mutex and has just checked or
    // set it.
    transport_->send(std::move(job));
}

// Called with the mutex held: renders what a crash from now on writes.
void SentrySDK::updateCrashReport() {
    if (!crashReports_) {
        return;
    }
    Event event;
    event.eventId = crashEventId_;
    event.release = options_.releaseName;
    event.environment = options_.environment;
    scope_.applyTo(event);
    if (!options_.sendDefaultPii) {
        withoutAutomaticAddress(event);
    }
    auto payload = event.toJson();
    // The handler appends these when the crash happens.
    payload.erase("level");
    payload.erase("timestamp");
    // Head layout: an event id line, a type line, then the payload without its closing brace, so
    // the handler can append fields and close the object.
    std::string head = JsonFields::compact({{"event_id", event.eventId.sentryIdString()}}) + "\n" +
                       JsonFields::compact({{"type", "event"}}) + "\n" +
                       JsonFields::compact(payload);
    head.pop_back(); // the payload's closing brace
    // The file name comes from the session's crash event id, so each update writes to the same
    // path.
    const auto path = crashReports_->folder() /
                      (event.eventId.sentryIdString() + CrashReportStore::reportExtension);
    CrashHandler::install({path.string(), std::move(head)});
}

} // namespace sentry
