// Real copies of the program (offscreen) racing for the one-copy lock, and ended by signals.
#include "tests/app/ProgramCopies.h"
#include "tests/support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
using namespace ProgramCopies;

// Starts twenty copies at once and checks that exactly one stays and hears the other
// nineteen; every copy still running is stopped at the end.
void expectOneOfTwentyLeft(const IsolatedUser& user) {
    constexpr int copies = 20;
    std::vector<ChildProcess> running;
    for (int i = 0; i < copies; ++i) {
        running.push_back(user.launch());
    }
    std::vector<int> exits;
    EXPECT_TRUE(waitFor(
        [&] {
            for (ChildProcess& copy : running) {
                if (const auto status = copy.ended()) {
                    exits.push_back(*status);
                }
            }
            std::erase_if(running, [](const ChildProcess& copy) { return !copy; });
            return exits.size() >= copies - 1;
        },
        std::chrono::seconds(60)))
        << exits.size() << " copies ended";
    for (const int status : exits) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describeEnd(status);
    }
    EXPECT_EQ(running.size(), 1u);
    if (running.size() == 1) {
        EXPECT_TRUE(waitFor(
            [&] {
                return count(user.launchLines(), "event=duplicate-instance-activation-request") ==
                       copies - 1;
            },
            std::chrono::seconds(20)))
            << user.launchLines();
        const std::string lines = user.launchLines();
        EXPECT_EQ(count(lines, "event=duplicate-instance-exit"), copies - 1);
        EXPECT_EQ(count(lines, "event=product"), 1);
    }
}

// With the lock file usable, and with a link planted at its path (the lock is then taken by
// name), twenty copies started at once leave exactly one.
TEST(RacingCopiesTest, TwentyCopiesAtOnceLeaveExactlyOneThatHearsEveryOther) {
    const struct {
        const char* name;
        bool linkAtTheLockPath;
    } rows[] = {{"a lock file", false}, {"a link at the lock path", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IsolatedUser user;
        if (row.linkAtTheLockPath) {
            const auto lock = user.home.path() / "data" / "Tessaline" / "Tessaline.lock";
            std::filesystem::create_directories(lock.parent_path());
            std::ofstream(user.home.path() / "elsewhere") << "keep\n";
            std::filesystem::create_symlink(user.home.path() / "elsewhere", lock);
        }
        expectOneOfTwentyLeft(user);
        if (row.linkAtTheLockPath) {
            EXPECT_EQ(TemporaryFolder::read(user.home.path() / "elsewhere"), "keep\n");
        }
    }
}

TEST(RacingCopiesTest, TheLockOfAKilledCopyDoesNotBlockTheNext) {
    IsolatedUser user;
    ChildProcess first = user.launch();
    ASSERT_TRUE(waitFor([&] { return count(user.launchLines(), "event=product") == 1; },
                        std::chrono::seconds(20)));
    const std::string killedSocket = "notify-" + std::to_string(first.pid()) + ".sock";
    first.stop();
    ChildProcess second = user.launch();
    ASSERT_TRUE(waitFor([&] { return count(user.launchLines(), "event=product") == 2; },
                        std::chrono::seconds(20)))
        << user.launchLines();
    EXPECT_EQ(count(user.launchLines(), "duplicate"), 0);
    EXPECT_FALSE(second.ended()) << "the second copy should still run";
    // The killed copy's notification socket does not outlive the next start.
    EXPECT_TRUE(
        waitFor([&] { return count(namesIn(user.runningCopiesFolder()), killedSocket) == 0; },
                std::chrono::seconds(20)))
        << namesIn(user.runningCopiesFolder());
}

// A process of another user holding this user's lock file (one started from root with this
// user's folders, say) turns the start away as a failure: no copy of this user's runs to come
// forward.
TEST(RacingCopiesTest, ALockFileHeldByAnotherUserFailsTheStart) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as another user needs root";
    }
    IsolatedUser user;
    const auto lock = user.home.path() / "data" / "Tessaline" / "Tessaline.lock";
    std::filesystem::create_directories(lock.parent_path());
    const ChildProcess holder = startHoldingChild([&] {
        const int file = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return file >= 0 && ::flock(file, LOCK_EX) == 0 && ::setuid(65534) == 0;
    });
    ASSERT_TRUE(holder);

    ChildProcess copy = user.launch();
    const auto status = endOf(copy);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describeEnd(*status);
    EXPECT_EQ(count(user.launchLines(), "event=lock-held-by-another-user-exit"), 1)
        << user.launchLines();
    EXPECT_EQ(count(user.launchLines(), "event=product"), 0);
}

