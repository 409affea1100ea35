/*
 * Turns each log entry into one line of text (timestamp, subsystem[category], type, message) and
 * hands it to the standard-error writer, which may drop it when no room comes.
 */
#include "platform/StandardErrorLogSink.h"

#include "platform/IsoTimestamp.h"
#include "platform/StandardError.h"

#include <cstdio>

namespace platform {

namespace {
// Escapes every byte that could break or hide the line: newline, return and tab become their
// backslash letters, a backslash is doubled, and other control bytes become \xNN, so byte 0x1B is
// written as \x1b; bytes from 0x80 up pass unchanged.
void appendEscaped(std::string& line, std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\\') {
            line += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
}
} // namespace

// The timestamp and type name go in unescaped; only the three free-text fields are escaped.
std::string StandardErrorLogSink::line(const LogEntry& entry) {
    std::string line = isoTimestamp(entry.time);
    line += ' ';
    appendEscaped(line, entry.subsystem);
    line += '[';
    appendEscaped(line, entry.category);
    line += "] ";
    line += logTypeName(entry.type);
    line += ": ";
    appendEscaped(line, entry.message);
    line += '\n';
    return line;
}

void StandardErrorLogSink::write(const LogEntry& entry) {
    // A line that finds no room is dropped: it has nowhere else to go.
    StandardError::say(line(entry));
}

} // namespace platform
