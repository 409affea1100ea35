/*
 * Schedules menu bar scans and runs them one at a time: start, the timer, display changes and
 * application launches or terminations all call scan, which runs a scan, keeps one waiting
 * request, or defers it until the throttle has passed. runScan reads displays and settings on the
 * main thread, scans on the serial queue, appends two diagnostic lines and posts the snapshot back
 * to finishScan on the main loop. finishScan clears the in-flight flag, records the completion
 * time, hands the snapshot to onSnapshot and then serves the waiting request. Every deferred
 * closure reaches the poller only through a weak handle to self_.
 */
#include "Parlowen/Status/MenuBarPoller.h"

#include "Parlowen/Scanning/MenuBarScanner.h"
#include "Parlowen/Scanning/ScreenProbe.h"
#include "Parlowen/Settings/DiagnosticsAppender.h"
#include "Parlowen/Status/TessalineScanStatus.h"
#include "core/LineEscaping.h"
#include "platform/IsoTimestamp.h"
#include "platform/Logger.h"

#include <algorithm>
#include <new>

namespace Parlowen {

namespace {

// Longer intervals are cut to about three years before they become a duration, far from any
// overflow of the clock arithmetic.
constexpr double longestIntervalSeconds = 1e8;

// A huge value such as 1e12 seconds is cut to 1e8; duration_cast then drops any fraction smaller
// than one tick of Duration.
platform::Duration timerInterval(double seconds) {
    return std::chrono::duration_cast<platform::Duration>(
        std::chrono::duration<double>(std::min(seconds, longestIntervalSeconds)));
}

// The fields that open both lines of one scan: the time, the reason and the trust. The reason
// is escaped, so that whatever a caller passes stays on its line.
std::string lineStart(platform::Clock& clock, const std::string& reason, bool trusted) {
    return platform::isoTimestamp(clock.wallNow()) +
           " reason=" + QelCore::LineEscaping::escaped(reason) +
           " accessibilityTrusted=" + (trusted ? "true" : "false");
}

std::string scanCounts(const ScanSnapshot& snapshot, bool trusted) {
    const TessalineScanStatus status = TessalineScanStatus::make(snapshot, trusted);
    // Counted here straight from the items, next to the status's own hiddenCount, so the log shows
    // both counts for the same snapshot.
    const auto rawHiddenCount =
        std::ranges::count_if(snapshot.items, [](const AXMenuBarItemRecord& item) {
            return item.isStatusCandidate && QelCore::isHidden(item.classification);
        });
    return " itemCount=" + std::to_string(snapshot.items.size()) +
           " statusCandidates=" + std::to_string(status.statusCandidateCount) +
           " hiddenCount=" + std::to_string(status.hiddenCount) +
           " rawHiddenCount=" + std::to_string(rawHiddenCount);
}

} // namespace

// An unusable interval falls back to the default, so interval_ holds a usable value from the
// start, and updateInterval keeps it that way.
MenuBarPoller::MenuBarPoller(platform::PlatformServices services, const AppPreferences& preferences,
                             double interval)
    : services_(services), preferences_(preferences),
      screenObserver_(services.displays, services.mainLoop),
      interval_(AppPreferences::isUsableScanInterval(interval)
                    ? interval
                    : AppPreferences::defaultScanIntervalSeconds),
      self_(std::make_shared<MenuBarPoller*>(this)),
      scanQueue_(services.mainLoop.makeSerialQueue(scanQueueLabel)) {}

MenuBarPoller::~MenuBarPoller() {
    // Reset first: from here on, every weak handle in a pending timer, observer, throttle or scan
    // closure fails to lock, so no closure calls into the poller while its members are torn down.
    self_.reset();
    if (timer_) {
        timer_->invalidate();
    }
    for (const platform::ObserverToken token : {launchObserver_, terminateObserver_}) {
        // A token of 0 means start() never registered that observer.
        if (token != 0) {
            services_.workspace.removeObserver(token);
        }
    }
}

std::function<void()> MenuBarPoller::weakly(std::function<void(MenuBarPoller&)> action) const {
    return [weakSelf = std::weak_ptr<MenuBarPoller*>(self_), action = std::move(action)] {
        if (const auto self = weakSelf.lock()) {
            action(**self);
        }
    };
}

void MenuBarPoller::start() {
    if (isRunning_) {
        return;
    }
    isRunning_ = true;
    // Set before the observer starts, so the first display change already triggers a scan; the
    // initial scan is requested last, after the timer exists.
    screenObserver_.onChange =
        weakly([](MenuBarPoller& poller) { poller.scan("screen-changed", false); });
    screenObserver_.start();
    observeWorkspace();
    scheduleTimer();
    scan("start", false);
}

void MenuBarPoller::observeWorkspace() {
    // Runs once per observer at registration and reads self_ then; the closure it returns keeps
    // only the weak handle and the reason, which is a string literal that lives as long as the
    // program.
    const auto handler = [this](const char* reason) {
        const std::weak_ptr<MenuBarPoller*> weakSelf = self_;
        return [weakSelf, reason](const platform::RunningApplication& application) {
            const auto self = weakSelf.lock();
            if (self &&
                application.activationPolicy != platform::NSApplicationActivationPolicyProhibited) {
                (*self)->scan(reason, false);
            }
        };
    };
    launchObserver_ = services_.workspace.addLaunchObserver(handler("app-launched"));
    terminateObserver_ = services_.workspace.addTerminateObserver(handler("app-terminated"));
}

void MenuBarPoller::scheduleTimer() {
    timer_ = services_.mainLoop.scheduleRepeatingTimer(
        timerInterval(interval_),
        weakly([](MenuBarPoller& poller) { poller.scan("tick", false); }));
}

void MenuBarPoller::updateInterval(double seconds) {
    if (!AppPreferences::isUsableScanInterval(seconds)) {
        return;
    }
    interval_ = seconds;
    // Before start only the value is stored and start schedules with it; afterwards the old timer
    // is invalidated before the new one is made, so two timers do not tick at once.
    if (isRunning_) {
        if (timer_) {
            timer_->invalidate();
        }
        scheduleTimer();
    }
}

void MenuBarPoller::scan(const std::string& reason, bool bypassThrottle) {
    if (scanInFlight_) {
        // One request waits; a bypass is never downgraded by a later plain request.
        if (bypassThrottle || !queuedScanRequest_ || !queuedScanRequest_->bypassThrottle) {
            queuedScanRequest_ = PendingScanRequest{reason, bypassThrottle};
        }
        return;
    }
    const platform::MonotonicTime now = services_.clock.now();
    // Runs at once when bypassing, when no scan has completed yet, or when the throttle has
    // passed. E.g. a scan that finished at 10.0 s and a plain request at 10.4 s: the request waits
    // 1.1 s, and at 11.5 s it runs because the gap then equals the throttle.
    if (bypassThrottle || !lastScanCompletedAt_ || now - *lastScanCompletedAt_ >= throttle) {
        runScan(reason);
        return;
    }
    // A request is already waiting for its posted timer; this plain request is dropped and the
    // first reason is kept.
    if (queuedScanRequest_) {
        return;
    }
    queuedScanRequest_ = PendingScanRequest{reason, false};
    services_.mainLoop.postAfter(throttle - (now - *lastScanCompletedAt_),
                                 weakly([](MenuBarPoller& poller) { poller.takeQueuedRequest(); }));
}

void MenuBarPoller::takeQueuedRequest() {
    if (!queuedScanRequest_) {
        return;
    }
    // The request is moved out and the slot cleared before calling scan, so scan can queue it
    // again if a scan is in flight or the throttle still holds.
    const PendingScanRequest request = std::move(*queuedScanRequest_);
    queuedScanRequest_.reset();
    scan(request.reason, request.bypassThrottle);
}

void MenuBarPoller::runScan(const std::string& reason) {
    // Set before the work is queued, so any request that arrives meanwhile waits in
    // queuedScanRequest_.
    scanInFlight_ = true;
    // Displays and settings are read here on the main thread; the queue gets values only.
    auto screens = ScreenProbe::captureScreens(services_.displays);
    const bool assist = preferences_.renderedFrameAssistEnabled();
    // The closure receives copies of the services, the screens and the flag, plus only a weak
    // handle, so the queue touches none of the poller's members.
    scanQueue_->async([services = services_, reason, screens = std::move(screens), assist,
                       weakSelf = std::weak_ptr<MenuBarPoller*>(self_)] {
        try {
            const bool trusted = services.accessibility.isProcessTrusted(false);
            const auto file = DiagnosticsAppender::path(diagnosticsFileName);
            // One line before the scan and one after it with the counts; each line gets its own
            // timestamp.
            DiagnosticsAppender::append(file, lineStart(services.clock, reason, trusted));
            ScanSnapshot snapshot = MenuBarScanner::scan(services, screens, assist);
            DiagnosticsAppender::append(file, lineStart(services.clock, reason, trusted) +
                                                  scanCounts(snapshot, trusted));
            services.mainLoop.post([weakSelf, snapshot = std::move(snapshot)] {
                if (const auto self = weakSelf.lock()) {
                    (*self)->finishScan(&snapshot);
                }
            });
        } catch (const std::bad_alloc&) {
            // Without this, scanInFlight_ would stay true and every later request would only be
            // queued.
            skipScan(services, weakSelf);
        }
    });
}

void MenuBarPoller::skipScan(platform::PlatformServices services,
                             const std::weak_ptr<MenuBarPoller*>& weakSelf) noexcept {
    try {
        platform::Logger(services.log, services.clock, "app.tessaline.Tessaline", "Scan")
            .error("scan skipped: out of memory");
        services.mainLoop.post([weakSelf] {
            if (const auto self = weakSelf.lock()) {
                (*self)->finishScan(nullptr);
            }
        });
    } catch (const std::bad_alloc&) {
        // Not even that: no further scan is made, and the program goes on with the last one.
    }
}

void MenuBarPoller::finishScan(const ScanSnapshot* snapshot) {
    scanInFlight_ = false;
    // The throttle counts from this point, when the result reaches the main loop, not from the end
    // of the scan on the queue.
    lastScanCompletedAt_ = services_.clock.now();
    const std::weak_ptr<MenuBarPoller*> weakSelf = self_;
    if (snapshot && onSnapshot) {
        // A copy, so that the callback may replace `onSnapshot` or destroy the poller.
        const auto callback = onSnapshot;
        callback(*snapshot);
        // The poller was destroyed inside the callback, so none of its members may be touched.
        if (weakSelf.expired()) {
            return;
        }
    }
    takeQueuedRequest();
}

} // namespace Parlowen
