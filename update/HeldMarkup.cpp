#include "update/HeldMarkup.h"

#include <libxml/parserInternals.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace update {
namespace {

// The parser reads a longer name as several.
constexpr std::size_t maxNameLength = 100;

bool startsName(unsigned char c) {
    return IS_ASCII_LETTER(c) || c == '_' || c == ':' || c == '.';
}

bool continuesName(unsigned char c) {
    return startsName(c) || IS_ASCII_DIGIT(c) || c == '-';
}

} // namespace

std::optional<std::size_t> HeldMarkup::endIn(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        at += quotedRun(bytes.substr(at));
        if (at == bytes.size()) {
            break;
        }
        if (endsBefore(bytes[at])) {
            return at;
        }
        switch (kind) {
        case Kind::startTag:
            if (startTagEndsWith(bytes[at])) {
                return at + 1;
            }
            break;
        case Kind::comment:
            if (commentEndsWith(bytes[at])) {
                return at + 1;
            }
            break;
        case Kind::doctype:
            if (doctypeEndsWith(bytes[at])) {
                return at + 1;
            }
            break;
        }
    }
    return std::nullopt;
}

bool HeldMarkup::endsBefore(char c) {
    // The parser reads a NUL as the end of what it holds, wherever in a start tag or doctype
    // (a quoted value or literal too); in a comment it reads one as a space.
    if (c != '\0' || kind == Kind::comment ||
        (kind == Kind::doctype && doctypePart == DoctypePart::open)) {
        return false;
    }
    endedByNul = true;
    return true;
}

std::size_t HeldMarkup::quotedRun(std::string_view bytes) const {
    if ((kind == Kind::startTag && part == Part::quoted) ||
        (kind == Kind::doctype && doctypePart == DoctypePart::literal)) {
        const char ends[] = {quote, '\0'};
        return std::min(bytes.find_first_of(std::string_view(ends, 2)), bytes.size());
    }
    return 0;
}

HeldMarkup HeldMarkup::commentGoingOnPast(std::string_view parsed) {
    // How its end goes on depends on its last 3 bytes at most ("--" or "--!"). Each opening
    // the parser takes for a whole comment ends in '>', which leaves nothing of the kind, so
    // the last 3 bytes tell even when some are of the opening.
    HeldMarkup comment(Kind::comment);
    (void)comment.endIn(parsed.substr(parsed.size() - std::min<std::size_t>(parsed.size(), 3)));
    return comment;
}

std::string HeldMarkup::bareTag() const {
    if (kind != Kind::startTag) {
        return "";
    }
    // Cut by a NUL, the tag is read up to it, and the parser takes the element then open (the
    // tag's own, or the one it is in when it drops the tag) for ended without reporting it. It
    // reads the tag once a '>' follows: an empty comment after the NUL brings one, showing
    // nothing.
    if (endedByNul) {
        return "<" + name + std::string(1, '\0') + "<!---->";
    }
    return "<" + name + (closed ? "/>" : ">");
}

// As the parser reads a start tag it holds whole, handed each character from the '<' on.
bool HeldMarkup::startTagEndsWith(char c) {
    const auto byte = static_cast<unsigned char>(c);
    const bool blank = IS_BLANK_CH(byte);
    const bool afterSlash = std::exchange(slash, false);
    for (;;) {
        switch (part) {
        case Part::open:
            part = Part::elementName;
            return false;
        case Part::elementName:
            if (continuesName(byte) && name.size() < maxNameLength) {
                name += c;
                return false;
            }
            part = Part::between;
            continue;
        case Part::attributeName:
            if (continuesName(byte) && ++nameLength <= maxNameLength) {
                return false;
            }
            // Past the longest name the parser reads, the next attribute begins.
            part = continuesName(byte) ? Part::between : Part::afterName;
            continue;
        case Part::afterName:
            if (blank) {
                return false;
            }
            if (c == '=') {
                part = Part::beforeValue;
                return false;
            }
            part = Part::between;
            continue;
        case Part::beforeValue:
            if (blank) {
                return false;
            }
            if (c == '"' || c == '\'') {
                quote = c;
                part = Part::quoted;
                return false;
            }
            part = Part::unquoted;
            continue;
        case Part::quoted:
            part = c == quote ? Part::between : Part::quoted;
            return false;
        case Part::unquoted:
            part = blank ? Part::between : Part::unquoted;
            return c == '>';
        case Part::between:
            if (blank) {
                return false;
            }
            if (startsName(byte)) {
                part = Part::attributeName;
                nameLength = 1;
                return false;
            }
            part = Part::other;
            continue;
        case Part::other:
            if (c == '>') {
                closed = afterSlash;
                return true;
            }
            part = blank ? Part::between : Part::other;
            slash = c == '/';
            return false;
        }
    }
}

