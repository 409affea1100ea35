#pragma once

#include <filesystem>
#include <optional>

// Where symbolic links at a path lead (a dotfile manager's links to the settings file).
namespace platform::SymbolicLinks {

// The file that a link at the path leads to, through every link of a chain; the path itself when
// it is no link, or a link that leads nowhere.
std::filesystem::path resolved(const std::filesystem::path& path);

// The link that points nowhere at the end of the chain of links that starts at the path, and
// where it points (from the link's folder).
struct DanglingLink {
    std::filesystem::path link;
    std::filesystem::path target;
};
// None when the chain leads to something, loops, or the path is no link at all.
std::optional<DanglingLink> danglingEnd(const std::filesystem::path& path);

} // namespace platform::SymbolicLinks
