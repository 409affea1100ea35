#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>

// The program holds a few dozen descriptors (the display's connection, the wake-up descriptors
// of Qt's and GLib's threads, sockets, locks, files it writes); a library that cannot make one
// more may end the process (GLib aborts when a thread's wake-up pipe fails). A low soft limit
// (`ulimit -Sn 16`) is raised at the start, as servers do, up to the usual 1024 and never past
// the hard limit; when even that is too few, the start fails in one line.
namespace Parlowen::OpenFilesLimit {

// Fewer descriptors than this, and the program cannot be sure to run.
constexpr rlim_t needed = 64;
// A soft limit below this is raised, as far as the hard limit allows.
constexpr rlim_t wanted = 1024;

// Raises the soft limit; the line that fails the start when the limit stays below `needed`.
std::optional<std::string> raise();

} // namespace Parlowen::OpenFilesLimit
