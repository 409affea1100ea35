#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// Downloaded release notes, read into what a notes view may show. No signature covers them and
// they may come over plain http, so libxml2's HTML parser reads them (on the updater's worker)
// and only text in a few kinds of blocks and styles comes out: nothing of the notes is ever read
// as markup again. Kept: headings, paragraphs, preformatted text, lists, links (http, https and
// mailto), emphasis and code, nested at most `maxDepth` deep. Every other element leaves its
// text, on lines of its own for tables and other blocks; scripts, styles, titles and templates
// not even that. What shows costs at most `maxCharacters`: each character, line break and block
// break one, each block, list marker, change of style and change of script more
// (ReleaseNotesBuilder). The parser's work is charged as it happens against a bound of reports,
// the comparisons of a start tag's attribute names with each other among them, in a tag it
// drops as in one it keeps, and each '&' fed (a reference in an attribute value costs a look-up
// and reports nothing). A start tag, comment or doctype still unfinished after 8 KiB is
// skipped unread, its end found as the parser reads one; a skipped start tag still begins its
// element, without attributes, so what a script, style or title holds stays hidden. The notes
// go on after it, as they do after an end tag that closes nothing or closes the html element.
// Read a slice at a time, the notes show what they show read whole: markup the parser would
// misread cut at a slice's end (the first bytes of a doctype or of a script's end tag, a tag
// with a '>' in a value) waits for the next slice, and where the parser would stop at a
// slice's end (within a quoted value or a comment's end, in a comment it took for ended at its
// "<!-->", in a script's text, in text whose next byte is a NUL) it reads on as it would whole.
// Notes that pass the shown budget, the bound of reports or 256 levels of nesting end there,
// in a paragraph "…".
class ReleaseNotes {
public:
    static constexpr std::size_t maxDepth = 16;
    // As much as the window builds, lays out and paints within 100 ms on the main thread,
    // however the notes are made, while the worker reads the worst notes found within 100 ms
    // (bench/update_bench); a few pages of notes.
    static constexpr std::size_t maxCharacters = 10 * 1024;

    struct Style {
        bool emphasis = false;
        bool strong = false;
        bool code = false;
        // The address in `links()`; none outside links.
        std::optional<std::size_t> link;
        bool operator==(const Style&) const = default;
    };
    // Text in one style: well-formed UTF-8 where "\n" breaks the line.
    struct Run {
        std::string text;
        Style style;
    };
    struct Block {
        enum class Kind { paragraph, heading, preformatted };
        enum class Marker { none, bullet, number };
        Kind kind = Kind::paragraph;
        // 1 to 6 for a heading.
        int headingLevel = 0;
        // The lists around the block.
        int listDepth = 0;
        // The first block of a list item shows its bullet or number; items of one list have
        // one `list`, so they count on from each other.
        Marker marker = Marker::none;
        std::size_t list = 0;
        std::vector<Run> runs;
    };

    // What a test sees of a reading, and the size of its slices.
    struct Seams {
        // Called as each slice of the download is taken, with its bytes: first the slices
        // looked through for a tag, then those read as HTML, then once more with none before
        // the end of the notes is read. Tests count the work and cancel at a slice they choose.
        std::function<void(std::string_view slice)> eachSlice;
        // 1 KiB in the product; the download's size reads the notes whole, in one slice.
        std::size_t sliceBytes = 1024;
    };

    // Reads HTML notes, or plain text (kept as written, line breaks and spaces too) when they
    // hold no tag. The notes are looked through for a tag and then read as HTML a slice of
    // 1 KiB of the download at a time, from making it well-formed UTF-8 to looking for the end
    // of markup held too long; read by slices they show what they show read whole. Once
    // `cancelled` is set the reading stops before its next slice (or before it begins), and
    // what it gives is of no use.
    static ReleaseNotes read(std::string_view downloaded,
                             const std::atomic<bool>& cancelled = notCancelled);
    static ReleaseNotes read(std::string_view downloaded, const std::atomic<bool>& cancelled,
                             const Seams& seams);

    const std::vector<Block>& blocks() const { return blocks_; }
    // The http, https and mailto addresses of the links.
    const std::vector<std::string>& links() const { return links_; }
    // The size of the notes as they were downloaded.
    std::size_t downloadedBytes() const { return downloadedBytes_; }

private:
    ReleaseNotes() = default;

    static const std::atomic<bool> notCancelled;

    std::vector<Block> blocks_;
    std::vector<std::string> links_;
    std::size_t downloadedBytes_ = 0;
};

} // namespace update
