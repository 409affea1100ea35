#include "update/HeldMarkup.h"

#include "tests/update/NotesDescription.h"
#include "update/ReleaseNotes.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using NotesDescription::describe;
using update::HeldMarkup;
using update::ReleaseNotes;

// Notes around a start tag: what shows after the tag tells where the tag ended, in which
// element, and whether what the parser held past its end was read again.
constexpr std::string_view before = "<p>a";
constexpr std::string_view after = "b'c\"d>e <i>f</i> </script></style></title></template>g";
// The reader hands the parser 1 KiB of the notes at a time and skips a start tag it holds past
// 8 KiB: a tag begun right after `before` is skipped once the 9th KiB has been handed over.
constexpr std::size_t heldUntil = 9 * 1024;

bool continuesName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

std::string shortNotes(std::string_view tag, std::string_view following = after) {
    return std::string(before) + std::string(tag) + std::string(following);
}

// The notes of `tag` made too long for the parser to hold, in a way that changes nothing of
// what shows: an attribute of a long value after the element's name (the parser reads at most
// 100 characters of it), as long as puts byte `unheld` of what follows (in the tag, then in
// `after`) first past what the parser holds when the reader skips the tag.
std::string longNotes(std::string_view tag, std::size_t unheld,
                      std::string_view following = after) {
    const auto notes = shortNotes(tag, following);
    auto name = before.size() + 1;
    while (name < notes.size() && continuesName(notes[name]) && name < before.size() + 101) {
        ++name;
    }
    const std::string attributeStart = " pad=\"";
    const std::string attributeEnd = "\" ";
    const auto fill = heldUntil - name - attributeStart.size() - attributeEnd.size() - unheld;
    return notes.substr(0, name) + attributeStart + std::string(fill, 'x') + attributeEnd +
           notes.substr(name);
}

// Start tags made of names (of any length, some beginning as no name may), blanks, '=',
// quoted and unquoted values, stray quotes, '/', '<', '>' and references, from a fixed seed.
class TagMaker {
public:
    std::string tag() {
        static constexpr std::array elements{
            "p",    "b",    "i",     "em",       "code",   "pre",   "li",     "ul",
            "ol",   "h2",   "br",    "img",      "span",   "div",   "td",     "html",
            "body", "head", "title", "template", "SCRIPT", "style", "script", "x-y"};
        std::string element = below(3) == 0 ? name(letters) : elements[below(elements.size())];
        // An "a" tag keeps its link only when read short.
        element += element == "a" || element == "A" ? "x" : "";
        std::string tag = "<" + element;
        for (auto pieces = below(10); pieces > 0; --pieces) {
            tag += piece();
        }
        static constexpr std::array ends{">", "/>", " >", " />", "", ">", "\t>"};
        return tag + ends[below(ends.size())];
    }

    std::size_t below(std::size_t bound) { return random() % bound; }

private:
    static constexpr std::string_view letters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view nameCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_:.";

    template <typename Texts> std::string any(const Texts& texts) {
        return texts[below(texts.size())];
    }

    // Mostly short, some about 100 characters (the longest the parser reads as one) or 200.
    std::string name(std::string_view firsts) {
        const std::array lengths{1 + below(8), 1 + below(8), 1 + below(3), 95 + below(12),
                                 195 + below(12)};
        const auto length = lengths[below(lengths.size())];
        std::string name(1, firsts[below(firsts.size())]);
        while (name.size() < length) {
            name += nameCharacters[below(nameCharacters.size())];
        }
        return name;
    }

    std::string blanks() {
        static constexpr std::array blanks{" ", "\t", "\n", "\r", "  ", " \n\t"};
        return any(blanks);
    }

    std::string quoted(char quote) {
        static constexpr std::array pieces{"x", "y z", ">",     "<",    "/",     "=",
                                           "'", "\"",  "&amp;", "&zz;", "&#62;", "&#x3e;",
                                           "&", "&#",  "&#x",   ";",    "/>",    " "};
        std::string value(1, quote);
        for (auto count = below(4); count > 0; --count) {
            value += any(pieces);
        }
        return value + quote;
    }

