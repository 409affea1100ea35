/*
 * Runs one worker thread that takes queued jobs in sequence order, renders and posts each with one
 * reused curl handle, and records how each ended. `send` numbers every job, dropped ones included.
 * This lets `flush` wait on `pending_` up to the last number it saw and look up failures in
 * `failed_` by number range. `shutdown` sets `stopping_`, fails the queued jobs, wakes both
 * condition variables and joins the worker. The progress callback also reads `stopping_` to abort
 * a transfer in flight.
 */
#include "sentry/HttpTransport.h"

#include "sentry/Event.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace sentry {

namespace {

// Failures remembered for flush answers; older ones are forgotten.
constexpr std::size_t rememberedFailures = 4096;

std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct ResponseHeaders {
    std::optional<std::string> rateLimits;
    std::optional<std::string> retryAfter;
};

// Called by curl once per header line, including the status line and the closing blank line. Lines
// without a colon are ignored, and a repeated header keeps its last value.
std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* context) {
    const std::size_t length = size * count;
    const std::string line(data, length);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        // Header names compare case-insensitively, so the name is lower-cased before matching.
        const auto name = lowerCased(line.substr(0, colon));
        auto value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r\n") + 1);
        auto& headers = *static_cast<ResponseHeaders*>(context);
        if (name == "x-sentry-rate-limits") {
            headers.rateLimits = value;
        } else if (name == "retry-after") {
            headers.retryAfter = value;
        }
    }
    return length;
}

std::size_t ignoreBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

int abortWhenStopping(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes curl abort, so `shutdown` ends an upload in progress instead of
    // waiting out its time-outs.
    return static_cast<const std::atomic<bool>*>(context)->load() ? 1 : 0;
}

} // namespace

HttpTransport::HttpTransport(Dsn dsn, std::function<void(const std::string&)> log)
    : dsn_(std::move(dsn)), url_(dsn_.envelopeUrl()), log_(std::move(log)) {
    static std::once_flag curlInitialized;
    std::call_once(curlInitialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Started last, after every member the worker reads has been initialized.
    worker_ = std::thread([this] { work(); });
}

HttpTransport::~HttpTransport() {
    shutdown();
}

void HttpTransport::send(Job job) {
    std::lock_guard lock(mutex_);
    // The sequence is taken before the drop check, so a dropped job still counts toward the next
    // flush target, and its failure is visible to that flush.
    const auto sequence = ++lastSequence_;
    if (stopping_ || queue_.size() >= maxQueuedJobs) {
        const std::string why = stopping_ ? "transport closed" : "queue full";
        log("Envelope dropped: " + why);
        failed_.emplace(sequence, why);
        return;
    }
    pending_.insert(sequence);
    queue_.push_back({sequence, std::move(job)});
    queued_.notify_one();
}

FlushOutcome HttpTransport::flush(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto target = lastSequence_;
    const auto windowStart = std::exchange(lastFlushTarget_, std::max(lastFlushTarget_, target));
    // Waits until no job numbered at or below the target is queued or in flight; `pending_` is
    // ordered, so its first element is the oldest outstanding job.
    const bool settled = settled_.wait_for(
        lock, timeout, [&] { return pending_.empty() || *pending_.begin() > target; });
    // Finds the first failure after the previous flush's target and at or below this one. Example:
    // previous target 5, target 9, failures at 3 and 7, so job 7's reason is reported.
    const auto failure = failed_.upper_bound(windowStart);
    if (failure == failed_.end() || failure->first > target) {
        return {settled, std::nullopt};
    }
    return {settled, failure->second};
}

void HttpTransport::shutdown() {
    std::call_once(stopped_, [this] {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        // Queued jobs end here as failures, and their `onSettled` is never called.
        for (const auto& queued : queue_) {
            pending_.erase(queued.sequence);
            failed_.emplace(queued.sequence, "transport closed");
        }
        queue_.clear();
        queued_.notify_all();
        settled_.notify_all();
        // Unlocked before joining, since the worker needs the mutex to finish the job it is on.
        lock.unlock();
        worker_.join();
    });
}

void HttpTransport::work() {
    // One handle for the worker's life, so its connection is kept between envelopes.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(mutex_);
            // Returns on stopping even if jobs were queued, but `shutdown` has already emptied the
            // queue under the lock.
            queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // Delivery and `onSettled` run without the lock, so `send` and `flush` never wait on the
        // network or on the callback.
        auto settlement = deliver(curl.get(), next.job);
        if (next.job.onSettled) {
            next.job.onSettled(settlement.delivery);
        }
        std::lock_guard lock(mutex_);
        // Erased only after `onSettled` returns, so a flush that sees the job done also sees the
        // callback's effects.
        pending_.erase(next.sequence);
        if (settlement.delivery != Delivery::delivered &&
            settlement.delivery != Delivery::discarded) {
            failed_.emplace(next.sequence, std::move(settlement.failure));
            if (failed_.size() > rememberedFailures) {
                failed_.erase(failed_.begin());
            }
        }
        settled_.notify_all();
    }
}

HttpTransport::Settlement HttpTransport::deliver(void* curl, const Job& job) {
    const auto body = job.render ? job.render() : std::nullopt;
    if (!body) {
        log("Envelope discarded by its filter");
        return {Delivery::discarded, {}};
    }
    // Rendering comes first, so a filtered envelope counts as discarded even while rate limited;
    // only the error category is checked.
    if (rateLimits_.isLimited("error", RateLimits::Clock::now())) {
        log("Envelope dropped: rate limited");
        return {Delivery::rateLimited, "rate limited"};
    }
    return post(curl, *body);
}

HttpTransport::Settlement HttpTransport::post(void* curl, const std::string& body) {
    if (!curl) {
        log("Envelope not sent: no HTTP handle");
        return {Delivery::failed, "no HTTP handle"};
    }
    curl_easy_reset(curl);

    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        curl_slist_free_all);
    for (const std::string& header :
         {std::string("Content-Type: application/x-sentry-envelope"),
          "X-Sentry-Auth: " + dsn_.authHeader(std::string(sdkName) + "/" + sdkVersion),
          "User-Agent: " + std::string(sdkName) + "/" + sdkVersion}) {
        // Each append hands the list to curl and takes back its new head.
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    }
    ResponseHeaders response;
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 15000L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignoreBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopping_);
    // Says more than the code's text: which address, and what the system answered.
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr); // the buffer ends with this call
    if (result != CURLE_OK) {
        std::string failure = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        log("Envelope not sent: " + failure);
        return {Delivery::failed, std::move(failure)};
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Limits are updated from every answered request, error statuses included, before the status
    // is judged.
    rateLimits_.update(status, response.rateLimits, response.retryAfter, RateLimits::Clock::now());
    log("Envelope answered with status " + std::to_string(status));
    if (status >= 200 && status < 300) {
        return {Delivery::delivered, {}};
    }
    // 2xx counts as delivered, 429 as rate limited and other 4xx as rejected; anything else, 3xx
    // and 5xx included, counts as failed.
    const std::string failure = "the server answered with status " + std::to_string(status);
    if (status == 429) {
        return {Delivery::rateLimited, failure};
    }
    if (status >= 400 && status < 500) {
        return {Delivery::rejected, failure};
    }
    return {Delivery::failed, failure};
}

void HttpTransport::log(const std::string& line) const {
    if (log_) {
        log_(line);
    }
}

} // namespace sentry
