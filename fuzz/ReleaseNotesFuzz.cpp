// Reads arbitrary bytes as release notes: hostile notes never crash or hang the updater, and
// what they leave for the window stays within the budget, as well-formed UTF-8, no deeper than
// the limit, every link pointing at a kept address; short notes show the same read whole, a
// KiB at a time and in slices of a size their first byte picks, so slices end anywhere.
#include "update/ReleaseNotes.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The characters of the text; none when it is not well-formed UTF-8.
std::size_t characters(const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::size_t count = 0;
    for (std::int32_t at = 0; at < length; ++count) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            std::abort();
        }
    }
    return count;
}

bool endsInEllipsis(const update::ReleaseNotes& notes) {
    const auto& blocks = notes.blocks();
    return !blocks.empty() && blocks.back().runs.size() == 1 &&
           blocks.back().runs.front().text == "\xE2\x80\xA6";
}

bool same(const update::ReleaseNotes& a, const update::ReleaseNotes& b) {
    const auto sameRuns = [](const auto& x, const auto& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& r, const auto& s) {
            return r.text == s.text && r.style == s.style;
        });
    };
    return a.links() == b.links() &&
           std::equal(a.blocks().begin(), a.blocks().end(), b.blocks().begin(), b.blocks().end(),
                      [&](const auto& x, const auto& y) {
                          return x.kind == y.kind && x.headingLevel == y.headingLevel &&
                                 x.listDepth == y.listDepth && x.marker == y.marker &&
                                 x.list == y.list && sameRuns(x.runs, y.runs);
                      });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using update::ReleaseNotes;
    const auto notes =
        ReleaseNotes::read(std::string_view(reinterpret_cast<const char*>(data), size));
    std::size_t shown = 0;
    for (const auto& block : notes.blocks()) {
        shown += &block == &notes.blocks().front() ? 0 : 1;
        if (block.listDepth < 0 ||
            static_cast<std::size_t>(block.listDepth) > ReleaseNotes::maxDepth) {
            std::abort();
        }
        for (const auto& run : block.runs) {
            shown += characters(run.text);
            if (run.style.link && *run.style.link >= notes.links().size()) {
                std::abort();
            }
        }
    }
    // The ellipsis of cut notes comes on top.
    if (shown > ReleaseNotes::maxCharacters + 2) {
        std::abort();
    }
    // Read whole, in one slice, notes show the same when no markup they hold is longer than
    // the reader lets the parser hold (8 KiB once each ill-formed byte became 3) and they do
    // not end in "…": where a budget runs out may depend on how the parser split its reports.
    if (size > 8 * 1024 / 3 || endsInEllipsis(notes)) {
        return 0;
    }
    const auto readIn = [&](std::size_t sliceBytes) {
        const std::atomic<bool> notCancelled{false};
        ReleaseNotes::Seams seams;
        seams.sliceBytes = sliceBytes;
        return ReleaseNotes::read(std::string_view(reinterpret_cast<const char*>(data), size),
                                  notCancelled, seams);
    };
    const auto whole = readIn(size);
    const auto sliced = readIn(1 + (size > 0 ? data[0] : 0) % 64);
    if (endsInEllipsis(whole) || endsInEllipsis(sliced)) {
        return 0;
    }
    if (!same(notes, whole) || !same(sliced, whole)) {
        std::abort();
    }
    return 0;
}
