#pragma once

#include <chrono>
#include <string_view>

// What the program says on standard error never holds it: a terminal stopped by Ctrl-S, or a
// pipe that nobody reads (a stalled logger, `| less` in the background), takes no more bytes,
// and a plain write(2) would wait for room without bound, at the start, in a signal handler or
// in the end's last step. A line waits a moment for room and is dropped when none comes; once
// one was dropped, the next lines do not wait at all until one goes through again, so that a
// burst of lines costs one moment, not one each.
namespace platform::StandardError {

// How long a line waits for room while the lines before it went through.
constexpr std::chrono::milliseconds patience{100};

// Writes `text` (one or more whole lines) to standard error; false when it was dropped, whole
// or from where room ran out. Async-signal-safe; from any thread.
bool say(std::string_view text);

} // namespace platform::StandardError
