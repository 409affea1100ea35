/*
 * Raises the soft limit on open files toward `wanted`, never past the hard limit, then checks it
 * against `needed`; only a limit still below that answers the line that fails the start.
 */
#include "app/OpenFilesLimit.h"

#include <algorithm>

namespace Parlowen::OpenFilesLimit {

std::optional<std::string> raise() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return std::nullopt; // nothing known: the start goes on as it is
    }
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        // With a soft limit of 16 and a hard one of 512 the request is 512; a failed raise keeps
        // 16.
        raised.rlim_cur = std::min(limit.rlim_max, wanted);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    if (limit.rlim_cur >= needed) {
        return std::nullopt;
    }
    return "tessaline: cannot start: it needs " + std::to_string(needed) +
           " open files, and the limit is " + std::to_string(limit.rlim_cur) +
           " (ulimit -n; its hard limit allows no more)";
}

} // namespace Parlowen::OpenFilesLimit
