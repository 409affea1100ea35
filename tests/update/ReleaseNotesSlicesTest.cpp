// Release notes are read a slice of 1 KiB at a time, and read so they show what they show read
// whole, in one slice, wherever a slice ends.
#include "update/ReleaseNotes.h"

#include "tests/update/NotesDescription.h"
#include "update/UpdateCycle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using NotesDescription::describe;
using NotesDescription::repeated;
using update::ReleaseNotes;

constexpr std::size_t slice = 1024;
const std::atomic<bool> notCancelled{false};

std::string readWhole(const std::string& notes) {
    ReleaseNotes::Seams whole;
    whole.sliceBytes = notes.size();
    return describe(ReleaseNotes::read(notes, notCancelled, whole));
}

// Notes of `markup` after a paragraph's text, its byte `at` the last of a slice, then stray
// quotes and '>'s, a list, the end of a script and text after the end of the html element:
// what shows of them tells where the markup ended (the parser, when it reads the end of the
// html element only at the end of the notes, loses the text after it).
std::string withSliceEndAt(std::string_view markup, std::size_t at) {
    constexpr std::string_view before = "<p>";
    const auto fill = (2 * slice - 1 - (before.size() + at) % slice) % slice;
    return std::string(before) + std::string(fill, 'f') + std::string(markup) +
           "'\">e<ol><li>f</li></ol></script></html>after";
}

// Where each slice handed to `eachSlice` begins in the notes, and how long it is.
std::vector<std::pair<std::size_t, std::size_t>> slicesOf(const std::string& notes) {
    std::vector<std::pair<std::size_t, std::size_t>> slices;
    ReleaseNotes::Seams seams;
    seams.eachSlice = [&](std::string_view bytes) {
        slices.emplace_back(static_cast<std::size_t>(bytes.data() - notes.data()), bytes.size());
    };
    ReleaseNotes::read(notes, notCancelled, seams);
    return slices;
}