    std::string piece() {
        static constexpr std::array unquoted{"x", "it's", "a\"b", "&amp;", "&#62;", "v/", "&zz"};
        static constexpr std::array references{"&amp;", "&lt;", "&zz;", "&#60;", "&#x3c;", "&"};
        switch (below(15)) {
        case 0:
        case 1:
            return " " + name("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:.");
        case 2:
            return name("abcdefghijklmnopqrstuvwxyz_:.0123456789-");
        case 3:
            return " " + name("0123456789-");
        case 4:
            return blanks();
        case 5:
            return "=";
        case 6:
            return (below(2) == 0 ? blanks() : "") + "=" + (below(2) == 0 ? blanks() : "");
        case 7:
            return quoted('"');
        case 8:
            return quoted('\'');
        case 9:
            return below(2) == 0 ? "\"" : "'";
        case 10:
            return any(unquoted);
        case 11:
            return "/";
        case 12:
            return "<";
        case 13:
            return any(references);
        default:
            return below(4) == 0 ? ">" : " ";
        }
    }

    std::mt19937 random{20240611};
};

// Read long, a start tag is skipped where libxml2 ends the same tag read short, and its
// element begins as the short tag begins it: the notes show the same.
TEST(HeldMarkup, ALongStartTagEndsWhereTheParserEndsItShort) {
    TagMaker maker;
    std::size_t mismatches = 0;
    std::string first;
    for (int count = 0; count < 3000; ++count) {
        const auto tag = maker.tag();
        const auto unheld = maker.below(tag.size() + after.size());
        const auto shortShown = describe(ReleaseNotes::read(shortNotes(tag)));
        const auto longShown = describe(ReleaseNotes::read(longNotes(tag, unheld)));
        if (shortShown != longShown && mismatches++ == 0) {
            first = "case " + std::to_string(count) + ": " + testing::PrintToString(tag) +
                    " unheld at " + std::to_string(unheld) + "\n  short: " + shortShown +
                    "\n  long:  " + longShown;
        }
    }
    EXPECT_EQ(mismatches, 0u) << first;
}

