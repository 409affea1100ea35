#pragma once

#include "platform/Clock.h"

#include <algorithm>
#include <chrono>

namespace platform {

// For what the kernel cannot wait for a limited time (a flock, room in another process's
// datagram queue): calls `tryAgain` once, then again after growing pauses (1 ms, twice as long
// each time, 20 ms at most, the last cut to the deadline) while it answers true and `deadline`
// has not passed on `clock`.
template <class Attempt> void retryUntil(Clock& clock, MonotonicTime deadline, Attempt&& tryAgain) {
    constexpr Duration longestPause = std::chrono::milliseconds(20);
    Duration pause = std::chrono::milliseconds(1);
    while (tryAgain()) {
        const Duration left = deadline - clock.now();
        if (left <= Duration::zero()) {
            return;
        }
        clock.sleep(std::min(pause, left));
        pause = std::min(pause * 2, longestPause);
    }
}

} // namespace platform
