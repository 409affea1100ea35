#pragma once

#include <optional>
#include <string>

namespace sentry {

// How a wait for the envelopes sent so far ended.
struct FlushOutcome {
    // Every envelope waited for ended before the time ran out.
    bool settled = true;
    // Why the first of them that was not delivered failed ("the server answered with status
    // 500"); none when each that ended was delivered or dropped by its filter.
    std::optional<std::string> failure;

    bool delivered() const { return settled && !failure; }

    friend bool operator==(const FlushOutcome&, const FlushOutcome&) = default;
};

} // namespace sentry