// A signal that ends the session (logout, `kill`, Ctrl-C, a closed terminal) ends the program as
// its Quit does: settings written while another process held their lock (the first start's
// keys) are saved once that lock frees, within the end's wait (however late in it), and the
// program exits normally.
// So does one request that arrives as two signals of a kind within milliseconds (`timeout`
// passes SIGTERM on to its command and then to its group), a SIGHUP that comes again however
// late (a closing terminal's shell passes it on to its job and the kernel sends another once the
// shell has ended, after its EXIT trap), and a logout's SIGTERM and SIGHUP, which count apart
// however far apart they come.
TEST(RacingCopiesTest, ASignalEndsTheProgramAsQuitDoesAndSavesWhatWaits) {
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        std::vector<int> signals;
        milliseconds pause;
        std::vector<std::string> runner;
        milliseconds lockFreedAfter;
    } rows[] = {
        {"SIGTERM", {SIGTERM}, {}, {}, {}},
        {"SIGINT", {SIGINT}, {}, {}, {}},
        {"SIGHUP", {SIGHUP}, {}, {}, {}},
        {"SIGTERM twice within milliseconds", {SIGTERM, SIGTERM}, {}, {}, {}},
        {"SIGINT twice within milliseconds", {SIGINT, SIGINT}, {}, {}, {}},
        {"SIGHUP twice within milliseconds", {SIGHUP, SIGHUP}, {}, {}, {}},
        {"SIGHUP again 0.3 s later", {SIGHUP, SIGHUP}, milliseconds(300), {}, {}},
        {"SIGHUP again a second later", {SIGHUP, SIGHUP}, milliseconds(1000), {}, {}},
        {"SIGTERM, SIGHUP a second later", {SIGTERM, SIGHUP}, milliseconds(1000), {}, {}},
        {"SIGTERM to timeout", {SIGTERM}, {}, {"/usr/bin/timeout", "-s", "KILL", "300"}, {}},
        // Past both of the watchdog's 3 s turns counted from the request: the teardown's turn
        // counts from the end's last step.
        {"SIGTERM, the lock freed 7 s later", {SIGTERM}, {}, {}, milliseconds(7000)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IsolatedUser user;
        auto run = startBehindSettingsLock(user, row.runner);
        ASSERT_TRUE(run);
        for (std::size_t sent = 0; sent < row.signals.size(); ++sent) {
            std::this_thread::sleep_for(sent == 0 ? milliseconds(0) : row.pause);
            sendTaken(run->copy.pid(), row.signals[sent]);
        }
        std::this_thread::sleep_for(row.lockFreedAfter);
        run->holder.stop();
        const auto status = endOf(run->copy);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeEnd(*status);
        EXPECT_TRUE(holdsFirstRunSettings(user)) << TemporaryFolder::read(user.settingsFile());
        EXPECT_EQ(count(user.errors(), "ended at once"), 0) << user.errors();
    }
}

