#pragma once

#include "update/ReleaseNotes.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace NotesDescription {

inline std::string repeated(std::string_view text, std::size_t times) {
    std::string result;
    for (std::size_t index = 0; index < times; ++index) {
        result += text;
    }
    return result;
}

// The notes in short: blocks joined by " | ", each its lists as ">", its marker ("•" or "#"),
// its kind ("p", "h1" to "h6", "pre") and ":" before its runs: emphasis in _, strong in *, code
// in `, links as [text](address).
inline std::string describe(const update::ReleaseNotes& notes) {
    using Block = update::ReleaseNotes::Block;
    std::string text;
    for (const auto& block : notes.blocks()) {
        text += text.empty() ? "" : " | ";
        text += std::string(static_cast<std::size_t>(block.listDepth), '>');
        text += block.marker == Block::Marker::bullet   ? "•"
                : block.marker == Block::Marker::number ? "#"
                                                        : "";
        text += block.kind == Block::Kind::heading        ? "h" + std::to_string(block.headingLevel)
                : block.kind == Block::Kind::preformatted ? "pre"
                                                          : "p";
        text += ":";
        for (const auto& run : block.runs) {
            std::string shown = run.text;
            for (const auto& [on, mark] :
                 {std::pair{run.style.code, "`"}, std::pair{run.style.emphasis, "_"},
                  std::pair{run.style.strong, "*"}}) {
                shown = on ? mark + shown + mark : shown;
            }
            text += run.style.link ? "[" + shown + "](" + notes.links().at(*run.style.link) + ")"
                                   : shown;
        }
    }
    return text;
}

} // namespace NotesDescription
