#include "platform/StandardError.h"

#include <limits.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace platform::StandardError {

namespace {

// A line was dropped and none went through since. Lock-free: signal handlers read it too.
std::atomic<bool> stuck{false};
static_assert(std::atomic<bool>::is_always_lock_free);

long long monotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Whether standard error takes bytes within `milliseconds`. A descriptor that is closed or
// whose reader is gone counts as taking none: the write would only fail (or raise SIGPIPE).
bool roomWithin(long long milliseconds) {
    const long long deadline = monotonicMilliseconds() + milliseconds;
    for (;;) {
        pollfd output{STDERR_FILENO, POLLOUT, 0};
        const long long left = std::max(0LL, deadline - monotonicMilliseconds());
        const int ready = ::poll(&output, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && (output.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 &&
               (output.revents & POLLOUT) != 0;
    }
}

} // namespace

bool say(std::string_view text) {
    const int saved = errno;
    const long long wait = stuck.load() ? 0 : patience.count();
    bool said = true;
    while (!text.empty()) {
        if (!roomWithin(wait)) {
            said = false;
            break;
        }
        // Room for at least this much is what poll promises of a pipe, and a pipe takes it in
        // one piece, so lines of several threads stay whole.
        const std::size_t piece = std::min<std::size_t>(text.size(), PIPE_BUF);
        const ssize_t count = ::write(STDERR_FILENO, text.data(), piece);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            said = false;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    stuck.store(!said);
    errno = saved;
    return said;
}

} // namespace platform::StandardError
