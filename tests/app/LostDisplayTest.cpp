// The real program on a real X server (Xvfb) that ends under it.
#include "app/DisplayLoss.h"
#include "app/TerminationSignals.h"
#include "platform/InMemoryUserDefaults.h"
#include "tests/app/ProgramCopies.h"

#include <QCoreApplication>
#include <X11/Xlib.h>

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
#include <utility>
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

    // SIGSTOP freezes it: its clients wait for every answer they asked for.
    void send(int signal) const { ::kill(pid_, signal); }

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

// The program's copy on its own X server, listed among the running copies; with the settings
// lock held by `behindLock` when asked.
struct CopyOnDisplay {
    std::unique_ptr<XServer> server;
    IsolatedUser user;
    std::optional<CopyBehindSettingsLock> behindLock;
    pid_t copy = -1;

    ~CopyOnDisplay() {
        for (const pid_t pid : {copy, behindLock ? behindLock->holder : -1}) {
            if (pid > 0) {
                stop(pid);
            }
        }
    }
};

// Whether the copy could start and was listed; a failure says why.
testing::AssertionResult startCopy(CopyOnDisplay& started, const std::string& xvfb,
                                   bool settingsLockHeld) {
    started.server = XServer::start(xvfb);
    if (!started.server) {
        return testing::AssertionFailure() << "Xvfb did not start";
    }
    started.user.display = started.server->display();
    if (settingsLockHeld) {
        started.behindLock = startBehindSettingsLock(started.user, {});
        started.copy = started.behindLock ? started.behindLock->copy : -1;
    } else {
        started.copy = started.user.launch();
    }
    if (started.copy <= 0 || !wentOnAsProduct(started.user)) {
        return testing::AssertionFailure() << "no product: " << started.user.errors();
    }
    // The record is written in the same turn of the loop that shows the windows.
    if (!waitFor([&] { return count(namesIn(started.user.runningCopiesFolder()), "copy-") == 1; },
                 std::chrono::seconds(60))) {
        return testing::AssertionFailure() << "never listed: " << started.user.errors();
    }
    return testing::AssertionSuccess();
}

// Each test starts X servers of its own.
class LostDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        const auto found = programOnPath("Xvfb");
        if (!found) {
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
        }
        xvfb = *found;
    }

    std::string xvfb;
};

// The display going away under the running program (its X server ends, and Qt ends the process
// from inside its event loop) ends it as every end does: no running-copy record or notification
// socket stays behind, and the first start's settings are saved, also when another process
// holds their lock and frees it within the end's wait. Losing the display is not the user's
// request, so the program exits with status 1, not by a signal (an abort, say), and one line
// says what happened.
TEST_F(LostDisplayTest, TheDisplayGoingAwayEndsTheProgramAsEveryEndDoes) {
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
        CopyOnDisplay started;
        ASSERT_TRUE(startCopy(started, xvfb, row.settingsLockHeld));
        const IsolatedUser& user = started.user;
        // A write to the server once it is gone fails; it does not end the program by SIGPIPE.
        EXPECT_TRUE(inSignalMask(started.copy, "SigCgt:", SIGPIPE));

        started.server->end(row.serverEnd);
        if (started.behindLock) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            stop(std::exchange(started.behindLock->holder, -1));
        }
        const auto status = endOf(std::exchange(started.copy, -1));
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

// An end that a signal asks for stays that end, and comes within a bound, whatever the display
// does: a frozen X server holds the main thread inside Qt, waiting for an answer, and the
// end's last step then runs without it (the running copies left, the settings saved); a server
// that goes away after the request (a closed terminal hangs up `xvfb-run`'s server too) does
// not turn it into a lost display.
TEST_F(LostDisplayTest, AnEndASignalAsksForIsTheOneAskedForWhateverTheDisplayDoes) {
    const struct {
        const char* name;
        bool settingsLockHeld;
        int serverBefore;
        std::vector<int> sent;
        int serverAfter;
    } rows[] = {
        {"the server frozen, then SIGTERM", false, SIGSTOP, {SIGTERM}, 0},
        {"the server frozen, then two SIGHUPs", false, SIGSTOP, {SIGHUP, SIGHUP}, 0},
        {"SIGHUP, then the server gone while settings wait", true, 0, {SIGHUP}, SIGKILL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CopyOnDisplay started;
        ASSERT_TRUE(startCopy(started, xvfb, row.settingsLockHeld));
        if (row.serverBefore != 0) {
            started.server->send(row.serverBefore);
        }
        if (row.serverAfter != 0) {
            // The signal comes first, the server's end right after: both wait for the copy,
            // stopped meanwhile, to go on.
            ::kill(started.copy, SIGSTOP);
            ::kill(started.copy, row.sent.front());
            started.server->end(row.serverAfter);
            ::kill(started.copy, SIGCONT);
        } else {
            for (const int signal : row.sent) {
                sendTaken(started.copy, signal);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        if (started.behindLock) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            stop(std::exchange(started.behindLock->holder, -1));
        }
        // A frozen server stays frozen until the copy has ended.
        const auto status = endOf(std::exchange(started.copy, -1));
        ASSERT_TRUE(status);
        const IsolatedUser& user = started.user;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeEnd(*status) << "\n"
                                                                     << user.errors();
        EXPECT_EQ(namesIn(user.runningCopiesFolder()), "");
        EXPECT_TRUE(holdsFirstRunSettings(user)) << TemporaryFolder::read(user.settingsFile());
        EXPECT_EQ(count(user.errors(), "X11 connection broke"), 0) << user.errors();
    }
}

// An Xlib call that finds the connection broken before Qt's loop does ends the process with
// status 1 and the program's one line, none at all once a signal had asked for the end.
TEST_F(LostDisplayTest, AnXlibCallThatFindsTheDisplayGoneSaysItInOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        bool endAskedFor;
        const char* line;
    } rows[] = {
        {"nothing asked for the end", false,
         "^Tessaline: the display is gone: the X11 connection broke\n$"},
        {"a signal asked for the end", true, "^$"},
    };
    for (const auto& row : rows) {
        const auto server = XServer::start(xvfb);
        ASSERT_TRUE(server);
        const auto loseIt = [&] {
            int argc = 1;
            char name[] = "tessaline";
            char* argv[] = {name, nullptr};
            QCoreApplication application(argc, argv);
            Display* display = XOpenDisplay(server->display().c_str());
            Parlowen::DisplayLoss::startWentThrough(true);
            if (row.endAskedFor) {
                ::signal(SIGTERM, SIG_DFL);
                platform::InMemoryUserDefaults settings;
                Parlowen::TerminationSignals::quitApplicationOnSignal(settings);
                ::raise(SIGTERM);
            }
            server->send(SIGKILL);
            for (;;) {
                XSync(display, False);
            }
        };
        EXPECT_EXIT(loseIt(), testing::ExitedWithCode(1), testing::ContainsRegex(row.line))
            << row.name;
    }
}

} // namespace
