/*
 * Helpers that start the program as an isolated user in a child process and watch it from outside.
 * IsolatedUser builds an environment rooted in its own home folder, and launch forks and execs the
 * program with it. The observers then read what the copy leaves behind: the launch lines,
 * errors.txt, the running-copies folder, the settings file and /proc status bits. waitFor polls a
 * condition, and endOf, sendTaken, wentOnAsProduct and endsAsQuitDoes are built on it.
 * holdSettingsLock and startBehindSettingsLock put a flock on the settings file's lock file so
 * that a copy has to start behind it.
 */
#include "tests/app/ProgramCopies.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace ProgramCopies {

// Keeps the test's own variables but drops every one that would lead the copy to the tester's
// home, XDG folders, program settings or display, and then adds folders under the isolated home in
// their place.
std::vector<std::string> IsolatedUser::environment() const {
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("XDG_") && !text.starts_with("HOME=") &&
            !text.starts_with("TESSALINE_") && !text.starts_with("QT_QPA_PLATFORM=") &&
            !text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=")) {
            all.push_back(text);
        }
    }
    const auto folder = [this](const char* name) {
        const auto path = home.path() / name;
        // Each folder is created before the copy starts and is set to mode 0700, readable only by
        // its owner.
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), 0700);
        return path.string();
    };
    all.push_back("HOME=" + home.path().string());
    all.push_back("XDG_DATA_HOME=" + folder("data"));
    all.push_back("XDG_CONFIG_HOME=" + folder("config"));
    all.push_back("XDG_STATE_HOME=" + folder("state"));
    all.push_back("XDG_RUNTIME_DIR=" + folder("runtime"));
    all.push_back("TESSALINE_DIAGNOSTICS_DIR=" + folder("diagnostics"));
    // Without a display the copy runs on Qt's offscreen platform, so it needs no X server.
    all.push_back(display ? "DISPLAY=" + *display : "QT_QPA_PLATFORM=offscreen");
    all.insert(all.end(), variables.begin(), variables.end());
    return all;
}

std::filesystem::path IsolatedUser::settingsFile() const {
    return home.path() / "config" / "tessaline" / "defaults.json";
}

std::filesystem::path IsolatedUser::runningCopiesFolder() const {
    return home.path() / "runtime" / "tessaline";
}

std::string IsolatedUser::launchLines() const {
    return TemporaryFolder::read(home.path() / "diagnostics" / "tessaline-launch.txt");
}

std::string IsolatedUser::errors() const {
    return TemporaryFolder::read(home.path() / "errors.txt");
}

// The program path is appended to `runner`, so for example runner {"strace"} starts the program
// under strace. Every string and pointer array is built before fork, because the child may only
// make async-signal-safe calls.
ChildProcess IsolatedUser::launch(std::initializer_list<int> ignored,
                                  std::vector<std::string> runner) const {
    std::vector<std::string> settings = environment();
    std::vector<char*> env;
    for (std::string& variable : settings) {
        env.push_back(variable.data());
    }
    env.push_back(nullptr);
    runner.push_back(TESSALINE_PROGRAM);
    std::vector<char*> argv;
    for (std::string& word : runner) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string errorsPath = home.path() / "errors.txt";
    ChildProcess copy(::fork());
    if (copy.pid() == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Signal masks and ignored dispositions survive exec, so each listed signal is reset to
        // its default unless `ignored` names it, in which case it is set to SIG_IGN.
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGXFSZ}) {
            struct sigaction action {};
            action.sa_handler = SIG_DFL;
            for (const int ignoredSignal : ignored) {
                if (ignoredSignal == signal) {
                    action.sa_handler = SIG_IGN;
                }
            }
            ::sigaction(signal, &action, nullptr);
        }
        // If errors.txt cannot be opened, the copy keeps the test's stderr.
        const int errors =
            ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (errors >= 0) {
            ::dup2(errors, STDERR_FILENO);
        }
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
    EXPECT_TRUE(copy);
    return copy;
}

int count(const std::string& text, const std::string& word) {
    int found = 0;
    // The search resumes one character after each match, so overlaps count: "aa" is found twice in
    // "aaa".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++found;
    }
    return found;
}

