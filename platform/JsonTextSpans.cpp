#include "platform/JsonTextSpans.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::JsonTextSpans {

namespace {

bool isSpace(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    return at;
}

// Where the value starts: past a UTF-8 byte-order mark and white space.
std::size_t valueStart(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    return skipSpace(text, text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0);
}

// The index just past the string token that starts at `at`.
std::size_t skipString(std::string_view text, std::size_t at) {
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\') {
            ++at;
        }
    }
    return at + 1;
}

// The index just past the value that starts at `at`.
std::size_t skipValue(std::string_view text, std::size_t at) {
    std::size_t depth = 0;
    while (at < text.size()) {
        const char character = text[at];
        if (character == '"') {
            at = skipString(text, at);
        } else if (character == '{' || character == '[') {
            ++depth;
            ++at;
        } else if (character == '}' || character == ']') {
            if (depth == 0) {
                return at; // the end of the enclosing value
            }
            --depth;
            ++at;
        } else if (depth == 0 && (character == ',' || isSpace(character))) {
            return at;
        } else {
            ++at;
        }
        if (depth == 0 && (character == '"' || character == '}' || character == ']')) {
            return at;
        }
    }
    return at;
}

// Calls `each` with the index of every top-level entry of the container opening at the
// text's first non-space character; `each` answers the index just past the entry.
template <typename Each> void forEachEntry(std::string_view text, Each each) {
    std::size_t at = valueStart(text) + 1; // past the opening bracket
    for (;;) {
        at = skipSpace(text, at);
        if (at >= text.size() || text[at] == '}' || text[at] == ']') {
            return;
        }
        at = skipSpace(text, each(at));
        if (at < text.size() && text[at] == ',') {
            ++at;
        }
    }
}

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

// Whether the token is one number of JSON's grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumberToken(std::string_view token) {
    std::size_t at = 0;
    const auto skip = [&](std::string_view characters) {
        const bool found =
            at < token.size() && characters.find(token[at]) != std::string_view::npos;
        at += found ? 1 : 0;
        return found;
    };
    const auto skipDigits = [&] {
        const std::size_t start = at;
        while (at < token.size() && isDigit(token[at])) {
            ++at;
        }
        return at > start;
    };
    skip("-");
    if ((!skip("0") && !skipDigits()) || (skip(".") && !skipDigits())) {
        return false;
    }
    if (skip("eE")) {
        skip("+-");
        if (!skipDigits()) {
            return false;
        }
    }
    return at == token.size();
}

// The number's value as JSON reads it: '.' is the decimal point whatever the locale says.
double numberValue(const std::string& token) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    return ::strtod_l(token.c_str(), nullptr, cLocale);
}

} // namespace

char openingCharacter(std::string_view text) {
    const std::size_t start = valueStart(text);
    return start < text.size() && (text[start] == '{' || text[start] == '[') ? text[start] : 0;
}

std::vector<Member> members(std::string_view object) {
    std::vector<Member> found;
    forEachEntry(object, [&](std::size_t at) {
        const std::size_t keyEnd = skipString(object, at);
        const std::size_t valueStart = skipSpace(object, skipSpace(object, keyEnd) + 1);
        const std::size_t valueEnd = skipValue(object, valueStart);
        found.push_back(
            {object.substr(at, keyEnd - at), object.substr(valueStart, valueEnd - valueStart)});
        return valueEnd;
    });
    return found;
}

std::vector<std::string_view> elements(std::string_view array) {
    std::vector<std::string_view> found;
    forEachEntry(array, [&](std::size_t at) {
        const std::size_t end = skipValue(array, at);
        found.push_back(array.substr(at, end - at));
        return end;
    });
    return found;
}

std::optional<std::string> withOverflowingNumbersClamped(std::string_view text) {
    constexpr std::string_view largestDouble = "1.7976931348623157e+308";
    std::string clamped;
    std::size_t copied = 0; // the text before this index is in `clamped`
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '"') {
            at = skipString(text, at);
            continue;
        }
        if (text[at] != '-' && !isDigit(text[at])) {
            ++at;
            continue;
        }
        const std::size_t end =
            std::min(text.find_first_not_of("0123456789+-.eE", at), text.size());
        const std::string token(text.substr(at, end - at));
        if (isNumberToken(token)) {
            if (const double value = numberValue(token); std::isinf(value)) {
                clamped.append(text.substr(copied, at - copied));
                clamped.append(value < 0 ? "-" : "").append(largestDouble);
                copied = end;
            }
        }
        at = end;
    }
    if (copied == 0) {
        return std::nullopt;
    }
    return clamped.append(text.substr(copied));
}

} // namespace platform::JsonTextSpans
