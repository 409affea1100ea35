// The real program on a real X server (Xvfb) that ends under it.
#include "tests/app/ProgramCopies.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace ProgramCopies;

// Where `name` is found on the search path; none when it is not.
std::optional<std::string> programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    return std::nullopt;
}

// An X server of its own, on a display that it picks free itself; ended with the object.
class XServer {
public:
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() {
        if (pid_ > 0) {
            end(SIGKILL);
        }
    }

    // None when the server does not start.
    static std::unique_ptr<XServer> start(const std::string& program) {
        int numbers[2];
        if (::pipe2(numbers, O_CLOEXEC) != 0) {
            return nullptr;
        }
        std::vector<std::string> words = {program, "-displayfd", "3", "-nolisten",
                                          "tcp",   "-screen",    "0", "1280x1024x24"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec. The server writes the number
            // of the display it took to descriptor 3.
            const int nothing = ::open("/dev/null", O_RDWR);
            ::dup2(nothing, STDIN_FILENO);
            ::dup2(nothing, STDOUT_FILENO);
            ::dup2(nothing, STDERR_FILENO);
            ::dup2(numbers[1], 3);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(numbers[1]);
        std::string number;
        char byte = 0;
        while (pid > 0 && ::read(numbers[0], &byte, 1) == 1 && byte != '\n') {
            number.push_back(byte);
        }
        ::close(numbers[0]);
        std::unique_ptr<XServer> server(new XServer(pid));
        if (number.empty()) {
            return nullptr;
        }
        server->display_ = ":" + number;
        return server;
    }

    const std::string& display() const { return display_; }

    void end(int signal) {
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    explicit XServer(pid_t pid) : pid_(pid) {}

    pid_t pid_;
    std::string display_;
};

// The names in a folder, one per line; empty for a folder that is empty or missing.
std::string namesIn(const std::filesystem::path& folder) {
    std::string names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names += entry.path().filename().string() + "\n";
    }
    return names;
}

// The display going away under the running program (its X server ends, and Qt ends the process
// from inside its event loop) ends it as every end does: no running-copy record or notification
// socket stays behind, and the first start's settings are saved, also when another process
// holds their lock and frees it within the end's wait. Losing the display is not the user's
// request, so the program exits with status 1, not by a signal (an abort, say), and one line
// says what happened.
TEST(LostDisplayTest, TheDisplayGoingAwayEndsTheProgramAsEveryEndDoes) {
    const auto xvfb = programOnPath("Xvfb");
    if (!xvfb) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    }
    const struct {
        const char* name;
        bool settingsLockHeld;
        int serverEnd;
    } rows[] = {
        {"settings lock free, the server ended", false, SIGTERM},
        {"settings lock held and freed a second later, the server killed", true, SIGKILL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto server = XServer::start(*xvfb);
        ASSERT_TRUE(server);
        IsolatedUser user;
        user.display = server->display();
        std::optional<CopyBehindSettingsLock> behindLock;
        pid_t copy = -1;
        if (row.settingsLockHeld) {
            behindLock = startBehindSettingsLock(user, {});
            ASSERT_TRUE(behindLock);
            copy = behindLock->copy;
        } else {
            copy = user.launch();
            if (!wentOnAsProduct(user)) {
                stop(copy);
                FAIL() << user.errors();
            }
        }
        // The record is written in the same turn of the loop that shows the windows.
        const bool listed =
            waitFor([&] { return count(namesIn(user.runningCopiesFolder()), "copy-") == 1; },
                    std::chrono::seconds(60));
        if (!listed) {
            stop(copy);
            if (behindLock) {
                stop(behindLock->holder);
            }
        }
        ASSERT_TRUE(listed) << namesIn(user.runningCopiesFolder()) << user.errors();
        // A write to the server once it is gone fails; it does not end the program by SIGPIPE.
        EXPECT_TRUE(inSignalMask(copy, "SigCgt:", SIGPIPE));

        server->end(row.serverEnd);
        if (behindLock) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            stop(behindLock->holder);
        }
        const auto status = endOf(copy);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describeEnd(*status) << "\n"
                                                                     << user.errors();
        EXPECT_EQ(namesIn(user.runningCopiesFolder()), "");
        EXPECT_TRUE(holdsFirstRunSettings(user)) << TemporaryFolder::read(user.settingsFile());
        // Qt's line or the program's, never Xlib's two beside it.
        const std::string errors = user.errors();
        EXPECT_TRUE(count(errors, "X11 connection broke") == 1 && count(errors, "XIO") == 0)
            << errors;
    }
}

} // namespace