// Under a file-size limit (`ulimit -f`, a service's limit) a write past it fails instead of
// ending the program by SIGXFSZ: the scans go on with their diagnostic lines dropped at the
// limit, the first start's settings change waits, as the file holding them is over the limit
// (a line says so for each change that comes to wait), and SIGTERM ends the program as Quit
// does, naming the change that could not be saved.
TEST(RacingCopiesTest, AFileSizeLimitFailsWritesInsteadOfEndingTheProgram) {
    constexpr std::size_t limit = 64 * 1024;
    IsolatedUser user;
    const auto scans = user.home.path() / "diagnostics" / "tessaline-product-scan.txt";
    std::filesystem::create_directories(user.settingsFile().parent_path());
    std::filesystem::create_directories(scans.parent_path());
    std::ofstream(user.settingsFile())
        << R"({"padding": ")" << std::string(2 * limit, 'p') << R"("})";
    std::ofstream(scans) << std::string(limit, 's');
    ChildProcess copy =
        user.launch({}, {"/usr/bin/prlimit", "--fsize=" + std::to_string(limit), "--"});
    ASSERT_TRUE(wentOnAsProduct(user)) << user.errors();
    ASSERT_TRUE(waitFor([&] { return count(user.errors(), "can be written: File too large") > 0; },
                        std::chrono::seconds(30)))
        << user.errors();
    EXPECT_TRUE(endsAsQuitDoes(copy, user));
    EXPECT_EQ(std::filesystem::file_size(scans), limit);
    EXPECT_EQ(count(user.errors(), "settings not saved: "), 1) << user.errors();
    EXPECT_EQ(count(user.errors(), "firstRun.defaultsApplied"), 1) << user.errors();
}

// Started with SIGHUP ignored (under `nohup`), SIGINT ignored (a background job of a
// non-interactive shell), or SIGPIPE or SIGXFSZ ignored (as a service manager may start it, and
// as the programs it starts then inherit them), the program keeps it ignored: after that signal
// it still answers a later copy, and SIGTERM still ends it as Quit does.
TEST(RacingCopiesTest, ASignalIgnoredAtStartStaysIgnored) {
    for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(::strsignal(signal));
        IsolatedUser user;
        ChildProcess copy = user.launch({signal});
        ASSERT_TRUE(wentOnAsProduct(user));
        // No handler for it: the kernel drops it, however long a quit would take to show.
        EXPECT_TRUE(inSignalMask(copy.pid(), "SigIgn:", signal));
        EXPECT_FALSE(inSignalMask(copy.pid(), "SigCgt:", signal));
        EXPECT_TRUE(inSignalMask(copy.pid(), "SigCgt:", SIGTERM));
        ::kill(copy.pid(), signal);
        // The later copy's request reaches the main loop after a quit that the signal would
        // have asked for.
        ChildProcess laterCopy = user.launch();
        const auto later = endOf(laterCopy);
        EXPECT_TRUE(later && WIFEXITED(*later) && WEXITSTATUS(*later) == 0);
        EXPECT_TRUE(waitFor(
            [&] {
                return count(user.launchLines(), "event=duplicate-instance-activation-request") ==
                       1;
            },
            std::chrono::seconds(20)))
            << user.launchLines();
        if (copy.ended()) {
            ADD_FAILURE() << "the first copy ended";
            continue;
        }
        ::kill(copy.pid(), SIGTERM);
        const auto status = endOf(copy);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
}

// A second SIGTERM or SIGINT that a person sends after a pause ends the program at once, also
// while its end waits (up to 10 s) for a settings lock that another process holds: it ends by
// the signal before the lock frees, and says so in one line. Half a second is a quick person's
// second Ctrl-C, well past the quarter second within which a repeat is the same request.
TEST(RacingCopiesTest, ASecondSignalEndsTheProgramAtOnce) {
    using std::chrono::milliseconds;
    const struct {
        const char* name;
        int signal;
        milliseconds pause;
    } rows[] = {
        {"SIGTERM a second later", SIGTERM, milliseconds(1000)},
        {"SIGINT a second later", SIGINT, milliseconds(1000)},
        {"SIGINT half a second later", SIGINT, milliseconds(500)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IsolatedUser user;
        auto run = startBehindSettingsLock(user, {});
        ASSERT_TRUE(run);
        sendTaken(run->copy.pid(), row.signal);
        std::this_thread::sleep_for(row.pause);
        ::kill(run->copy.pid(), row.signal);
        const auto status = endOf(run->copy);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == row.signal)
            << describeEnd(*status);
        const std::string said = std::string("ended at once by a repeated ") +
                                 (row.signal == SIGTERM ? "SIGTERM" : "SIGINT");
        EXPECT_EQ(count(user.errors(), said), 1) << user.errors();
        // Nor does it leave the copy's record or notification socket.
        EXPECT_EQ(namesIn(user.runningCopiesFolder()), "");
    }
}

} // namespace
