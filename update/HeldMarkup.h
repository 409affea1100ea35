#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// Markup that libxml2's HTML push parser holds unread until its end arrives (a start tag, a
// comment), read as the parser reads it: the release notes' reader skips such markup once it
// is held too long, and needs its end and what the parser makes of it. The markup is handed in
// a piece at a time from its '<' on (what the parser holds, then the notes as they come), so
// the look for its end goes no further than the notes read so far.
class HeldMarkup {
public:
    enum class Kind { startTag, comment };

    explicit HeldMarkup(Kind kind) : kind(kind) {}

    // Where the markup ends in `bytes`, the next piece of it: how many of them it takes, its
    // end included, or none when it goes on past them.
    //
    // A start tag ends at the first '>' outside a quoted value: a quote opens a value only
    // after an attribute name's '=' (blanks allowed around it) and only the same quote closes
    // it; an unquoted value ends at a blank or '>', anything else between attributes at a
    // blank, '>' or "/>". Names are read 100 characters at a time. A comment ends at the first
    // '>' after "--" or "--!".
    std::optional<std::size_t> endIn(std::string_view bytes);

    // For a start tag, the tag of the same name without attributes (closed by "/>" when the
    // tag was), which begins the element as the tag would have; nothing for a comment.
    std::string bareTag() const;

    // Where the parser would end a start tag too early: it looks for a tag's end taking any
    // quote for the start of a value, and once it finds a '>' reads the tag in full, as far as
    // it was handed, so a tag cut after such a '>' inside a value loses what follows the cut.
    // The tag is what the parser holds of one (`held`, from its '<' on) or, when it holds none,
    // the first in `bytes` not ending there; the answer is where in `bytes` lies the first '>'
    // that the parser would take for its end although the tag goes on past `bytes`.
    static std::optional<std::size_t> earlyEnd(std::string_view held, std::string_view bytes);

    // At most how many attribute names the parser reads in `markup`: each begins with a
    // letter, '_', ':' or '.' after a character no name holds, or after as many name characters
    // as it reads as one name (100).
    static std::size_t attributeNamesAtMost(std::string_view markup);

private:
    enum class Part {
        open,
        elementName,
        between,
        attributeName,
        afterName,
        beforeValue,
        quoted,
        unquoted,
        other, // what is no attribute, up to a blank, '>' or "/>"
    };

    bool startTagEndsWith(char c);
    bool commentEndsWith(char c);

    Kind kind;
    Part part = Part::open;
    std::string name;
    std::size_t nameLength = 0;
    char quote = 0;
    bool slash = false;
    bool closed = false;
    std::size_t dashes = 0;
    bool bang = false;
};

} // namespace update