// As htmlParseDocTypeDecl reads a doctype it holds whole (a NUL aside), handed each character
// from the '<' on.
bool HeldMarkup::doctypeEndsWith(char c) {
    constexpr std::string_view open = "<!DOCTYPE";
    const auto byte = static_cast<unsigned char>(c);
    const bool blank = IS_BLANK_CH(byte);
    for (;;) {
        switch (doctypePart) {
        case DoctypePart::open:
            doctypePart = ++nameLength < open.size() ? DoctypePart::open : DoctypePart::beforeName;
            return false;
        case DoctypePart::beforeName:
            if (blank) {
                return false;
            }
            nameLength = 0;
            doctypePart = DoctypePart::name;
            continue;
        case DoctypePart::name: {
            const auto read = nameCharacter(byte);
            if (!read) {
                return false;
            }
            // htmlParseName: a letter, '_' or ':', then letters, digits, '.', '-', '_', ':',
            // combining characters and extenders.
            const auto ch = static_cast<int>(*read);
            const bool starts = IS_LETTER(ch) || ch == '_' || ch == ':';
            const bool continues = starts || IS_DIGIT(ch) || ch == '.' || ch == '-' ||
                                   IS_COMBINING(ch) || IS_EXTENDER(ch);
            if (nameLength == 0 ? starts : continues) {
                ++nameLength;
                return false;
            }
            // The character's last byte stands for it from here on: none of those below
            // takes a byte of a character that is not ASCII.
            doctypePart = DoctypePart::beforeExternalId;
            continue;
        }
        case DoctypePart::beforeExternalId:
            if (blank) {
                return false;
            }
            externalIdKind = static_cast<char>(std::toupper(byte));
            if (externalIdKind != 'S' && externalIdKind != 'P') {
                doctypePart = DoctypePart::rest;
                continue;
            }
            nameLength = 1;
            doctypePart = DoctypePart::externalId;
            return false;
        case DoctypePart::externalId: {
            const std::string_view keyword = externalIdKind == 'S' ? "SYSTEM" : "PUBLIC";
            if (std::toupper(byte) != keyword[nameLength]) {
                doctypePart = DoctypePart::rest;
                continue;
            }
            if (++nameLength == keyword.size()) {
                literalsLeft = externalIdKind == 'S' ? 1 : 2;
                doctypePart = DoctypePart::beforeLiteral;
            }
            return false;
        }
        case DoctypePart::beforeLiteral:
            if (blank) {
                return false;
            }
            if (literalsLeft > 0 && (c == '"' || c == '\'')) {
                --literalsLeft;
                quote = c;
                doctypePart = DoctypePart::literal;
                return false;
            }
            doctypePart = DoctypePart::rest;
            continue;
        case DoctypePart::literal:
            doctypePart = c == quote ? DoctypePart::beforeLiteral : DoctypePart::literal;
            return false;
        case DoctypePart::rest:
            return c == '>';
        }
    }
}

std::optional<char32_t> HeldMarkup::nameCharacter(unsigned char byte) {
    if (continuationBytes > 0) {
        character = (character << 6) | (byte & 0x3F);
        return --continuationBytes == 0 ? std::optional(character) : std::nullopt;
    }
    // The notes are well-formed UTF-8 when the parser reads them.
    continuationBytes = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    character = byte & (0x3F >> continuationBytes);
    return continuationBytes == 0 ? std::optional(static_cast<char32_t>(byte)) : std::nullopt;
}

bool HeldMarkup::commentEndsWith(char c) {
    const bool ends = c == '>' && (dashes >= 2 || bang);
    bang = c == '!' && dashes >= 2;
    dashes = c == '-' ? dashes + 1 : 0;
    return ends;
}

HeldMarkup::TagLook::TagLook(std::string_view held) : tag(HeldMarkup(Kind::startTag)) {
    take(held);
}

std::optional<std::size_t> HeldMarkup::TagLook::takeUnlessEarlyEnd(std::string_view bytes) {
    auto look = *this;
    const auto early = look.read(bytes);
    if (!early) {
        *this = std::move(look);
    }
    return early;
}

std::optional<std::size_t> HeldMarkup::TagLook::read(std::string_view bytes) {
    std::size_t from = 0;
    for (;;) {
        std::optional<std::size_t> parserEnd;
        for (auto at = from; tag && at < bytes.size(); ++at) {
            // Inside a value that both read as quoted by the same quote, on to its end.
            const auto run = quote == tag->quote ? tag->quotedRun(bytes.substr(at)) : 0;
            at += run;
            taken += run;
            if (at == bytes.size()) {
                break;
            }
            // A tag ended by a NUL is read whole once the parser finds a '>': none is early.
            if (tag->endsBefore(bytes[at])) {
                tag.reset();
                from = at;
                break;
            }
            ++taken;
            if (parserEndsWith(bytes[at]) && !parserEnd) {
                parserEnd = at;
            }
            if (tag->startTagEndsWith(bytes[at])) {
                tag.reset();
                from = at + 1;
            }
        }
        if (tag) {
            return parserEnd;
        }
        // The next start tag.
        for (;; ++from) {
            from = bytes.find('<', from);
            if (from == std::string_view::npos) {
                return std::nullopt;
            }
            if (from + 1 < bytes.size() && IS_ASCII_LETTER(bytes[from + 1])) {
                break;
            }
        }
        *this = TagLook();
        tag = HeldMarkup(Kind::startTag);
    }
}

bool HeldMarkup::TagLook::parserEndsWith(char c) {
    if (quote != 0) {
        quote = c == quote ? 0 : quote;
    } else if (c == '"' || c == '\'') {
        quote = c;
    }
    return quote == 0 && c == '>';
}

std::size_t HeldMarkup::attributeNamesAtMost(std::string_view markup) {
    std::size_t names = 0;
    std::size_t run = 0;
    for (const auto c : markup) {
        const auto byte = static_cast<unsigned char>(c);
        if (!continuesName(byte)) {
            run = 0;
            continue;
        }
        names += run % maxNameLength == 0 && startsName(byte) ? 1 : 0;
        ++run;
    }
    return names;
}

} // namespace update
