#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace Parlowen {

// A short text that threads publish and a signal handler reads. The handler may neither lock
// nor allocate, and may interrupt a publish on its own thread: the text sits in a fixed buffer
// of lock-free atomics under a sequence count that is odd while a text is being written, and a
// read that finds no whole copy after a few tries gives up instead of waiting.
class SignalSafeText {
public:
    static constexpr std::size_t capacity = 1024;

    // Replaces the text; from any thread, never from a signal handler. A longer text is cut to
    // the capacity: a list of items separated by ", " keeps its leading whole items and ends in
    // ", …" (its first item is cut at a character's start when not even it fits before that),
    // anything else is cut at a character's start.
    void publish(std::string_view text);
    // Copies the last text published (empty before the first) into `buffer` and answers its
    // length; none when no whole copy came within a bounded number of tries. Async-signal-safe.
    std::optional<std::size_t> read(std::array<char, capacity>& buffer) const;

private:
    std::mutex publishing_;
    std::atomic<std::uint32_t> sequence_{0};
    std::atomic<std::size_t> length_{0};
    std::array<std::atomic<char>, capacity> text_{};
};

} // namespace Parlowen
