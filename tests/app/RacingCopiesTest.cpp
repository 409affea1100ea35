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
#include <map>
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
    std::vector<pid_t> pids;
    for (int i = 0; i < copies; ++i) {
        pids.push_back(user.launch());
    }
    std::map<pid_t, int> exits;
    EXPECT_TRUE(waitFor(
        [&] {
            for (const pid_t pid : pids) {
                int status = 0;
                if (!exits.contains(pid) && ::waitpid(pid, &status, WNOHANG) == pid) {
                    exits[pid] = status;
                }
            }
            return exits.size() >= copies - 1;
        },
        std::chrono::seconds(60)))
        << exits.size() << " copies ended";
    for (const auto& [pid, status] : exits) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << pid << " ended " << status;
    }
    std::vector<pid_t> running;
    for (const pid_t pid : pids) {
        if (!exits.contains(pid)) {
            running.push_back(pid);
        }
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
    for (const pid_t pid : running) {
        stop(pid);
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
    const pid_t first = user.launch();
    ASSERT_TRUE(waitFor([&] { return count(user.launchLines(), "event=product") == 1; },
                        std::chrono::seconds(20)));
    stop(first);
    const pid_t second = user.launch();
    ASSERT_TRUE(waitFor([&] { return count(user.launchLines(), "event=product") == 2; },
                        std::chrono::seconds(20)))
        << user.launchLines();
    EXPECT_EQ(count(user.launchLines(), "duplicate"), 0);
    EXPECT_EQ(::waitpid(second, nullptr, WNOHANG), 0) << "the second copy should still run";
    stop(second);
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
    const pid_t holder = startHoldingChild([&] {
        const int file = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return file >= 0 && ::flock(file, LOCK_EX) == 0 && ::setuid(65534) == 0;
    });
    ASSERT_GT(holder, 0);

    const pid_t copy = user.launch();
    int status = -1;
    const bool ended = waitFor([&] { return ::waitpid(copy, &status, WNOHANG) == copy; },
                               std::chrono::seconds(60));
    if (!ended) {
        stop(copy);
    }
    stop(holder);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(count(user.launchLines(), "event=lock-held-by-another-user-exit"), 1)
        << user.launchLines();
    EXPECT_EQ(count(user.launchLines(), "event=product"), 0);
}

// A signal that ends the session (logout, `kill`, Ctrl-C, a closed terminal) ends the program as
// its Quit does: settings written while another process held their lock (the first start's
// keys) are saved once that lock frees, within the end's wait, and the program exits normally.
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
    } rows[] = {
        {"SIGTERM", {SIGTERM}, {}, {}},
        {"SIGINT", {SIGINT}, {}, {}},
        {"SIGHUP", {SIGHUP}, {}, {}},
        {"SIGTERM twice within milliseconds", {SIGTERM, SIGTERM}, {}, {}},
        {"SIGINT twice within milliseconds", {SIGINT, SIGINT}, {}, {}},
        {"SIGHUP twice within milliseconds", {SIGHUP, SIGHUP}, {}, {}},
        {"SIGHUP again 0.3 s later", {SIGHUP, SIGHUP}, milliseconds(300), {}},
        {"SIGHUP again a second later", {SIGHUP, SIGHUP}, milliseconds(1000), {}},
        {"SIGTERM, SIGHUP a second later", {SIGTERM, SIGHUP}, milliseconds(1000), {}},
        {"SIGTERM to timeout", {SIGTERM}, {}, {"/usr/bin/timeout", "-s", "KILL", "300"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IsolatedUser user;
        const auto run = startBehindSettingsLock(user, row.runner);
        ASSERT_TRUE(run);
        for (std::size_t sent = 0; sent < row.signals.size(); ++sent) {
            std::this_thread::sleep_for(sent == 0 ? milliseconds(0) : row.pause);
            sendTaken(run->copy, row.signals[sent]);
        }
        stop(run->holder);
        const auto status = endOf(run->copy);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeEnd(*status);
        EXPECT_TRUE(holdsFirstRunSettings(user)) << TemporaryFolder::read(user.settingsFile());
        EXPECT_EQ(count(user.errors(), "ended at once"), 0) << user.errors();
    }
}

// Under a file-size limit (`ulimit -f`, a service's limit) a write past it fails instead of
// ending the program by SIGXFSZ: the scans go on with their diagnostic lines dropped at the
// limit, the first start's settings change waits, as the file holding them is over the limit,
// and SIGTERM ends the program as Quit does, naming the change that could not be saved.
TEST(RacingCopiesTest, AFileSizeLimitFailsWritesInsteadOfEndingTheProgram) {
    constexpr std::size_t limit = 64 * 1024;
    IsolatedUser user;
    const auto scans = user.home.path() / "diagnostics" / "tessaline-product-scan.txt";
    std::filesystem::create_directories(user.settingsFile().parent_path());
    std::filesystem::create_directories(scans.parent_path());
    std::ofstream(user.settingsFile())
        << R"({"padding": ")" << std::string(2 * limit, 'p') << R"("})";
    std::ofstream(scans) << std::string(limit, 's');
    const pid_t copy =
        user.launch({}, {"/usr/bin/prlimit", "--fsize=" + std::to_string(limit), "--"});
    ASSERT_TRUE(wentOnAsProduct(user)) << user.errors();
    ASSERT_TRUE(waitFor([&] { return count(user.errors(), "can be written") == 1; },
                        std::chrono::seconds(30)))
        << user.errors();
    EXPECT_TRUE(waitFor([&] { return count(namesIn(user.runningCopiesFolder()), "copy-") == 1; },
                        std::chrono::seconds(30)))
        << user.errors();
    sendTaken(copy, SIGTERM);
    const auto status = endOf(copy);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeEnd(*status);
    EXPECT_EQ(namesIn(user.runningCopiesFolder()), "");
    EXPECT_EQ(std::filesystem::file_size(scans), limit);
    EXPECT_EQ(count(user.errors(), "settings not saved: "), 1) << user.errors();
    EXPECT_EQ(count(user.errors(), "firstRun.defaultsApplied"), 1) << user.errors();
}

// Started with SIGHUP ignored (under `nohup`) or SIGINT ignored (a background job of a
// non-interactive shell), the program keeps it ignored: after that signal it still answers a
// later copy, and SIGTERM still ends it as Quit does.
TEST(RacingCopiesTest, ASignalIgnoredAtStartStaysIgnored) {
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        IsolatedUser user;
        const pid_t copy = user.launch({signal});
        ASSERT_TRUE(wentOnAsProduct(user));
        // No handler for it: the kernel drops it, however long a quit would take to show.
        EXPECT_TRUE(inSignalMask(copy, "SigIgn:", signal));
        EXPECT_FALSE(inSignalMask(copy, "SigCgt:", signal));
        EXPECT_TRUE(inSignalMask(copy, "SigCgt:", SIGTERM));
        ::kill(copy, signal);
        // The later copy's request reaches the main loop after a quit that the signal would
        // have asked for.
        const auto later = endOf(user.launch());
        EXPECT_TRUE(later && WIFEXITED(*later) && WEXITSTATUS(*later) == 0);
        EXPECT_TRUE(waitFor(
            [&] {
                return count(user.launchLines(), "event=duplicate-instance-activation-request") ==
                       1;
            },
            std::chrono::seconds(20)))
            << user.launchLines();
        if (::waitpid(copy, nullptr, WNOHANG) != 0) {
            ADD_FAILURE() << "the first copy ended";
            continue;
        }
        ::kill(copy, SIGTERM);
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
        const auto run = startBehindSettingsLock(user, {});
        ASSERT_TRUE(run);
        sendTaken(run->copy, row.signal);
        std::this_thread::sleep_for(row.pause);
        ::kill(run->copy, row.signal);
        const auto status = endOf(run->copy);
        stop(run->holder);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == row.signal)
            << describeEnd(*status);
        const std::string said = std::string("ended at once by a repeated ") +
                                 (row.signal == SIGTERM ? "SIGTERM" : "SIGINT");
        EXPECT_EQ(count(user.errors(), said), 1) << user.errors();
    }
}

} // namespace
