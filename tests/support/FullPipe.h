#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

// Fills a pipe until it takes no more, through a description of its own opened non-blocking, so
// that the description its writers use stays blocking: a writer then waits for room for ever.
inline void fillPipe(int writeEnd) {
    const int filler =
        ::open(("/proc/self/fd/" + std::to_string(writeEnd)).c_str(), O_WRONLY | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    while (::write(filler, "x", 1) > 0) {
    }
    ::close(filler);
}