TEST(ReleaseNotesSlices, AReadingGoesAKibibyteAtATime) {
    using Slices = std::vector<std::pair<std::size_t, std::size_t>>;
    const struct {
        const char* name;
        std::string notes;
        Slices slices;
    } rows[] = {
        // Looked through for a tag to the end, none found.
        {"plain text", std::string(2500, 't'), {{0, 1024}, {1024, 1024}, {2048, 452}}},
        // Looked through up to the tag, then read from the start, then its end.
        {"HTML",
         "<p>" + std::string(3581, 'x'),
         {{0, 1024}, {0, 1024}, {1024, 1024}, {2048, 1024}, {3072, 512}, {3584, 0}}},
        {"a tag in the second slice",
         std::string(1500, 't') + "<b>x</b>",
         {{0, 1024}, {1024, 484}, {0, 1024}, {1024, 484}, {1508, 0}}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(slicesOf(row.notes), row.slices) << row.name;
    }
}

// However large the download, a cancelled reading has looked at no more of it than the slices
// it took: the bytes handed to `eachSlice` are all it looked at.
TEST(ReleaseNotesSlices, ACancelledReadingLooksNoFurtherThanItsSlices) {
    const auto size = update::UpdateCycle::maxReleaseNotesBytes;
    const struct {
        const char* name;
        std::string notes;
        std::size_t cancelledInSlice;
    } rows[] = {
        {"plain text", std::string(size, 't'), 3},
        {"a tag only at the end", std::string(size - 8, 't') + "<b>x</b>", 3},
        {"HTML", "<p>" + std::string(size - 3, 'x'), 4},
    };
    for (const auto& row : rows) {
        std::atomic<bool> cancelled{false};
        std::size_t slices = 0;
        std::size_t looked = 0;
        ReleaseNotes::Seams seams;
        seams.eachSlice = [&](std::string_view bytes) {
            looked += bytes.size();
            if (++slices == row.cancelledInSlice) {
                cancelled = true;
            }
        };
        ReleaseNotes::read(row.notes, cancelled, seams);
        EXPECT_EQ(slices, row.cancelledInSlice) << row.name;
        EXPECT_LE(looked, row.cancelledInSlice * slice) << row.name;
    }
}

// What follows a '<' tells whether a tag begins there, wherever the slice ends.
TEST(ReleaseNotesSlices, ATagBegunAtASlicesLastByteMakesTheNotesHtml) {
    const std::string first(slice - 1, 't');
    const std::string second(2 * slice - 1, 't');
    const struct {
        const char* name;
        std::string notes;
        std::string shown;
    } rows[] = {
        {"a start tag", first + "<b>x</b>", "p:" + first + "*x*"},
        {"an end tag", first + "</b>x", "p:" + first + "x"},
        {"a comment", first + "<!-- c -->x", "p:" + first + "x"},
        {"a start tag in the second slice", second + "<i>x</i>", "p:" + second + "_x_"},
        {"no tag", first + "< b", "p:" + first + "< b"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(describe(ReleaseNotes::read(row.notes)), row.shown) << row.name;
    }
}

// The parser looks for the end of a tag or doctype past quoted values, a value ending only at
// the quote that opened it; read on from a slice's end, it would forget which quote that was
// and hold the rest of the notes.
TEST(ReleaseNotesSlices, AQuoteInsideTheOtherQuotesReadsAsWhole) {
    const struct {
        const char* name;
        std::string markup;
        std::string shown;
    } rows[] = {
        {"a double quote inside apostrophes", R"(<b title='say "hi">'>x</b>)", "*x*"},
        {"a link of a quoted query", R"(<a href='https://x.example/?q="a>b"'>x</a>)",
         "[x](https://x.example/?q=\"a>b\")"},
        {"an apostrophe inside double quotes", R"(<b title="it's >">x</b>)", "*x*"},
        {"a doctype's literal", R"(<!DOCTYPE html PUBLIC '-//"x>//EN'>x)", "x"},
    };
    for (const auto& row : rows) {
        for (std::size_t at = 0; at < row.markup.size(); ++at) {
            const auto notes = withSliceEndAt(row.markup, at);
            const auto shown =
                "p:" + std::string(slice - 4 - at, 'f') + row.shown + "'\">e | >#p:f | p:after";
            EXPECT_EQ(describe(ReleaseNotes::read(notes)), shown) << row.name << ", byte " << at;
            EXPECT_EQ(readWhole(notes), shown) << row.name << ", byte " << at;
        }
    }
}

// Markup whose reading the parser decides from bytes after its start, or reads on to an end
// that comes after it, however a slice cuts it: each of its bytes in turn ends a slice. And
// each again made longer than the parser may hold (blanks at its first blank, or after its
// first two bytes), so that it is skipped, its end found as the notes come.
TEST(ReleaseNotesSlices, MarkupCutAnywhereReadsAsWhole) {
    const std::string nul(1, '\0');
    const std::string publicId =
        R"("-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd")";
    const std::string constructs[] = {
        "<!DOCTYPE html>y",
        "<!doctype html>y",
        "<!DocType html>y",
        "<!DOCTYPE HTML PUBLIC " + publicId + ">y",
        "<!doctype html public " + publicId + ">y",
        "<!DOCTYPE x" + nul + "y SYSTEM \"a" + nul + ">b\">y", // a NUL ends a doctype
        "<!DOCTYPE x SYSTEM 'a" + nul + "'>y",
        "<script>x('</p>')</script>y",
        "<style></b></x</style>y", // a style's text beginning with "</"
        "<SCRIPT></script x='>'>y",
        "<!-- a -- b -->y",
        "<!-- a --!>y",
        "<!-->x<b>y</b>-->z", // the parser takes "<!-->" for a whole comment
        "<!--->x--!>z",
        "<!-->abcd--->z",
        "<!--!>x-->z",
        "<!---!>x<!-- -->z",
        "<?php echo '>'; ?>y",
        "<![CDATA[x]]>y",
        "</b >y",
        "<b title='>' c=it's>y</b>", // a '>' the parser would take for the tag's end
        "<h3 1=\" .=\"-->'\"<ol>y",  // stray quotes: the parser takes a '>' in a value for the end
        "<b 1'\" a='>'>y",
        "<b x" + nul + "y='>'>z", // a NUL ends a tag, wherever it is
        "<i a='x" + nul + "'>y",
        "<br " + nul + ">y",
        "</html> a" + nul + nul + "b<i>c</i>", // a NUL in text reads as a space
        "&amp;&#x1F600;&bogus;y",
        "\xE2\x80\xA6y",
    };
    const std::string longBlanks(9 * 1024, ' ');
    for (const auto& construct : constructs) {
        const auto blank = construct.find(' ');
        const auto padAt = blank == std::string::npos ? 2 : blank;
        for (const auto& pad : {std::string(), longBlanks}) {
            const auto markup = construct.substr(0, padAt) + pad + construct.substr(padAt);
            for (std::size_t at = 0; at < construct.size(); ++at) {
                const auto notes = withSliceEndAt(markup, at < padAt ? at : at + pad.size());
                EXPECT_EQ(describe(ReleaseNotes::read(notes)), readWhole(notes))
                    << testing::PrintToString(construct) << (pad.empty() ? "" : ", long")
                    << ", byte " << at << " ends a slice";
            }
        }
    }
}

// A doctype held too long before any content is skipped, and the parser reads on as after one
// it read: in the prolog, where a second doctype is read as one within the content, and the
// blanks after that are text.
TEST(ReleaseNotesSlices, ADoctypeSkippedBeforeTheContentLeavesTheProlog) {
    const std::string nul(1, '\0');
    const std::string blanks(9 * 1024, ' ');
    const struct {
        const char* name;
        std::string notes;
    } rows[] = {
        {"ended by '>'", "<!DOCTYPE x" + blanks + "><!DOCTYPE y>" + blanks + "<b>z</b>"},
        {"ended by NULs", "<!DOCTYPE" + nul + "<!DOCTYPE y" + nul + blanks + "<<!-- -->z"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(describe(ReleaseNotes::read(row.notes)), readWhole(row.notes)) << row.name;
    }
}

// Notes of markup of every kind, well-formed or not, show the same read by slices and whole.
TEST(ReleaseNotesSlices, GeneratedNotesReadAsWhole) {
    // The pieces, between '|'s; a NUL byte among them.
    static const std::string table =
        "word |<p>|</p>|<b>|</b>|<i a=it's>|</i>|<a href='https://x.example/'>|</a>|<ul><li>|"
        "</li></ul>|<pre>|</pre>|<br/>|<h2>|</h2>|<!DOCTYPE html>|<!doctype html>|"
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">|<!DOCTYPE x'y>z'>|<!-- c -->|"
        "<!-->|<!--->|-->|--!>|<?x 'a>b' ?>|<![CDATA[x]]>|<!x>|&amp;|&#233;|&bogus;|&| < |a<b|"
        "<script>|</script>|<style>|</style >|</x|</|<title>t</title>|</html>|</body>|"
        "<img alt='a\"b'>|<b title='say \"hi\">'>|<b a=it's c='>'>|'|\"|>|\xC3\xA9|\r\n|" +
        std::string(1, '\0');
    std::vector<std::string> pieces;
    for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
        end = table.find('|', at);
        pieces.push_back(table.substr(at, end - at));
    }
    ASSERT_EQ(pieces.size(), 52u);
    std::mt19937 random(20261213);
    std::size_t mismatches = 0;
    std::string first;
    for (int count = 0; count < 400; ++count) {
        std::string notes;
        for (const auto size = 900 + random() % 4000; notes.size() < size;) {
            notes += random() % 4 == 0 ? std::string(random() % 40, 'f') : "";
            notes += pieces[random() % pieces.size()];
        }
        const auto sliced = describe(ReleaseNotes::read(notes));
        const auto whole = readWhole(notes);
        if (sliced != whole && mismatches++ == 0) {
            first =
                "case " + std::to_string(count) + "\n  sliced: " + sliced + "\n  whole:  " + whole;
        }
    }
    EXPECT_EQ(mismatches, 0u) << first;
}

} // namespace
