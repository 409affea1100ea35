#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Parlowen {

// Writes the program's diagnostic files (under /tmp by default). A path that is a symbolic
// link, or not a regular file owned by this user with a single link, is left alone: another
// user cannot make these writes land in a file of their choosing.
namespace DiagnosticsAppender {

// The environment variable that moves the diagnostic folder away from /tmp (tests).
inline constexpr const char* directoryVariable = "TESSALINE_DIAGNOSTICS_DIR";

// The most an appended file holds: a line that would take it past this starts a new file, and
// the full one is kept once as `olderGeneration` (/tmp is often memory, and the program runs
// for months).
inline constexpr std::uintmax_t fileSizeLimit = std::uintmax_t{1} << 20;

// $TESSALINE_DIAGNOSTICS_DIR when set and not empty, else "/tmp".
std::filesystem::path directory();
// The file of that name in the diagnostic folder, e.g. "tessaline-launch.txt".
std::filesystem::path path(std::string_view fileName);
// Where a full file goes when a new one starts: its name with ".1" added.
std::filesystem::path olderGeneration(const std::filesystem::path& file);

// Appends `line`, a line feed added when it lacks one, in a single write, creating the file
// with mode 0600. When the line would take a non-empty file past `fileSizeLimit`, the file is
// first renamed to `olderGeneration` (replacing the one there) and the line starts a new file;
// anything at that name but this user's own single-link regular file is left alone, and the
// line is then dropped rather than let the file grow. The line is dropped too when another
// process keeps the file locked for more than a few milliseconds, and when it would take the
// file past this process's file-size limit (`ulimit -f`), so that no part of it is written.
// False when the path was skipped, the line was dropped or the write failed.
bool append(const std::filesystem::path& file, std::string_view line);
// The same, waiting for a held lock by `clock` (tests wait by a virtual one).
bool append(const std::filesystem::path& file, std::string_view line, platform::Clock& clock);

// Replaces the file with `contents`: written to a temporary file of an unpredictable name in the
// same folder (created exclusively, not following links, mode 0600) and renamed over it, so a
// reader sees the old or the new text and a link planted at the temporary name is never
// followed. False when the write or the rename failed; the temporary file is then removed.
bool replace(const std::filesystem::path& file, std::string_view contents);

} // namespace DiagnosticsAppender

} // namespace Parlowen