std::string namesIn(const std::filesystem::path& folder) {
    std::string names;
    std::error_code error;
    // A missing or unreadable folder gives "" because the error is swallowed. Otherwise each name
    // ends with "\n".
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names += entry.path().filename().string() + "\n";
    }
    return names;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit,
             std::chrono::milliseconds pause) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the deadline is checked, so it is tried at least once even
    // with a zero limit, and a condition that already holds returns without a pause.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

bool inSignalMask(pid_t pid, const std::string& mask, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(mask)) {
            // The field is a hex bitmask in which signal n is bit n-1. SIGPIPE (13) is therefore
            // 0x1000. A process with no status file gives false.
            return (std::stoull(line.substr(mask.size()), nullptr, 16) >> (signal - 1) & 1) != 0;
        }
    }
    return false;
}

// Waits until the signal is no longer pending for the whole process, meaning some thread has taken
// it. It polls every millisecond for up to 20 s, and the caller does not learn whether it timed
// out.
void sendTaken(pid_t pid, int signal) {
    ::kill(pid, signal);
    waitFor([&] { return !inSignalMask(pid, "ShdPnd:", signal); }, std::chrono::seconds(20),
            std::chrono::milliseconds(1));
}

std::optional<int> endOf(ChildProcess& process, std::chrono::seconds limit) {
    std::optional<int> status;
    // The status stays empty when the process has not ended within the limit. process.stop() runs
    // afterwards in either case.
    waitFor([&] { return (status = process.ended()).has_value(); }, limit);
    process.stop();
    return status;
}

std::string describeEnd(int status) {
    return WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                             : "ended by signal " + std::to_string(WTERMSIG(status));
}

testing::AssertionResult endsAsQuitDoes(ChildProcess& copy, const IsolatedUser& user) {
    // Requires exactly one copy- record before SIGTERM is sent, exit status 0 after it, and an
    // empty folder at the end.
    if (!waitFor([&] { return count(namesIn(user.runningCopiesFolder()), "copy-") == 1; },
                 std::chrono::seconds(30))) {
        return testing::AssertionFailure() << "never listed: " << user.errors();
    }
    sendTaken(copy.pid(), SIGTERM);
    const auto status = endOf(copy);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return testing::AssertionFailure()
               << (status ? describeEnd(*status) : "still running") << "\n"
               << user.errors();
    }
    if (const std::string left = namesIn(user.runningCopiesFolder()); !left.empty()) {
        return testing::AssertionFailure() << "left behind: " << left;
    }
    return testing::AssertionSuccess();
}

bool wentOnAsProduct(const IsolatedUser& user) {
    return waitFor([&] { return count(user.launchLines(), "event=product") == 1; },
                   std::chrono::seconds(60));
}

ChildProcess holdSettingsLock(const IsolatedUser& user) {
    const auto settings = user.settingsFile();
    std::filesystem::create_directories(settings.parent_path());
    // The lock is the settings path with ".lock" appended. The parent folder is created first so
    // that O_CREAT can succeed.
    const std::string lock = settings.string() + ".lock";
    return startHoldingChild([&] {
        const int file = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return file >= 0 && ::flock(file, LOCK_EX) == 0;
    });
}

std::optional<CopyBehindSettingsLock> startBehindSettingsLock(const IsolatedUser& user,
                                                              std::vector<std::string> runner) {
    // Gives nothing if the lock could not be taken or if the copy never reached the product. On
    // success the holder still has the lock while the copy waits.
    CopyBehindSettingsLock run;
    run.holder = holdSettingsLock(user);
    if (!run.holder) {
        return std::nullopt;
    }
    run.copy = user.launch({}, std::move(runner));
    if (!wentOnAsProduct(user)) {
        return std::nullopt;
    }
    return run;
}

bool holdsFirstRunSettings(const IsolatedUser& user) {
    // A plain text search, so it only matches this exact spacing of key and value.
    return TemporaryFolder::read(user.settingsFile()).find(R"("firstRun.defaultsApplied": true)") !=
           std::string::npos;
}

} // namespace ProgramCopies
