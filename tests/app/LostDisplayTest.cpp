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
#include <sys/prctl.h>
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
        ChildProcess process(::fork());
        if (process.pid() == 0) {
            // Only async-signal-safe calls between fork and exec. The server writes the number
            // of the display it took to descriptor 3.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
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
        while (process && ::read(numbers[0], &byte, 1) == 1 && byte != '\n') {
            number.push_back(byte);
        }
        ::close(numbers[0]);
        if (number.empty()) {
            return nullptr;
        }
        return std::unique_ptr<XServer>(new XServer(std::move(process), ":" + number));
    }

    const std::string& display() const { return display_; }

    // SIGSTOP freezes it: its clients wait for every answer they asked for.
    void send(int signal) const { ::kill(process_.pid(), signal); }

    void end(int signal) {
        send(signal);
        process_.ended(true);
    }

private:
    XServer(ChildProcess process, std::string display)
        : process_(std::move(process)), display_(std::move(display)) {}

    ChildProcess process_;
    std::string display_;
};

// The program's copy on its own X server, listed among the running copies; with the settings
// lock held by `lockHolder` when asked. Each process ends with the object.
struct CopyOnDisplay {
    std::unique_ptr<XServer> server;
    IsolatedUser user;
    ChildProcess lockHolder;
    ChildProcess copy;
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
        if (auto run = startBehindSettingsLock(started.user, {})) {
            started.lockHolder = std::move(run->holder);
            started.copy = std::move(run->copy);
        }
    } else {
        started.copy = started.user.launch();
    }
    if (!started.copy || !wentOnAsProduct(started.user)) {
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
// says what happened; what Qt's X11 platform says while the program runs goes out as it is.
TEST_F(LostDisplayTest, TheDisplayGoingAwayEndsTheProgramAsEveryEndDoes) {
    const struct {
        const char* name;
        bool settingsLockHeld;
        int serverEnd;
        bool xcbDebugLines;
    } rows[] = {
        {"settings lock free, the server ended", false, SIGTERM, false},
        {"settings lock held and freed a second later, the server killed", true, SIGKILL, false},
        {"Qt's X11 debug lines on, the server ended", false, SIGTERM, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CopyOnDisplay started;
        if (row.xcbDebugLines) {
            started.user.variables = {"QT_LOGGING_RULES=qt.qpa.xcb.debug=true"};
        }
        ASSERT_TRUE(startCopy(started, xvfb, row.settingsLockHeld));
        const IsolatedUser& user = started.user;
        // A write to the server once it is gone fails; it does not end the program by SIGPIPE.
        EXPECT_TRUE(inSignalMask(started.copy.pid(), "SigCgt:", SIGPIPE));
        if (row.xcbDebugLines) {
            // Its lines on the windows, which the program draws once it started.
            EXPECT_TRUE(waitFor([&] { return count(user.errors(), "desktop.window") > 0; },
                                std::chrono::seconds(20)))
                << user.errors();
        }

        started.server->end(row.serverEnd);
        if (started.lockHolder) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            started.lockHolder.stop();
        }
        const auto status = endOf(started.copy);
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
// end's last step then runs without it (the running copies left, the settings saved, also
// when their lock frees only during that step), within seconds, while the server is still
// frozen; a server that goes away after the request (a closed terminal hangs up `xvfb-run`'s
// server too) does not turn it into a lost display.
TEST_F(LostDisplayTest, AnEndASignalAsksForIsTheOneAskedForWhateverTheDisplayDoes) {
    using std::chrono::seconds;
    const struct {
        const char* name;
        seconds lockFreedAfter; // held from the start when not zero
        int serverBefore;
        std::vector<int> sent;
        int serverAfter;
    } rows[] = {
        {"the server frozen, then SIGTERM", {}, SIGSTOP, {SIGTERM}, 0},
        {"the server frozen, then two SIGHUPs", {}, SIGSTOP, {SIGHUP, SIGHUP}, 0},
        {"the server frozen, SIGTERM, the lock freed 5 s later", seconds(5), SIGSTOP, {SIGTERM}, 0},
        {"SIGHUP, then the server gone while settings wait", seconds(2), 0, {SIGHUP}, SIGKILL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CopyOnDisplay started;
        ASSERT_TRUE(startCopy(started, xvfb, row.lockFreedAfter > seconds(0)));
        if (row.serverBefore != 0) {
            started.server->send(row.serverBefore);
        }
        if (row.serverAfter != 0) {
            // The server's end comes right after the copy took the signal, before its main
            // thread goes on (the copy is stopped meanwhile). Not before: a signal taken on
            // another thread while the main thread already finds the display gone is too late.
            sendTaken(started.copy.pid(), row.sent.front());
            ::kill(started.copy.pid(), SIGSTOP);
            started.server->end(row.serverAfter);
            ::kill(started.copy.pid(), SIGCONT);
        } else {
            for (const int signal : row.sent) {
                sendTaken(started.copy.pid(), signal);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        std::this_thread::sleep_for(row.lockFreedAfter);
        started.lockHolder.stop();
        // A frozen server stays frozen until the copy has ended, which it must within seconds
        // of the end's last step.
        const auto status = endOf(started.copy, seconds(20));
        ASSERT_TRUE(status) << "still running 20 s later";
        const IsolatedUser& user = started.user;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeEnd(*status) << "\n"
                                                                     << user.errors();
        EXPECT_EQ(namesIn(user.runningCopiesFolder()), "");
        EXPECT_TRUE(holdsFirstRunSettings(user)) << TemporaryFolder::read(user.settingsFile());
        EXPECT_EQ(count(user.errors(), "X11 connection broke"), 0) << user.errors();
    }
}

// A display that freezes while the copy starts (its first settings wait for a held lock) and
// comes back while the watchdog runs the end a signal asked for: the main thread then goes on
// with the start, which must neither list the copy again nor start work of its own. Nothing is
// left behind.
TEST_F(LostDisplayTest, AStartThatGoesOnDuringTheWatchdogsEndListsNothing) {
    using std::chrono::milliseconds;
    const auto server = XServer::start(xvfb);
    ASSERT_TRUE(server);
    IsolatedUser user;
    user.display = server->display();
    const ChildProcess holder = holdSettingsLock(user);
    ASSERT_TRUE(holder);
    ChildProcess copy = user.launch();
    std::this_thread::sleep_for(milliseconds(700));
    server->send(SIGSTOP);
    std::this_thread::sleep_for(milliseconds(800));
    ::kill(copy.pid(), SIGTERM);
    std::this_thread::sleep_for(milliseconds(4000));
    server->send(SIGCONT);
    const auto status = endOf(copy, std::chrono::seconds(30));
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeEnd(*status) << "\n"
                                                                 << user.errors();
    EXPECT_EQ(namesIn(user.runningCopiesFolder()), "");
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
