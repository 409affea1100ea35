#pragma once

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A process that the test started, owned by this handle: killed and reaped when the handle goes,
// on every path out of the test, failures included. A child that leads a process group of its
// own is killed with its group, so what it started goes too (`timeout` runs its command in one).
// Children that stay until they are killed also ask for SIGKILL when the test process dies
// (PR_SET_PDEATHSIG), as a crash of the test runs no destructor.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        if (this != &other) {
            stop();
            pid_ = std::exchange(other.pid_, -1);
        }
        return *this;
    }
    ~ChildProcess() { stop(); }

    // -1 once it was reaped, or when it could not be made.
    pid_t pid() const { return pid_; }
    explicit operator bool() const { return pid_ > 0; }

    void stop() {
        if (pid_ > 0) {
            // The child's own pid can name no group but one it leads: it is not reaped yet.
            ::kill(-pid_, SIGKILL);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // Reaps it once it has ended and answers how it ended; none while it runs (or waiting for
    // that with `blocking`).
    std::optional<int> ended(bool blocking = false) {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, blocking ? 0 : WNOHANG) != pid_) {
            return std::nullopt;
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// Starts each body in a child process of its own, all at the same time. Children leave with
// _exit, so nothing of the test runs twice.
inline std::vector<ChildProcess>
startChildProcesses(const std::vector<std::function<bool()>>& bodies) {
    std::vector<ChildProcess> children;
    for (const auto& body : bodies) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(body() ? 0 : 1);
        }
        children.emplace_back(child);
    }
    return children;
}

// Waits for every child and answers whether each ran its body to a true answer.
inline bool waitForChildProcesses(std::vector<ChildProcess>& children) {
    bool succeeded = true;
    for (ChildProcess& child : children) {
        const auto status = child.ended(true);
        succeeded = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 && succeeded;
    }
    return succeeded;
}

// Runs each body in a child process of its own, all at the same time, and answers whether every
// child ran its body to a true answer.
inline bool runInChildProcesses(const std::vector<std::function<bool()>>& bodies) {
    auto children = startChildProcesses(bodies);
    return waitForChildProcesses(children);
}

// Starts a child that runs `take` and, when it answers true, stays until it is killed: a holder
// of a lock or a name that the test then finds held. Answers the child once `take` is done,
// none when the child could not be made or `take` failed (that child is gone then).
inline ChildProcess startHoldingChild(const std::function<bool()>& take) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return {};
    }
    ChildProcess child(::fork());
    if (child.pid() == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(ready[0]);
        if (!take() || ::write(ready[1], "x", 1) != 1) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool held = child && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    return held ? std::move(child) : ChildProcess();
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
