#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// Markup that libxml2's HTML push parser holds unread until its end arrives (a start tag, a
// comment, a doctype), read as the parser reads it: the release notes' reader skips such markup
// once it is held too long, and needs its end and what the parser makes of it. The markup is handed
// in a piece at a time from its '<' on (what the parser holds, then the notes as they come), so the
// look for its end goes no further than the notes read so far.
class HeldMarkup {
public:
    enum class Kind { startTag, comment, doctype };

    explicit HeldMarkup(Kind kind) : kind(kind) {}

    // Where the markup ends in `bytes`, the next piece of it: how many of them it takes, its
    // end included, or none when it goes on past them.
    //
    // A start tag ends at the first '>' outside a quoted value: a quote opens a value only
    // after an attribute name's '=' (blanks allowed around it) and only the same quote closes
    // it; an unquoted value ends at a blank or '>', anything else between attributes at a
    // blank, '>' or "/>". Names are read 100 characters at a time. A comment ends at the first
    // '>' after "--" or "--!". A doctype ("<!DOCTYPE", any case) reads blanks, a name, blanks,
    // then after "SYSTEM" one and after "PUBLIC" two literals quoted as they begin (each where
    // a quote follows the blanks), and ends at the first '>' after them. A start tag or doctype
    // ends before a NUL, wherever it is in them.
    std::optional<std::size_t> endIn(std::string_view bytes);

    // A comment that the parser read to the end of what it was handed (`parsed`, its last 3
    // bytes at least), though it goes on: looking for a comment's end, the parser takes the
    // dashes of "<!--" for those of its end when '>' or "!>" follows ("<!-->", "<!--->",
    // "<!--!>", "<!---!>"), then reads it to a "-->" or "--!>" past them, as far as it has.
    static HeldMarkup commentGoingOnPast(std::string_view parsed);

    // For a start tag, the tag of the same name without attributes (closed by "/>" when the
    // tag was, cut by a NUL when it was), which begins the element as the tag would have;
    // nothing for a comment or doctype.
    std::string bareTag() const;

    // A start tag read both as the parser reads it and as it looks for its end.
    class TagLook;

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
    enum class DoctypePart {
        open, // "<!DOCTYPE"
        beforeName,
        name,
        beforeExternalId,
        externalId, // "SYSTEM" or "PUBLIC", any case
        beforeLiteral,
        literal,
        rest, // up to '>'
    };

    // Whether `c`, the markup's next character, ends it before itself.
    bool endsBefore(char c);
    bool startTagEndsWith(char c);
    bool commentEndsWith(char c);
    bool doctypeEndsWith(char c);
    // The character that `byte` completes in a doctype's name, none while it goes on.
    std::optional<char32_t> nameCharacter(unsigned char byte);
    // How many of `bytes` are inside the quoted value or literal the markup is in, up to its
    // closing quote or a NUL.
    std::size_t quotedRun(std::string_view bytes) const;

    Kind kind;
    Part part = Part::open;
    DoctypePart doctypePart = DoctypePart::open;
    std::string name;
    std::size_t nameLength = 0;
    char quote = 0;
    bool slash = false;
    bool closed = false;
    bool endedByNul = false;
    std::size_t dashes = 0;
    bool bang = false;
    // A doctype's external identifier ('S' or 'P'), the literals it still may read, and the
    // UTF-8 character its name reads.
    char externalIdKind = 0;
    int literalsLeft = 0;
    char32_t character = 0;
    int continuationBytes = 0;
};

// A start tag, or none, read both as the parser reads it and as it looks for its end, a
// piece at a time. The parser looks for a tag's end taking any quote for the start of a value,
// and once it finds a '>' reads the tag in full, as far as it was handed: a tag cut after such
// a '>' inside a value loses what follows the cut. Past a tag's end, the next start tag is
// read.
class HeldMarkup::TagLook {
public:
    // No tag begun.
    TagLook() = default;
    // A tag begun with `held`, from its '<' on.
    explicit TagLook(std::string_view held);

    // Whether a tag is begun and has not ended, and how many bytes of it were taken.
    bool open() const { return tag.has_value(); }
    std::size_t length() const { return taken; }

    // Takes `bytes`, those the parser is handed next, unless it would take a '>' in them for
    // the end of a start tag that goes on past them: then takes nothing and answers where
    // that '>' is.
    std::optional<std::size_t> takeUnlessEarlyEnd(std::string_view bytes);
    void take(std::string_view bytes) { (void)read(bytes); }

private:
    // Takes `bytes`; answers where in them the parser first takes a '>' for the end of the tag
    // open past them.
    std::optional<std::size_t> read(std::string_view bytes);
    // Whether the parser would take `c`, the tag's next character, for its end.
    bool parserEndsWith(char c);

    // None once the tag ended, or before one began.
    std::optional<HeldMarkup> tag;
    std::size_t taken = 0;
    char quote = 0;
};

} // namespace update