// Shapes of start tags whose end depends on how the parser reads names, bogus pieces, blanks and
// quotes, each read short and read long with what the parser holds ending at each of its bytes
// (a '>' or "/>" among them the first byte past what it holds).
TEST(HeldMarkup, LongStartTagsEndAsTheParserReadsThem) {
    const std::string name100(100, 'n');
    const std::string following = "b>c";
    const struct {
        const char* name;
        std::string tag;
        std::string shown;
    } rows[] = {
        {"a name of 100 characters and a digit", "<b " + name100 + "1='x>y'>", "p:a*y'>b>c*"},
        {"a name of 200 characters and a digit", "<b " + name100 + name100 + "1='x>y'>",
         "p:a*y'>b>c*"},
        {"a name of 101 characters and a value", "<b " + name100 + "n='x>y'>", "p:a*b>c*"},
        {"an element name of 100 characters and a digit", "<b" + std::string(99, 'x') + "1='x>y'>",
         "p:ay'>b>c"},
        {"a name that starts with a digit", "<b 1a='x>y'>", "p:a*y'>b>c*"},
        {"a name that starts with '-'", "<b -a=\"x>y\">", "p:a*y\">b>c*"},
        {"a bogus piece ends at a blank", "<b 1a='x y='>'>", "p:a*b>c*"},
        {"a bogus piece ends at '/>'", "<b 1a/>", "p:ab>c"},
        {"a bogus piece goes on past '/'", "<b 1a/b='>'>", "p:a*'>b>c*"},
        {"blanks before '='", "<b a \t\n\r= 'x>y'>", "p:a*b>c*"},
        {"blanks after '='", "<b a=\t\n 'x>y'>", "p:a*b>c*"},
        {"an unquoted value of an apostrophe", "<b a=it's c='>'>", "p:a*b>c*"},
        {"what followed the tag comes after its element's start", "<b a=it's>", "p:a*b>c*"},
        {"a tag closed by '/>'", "<b a=\"x\"/>", "p:ab>c"},
        {"a value of the other quote and '>'", "<b a=\"it's>\">", "p:a*b>c*"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(describe(ReleaseNotes::read(shortNotes(row.tag, following))), row.shown)
            << row.name << ", short";
        for (std::size_t unheld = 0; unheld <= row.tag.size() + following.size(); ++unheld) {
            EXPECT_EQ(describe(ReleaseNotes::read(longNotes(row.tag, unheld, following))),
                      row.shown)
                << row.name << ", long, byte " << unheld << " first past what is held";
        }
    }
}

// Doctypes of every part the parser reads (blanks, names of any script, "SYSTEM" or "PUBLIC" and
// literals, or what looks like them, quotes, '>' and NUL where they do not belong), read short
// and whole, and long: blanks after "<!DOCTYPE" put byte `unheld` of the rest first past what
// the parser holds when the reader skips the doctype. Both show the same.
TEST(HeldMarkup, ALongDoctypeEndsWhereTheParserEndsItShort) {
    const std::string nul(1, '\0');
    const std::vector<std::vector<std::string>> parts{
        {"<!DOCTYPE", "<!doctype", "<!DocType"},
        {"", " ", "\t\n "},
        {"", "html", "x-y.z", "1a", "\xC3\xA9", "a\xCC\x81", "\xE2\x80\xA6", "a=b", "a\"b", "a>b",
         "a" + nul},
        {"", " "},
        {"", "PUBLIC", "public", "SYSTEM", "PUB", "SYSTEMX"},
        {"", " "},
        {"", "'a>b'", "\"a'>\"", "'unclosed", "'a" + nul + ">'", "x'a>b'"},
        {"", " "},
        {"", "\"a>b\"", "'x'"},
        {"", "x", "'q>'", "\"", "=", nul},
        {">", ">", ""},
    };
    std::mt19937 random(20261213);
    std::size_t mismatches = 0;
    std::string first;
    for (int count = 0; count < 1500; ++count) {
        std::string doctype;
        for (const auto& part : parts) {
            doctype += part[random() % part.size()];
        }
        const auto keyword = doctype.substr(0, 9);
        const auto rest = doctype.substr(9);
        const auto shortNotes = std::string(before) + doctype + std::string(after);
        ReleaseNotes::Seams whole;
        whole.sliceBytes = shortNotes.size();
        const auto shortShown = describe(ReleaseNotes::read(shortNotes, {}, whole));
        const auto unheld = random() % (rest.size() + after.size());
        const auto fill = heldUntil - before.size() - keyword.size() - unheld;
        const auto longShown = describe(ReleaseNotes::read(
            std::string(before) + keyword + std::string(fill, ' ') + rest + std::string(after)));
        if (shortShown != longShown && mismatches++ == 0) {
            first = "case " + std::to_string(count) + ": " + testing::PrintToString(doctype) +
                    " unheld at " + std::to_string(unheld) + "\n  short: " + shortShown +
                    "\n  long:  " + longShown;
        }
    }
    EXPECT_EQ(mismatches, 0u) << first;
}

// Where markup ends, as the parser reads it: a doctype's name of any script decides whether a
// literal follows, and a NUL ends a start tag or doctype wherever it is, but not a comment.
TEST(HeldMarkup, MarkupEndsWhereTheParserEndsIt) {
    const std::string nul(1, '\0');
    const struct {
        const char* name;
        HeldMarkup::Kind kind;
        std::string markup;
        std::optional<std::size_t> end;
    } rows[] = {
        {"a name of a 3-byte letter", HeldMarkup::Kind::doctype,
         "<!DOCTYPE \xE5\x90\x8D SYSTEM \"a>b\">", 27},
        {"a name of a 2-byte letter", HeldMarkup::Kind::doctype, "<!DOCTYPE \xC3\xA9 SYSTEM 'a>'>",
         25},
        {"a name of a 3-byte non-letter", HeldMarkup::Kind::doctype,
         "<!DOCTYPE \xE2\x80\xA6 SYSTEM \"a>b\">", 24},
        {"a NUL in a doctype's literal", HeldMarkup::Kind::doctype,
         "<!DOCTYPE x SYSTEM \"a" + nul + ">\">", 21},
        {"a NUL in a tag's value", HeldMarkup::Kind::startTag, "<b a='x" + nul + "'>", 7},
        {"a NUL after a tag's name", HeldMarkup::Kind::startTag, "<b" + nul + ">", 2},
        {"a NUL in a comment", HeldMarkup::Kind::comment, "<!--" + nul + "-->", 8},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HeldMarkup(row.kind).endIn(row.markup), row.end) << row.name;
    }
}

} // namespace
