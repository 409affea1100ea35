#include "app/SignalSafeText.h"

#include <algorithm>

namespace Parlowen {

namespace {

static_assert(std::atomic<char>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

constexpr std::string_view separator = ", ";
constexpr std::string_view more = ", …";

// A publish takes a microsecond or two; a reader on another thread gets a whole copy long
// before this many tries run out, a handler that interrupted the publish never does.
constexpr int tries = 1000;

bool continuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

void SignalSafeText::publish(std::string_view text) {
    std::size_t kept = text.size();
    std::string_view tail;
    if (kept > capacity) {
        // A list ends in ", …" whole, after its first key cut short when even that one is too
        // long to be followed by it.
        const bool isList = text.find(separator) != std::string_view::npos;
        kept = isList ? capacity - more.size() : capacity;
        const std::size_t lastItem = isList ? text.rfind(separator, kept) : std::string_view::npos;
        if (lastItem != std::string_view::npos && lastItem > 0) {
            kept = lastItem;
        } else {
            while (kept > 0 && continuesCharacter(text[kept])) {
                --kept;
            }
        }
        tail = isList ? more : std::string_view();
    }
    // Every access is sequentially consistent: a reader that sees the same even count before
    // and after its copy saw no store of a publish that began after that count.
    const std::lock_guard lock(publishing_);
    sequence_.fetch_add(1);
    for (std::size_t at = 0; at < kept; ++at) {
        text_[at].store(text[at]);
    }
    for (std::size_t at = 0; at < tail.size(); ++at) {
        text_[kept + at].store(tail[at]);
    }
    length_.store(kept + tail.size());
    sequence_.fetch_add(1);
}

std::optional<std::size_t> SignalSafeText::read(std::array<char, capacity>& buffer) const {
    for (int attempt = 0; attempt < tries; ++attempt) {
        const std::uint32_t before = sequence_.load();
        if (before % 2 != 0) {
            continue;
        }
        const std::size_t length = std::min(length_.load(), capacity);
        for (std::size_t at = 0; at < length; ++at) {
            buffer[at] = text_[at].load();
        }
        if (sequence_.load() == before) {
            return length;
        }
    }
    return std::nullopt;
}

} // namespace Parlowen
