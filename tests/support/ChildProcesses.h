#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

// Starts each body in a child process of its own, all at the same time; answers their pids
// (-1 for one that could not be made). Children leave with _exit, so nothing of the test runs
// twice.
inline std::vector<pid_t> startChildProcesses(const std::vector<std::function<bool()>>& bodies) {
    std::vector<pid_t> children;
    for (const auto& body : bodies) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(body() ? 0 : 1);
        }
        children.push_back(child);
    }
    return children;
}

// Waits for every child and answers whether each ran its body to a true answer.
inline bool waitForChildProcesses(const std::vector<pid_t>& children) {
    bool succeeded = true;
    for (const pid_t child : children) {
        int status = 0;
        succeeded = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0 && succeeded;
    }
    return succeeded;
}

// Runs each body in a child process of its own, all at the same time, and answers whether every
// child ran its body to a true answer.
inline bool runInChildProcesses(const std::vector<std::function<bool()>>& bodies) {
    return waitForChildProcesses(startChildProcesses(bodies));
}

// Starts a child that runs `take` and, when it answers true, stays until it is killed: a holder
// of a lock or a name that the test then finds held. Answers the child's pid once `take` is
// done, -1 when the child could not be made or `take` failed (that child is gone then).
inline pid_t startHoldingChild(const std::function<bool()>& take) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (!take() || ::write(ready[1], "x", 1) != 1) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool held = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (child > 0 && !held) {
        ::waitpid(child, nullptr, 0);
    }
    return held ? child : -1;
}

// Runs `body` in a child process and answers the text it answered, passed back through a pipe
// with writev (so that a limit or a filter on write in the child leaves it alone), or "child
// failed" when the child did not end so.
inline std::string textOfChildProcess(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "child failed";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string text = body();
        const iovec report{text.data(), text.size()};
        ::_exit(::writev(channel[1], &report, 1) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
    return ended ? text : "child failed";
}

// Runs `body` as `textOfChildProcess` does, in a child whose files may grow to `bytes` at most:
// a write past that writes up to it and the next one fails with EFBIG, as in the program, which
// catches SIGXFSZ to do nothing.
inline std::string runWithFileSizeLimit(rlim_t bytes, const std::function<std::string()>& body) {
    return textOfChildProcess([&] {
        struct sigaction nothing {};
        nothing.sa_handler = [](int) {};
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        const bool limited =
            ::sigaction(SIGXFSZ, &nothing, nullptr) == 0 && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return limited ? body() : std::string("no limit set");
    });
}
