#pragma once

// Real copies of the program started by the tests, each user with folders of its own.
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace ProgramCopies {

// A user of its own for each test: data, config, runtime and diagnostic folders. Its copies
// run on Qt's offscreen platform, or on the X display `display` when one is set, and write
// their standard error to one file.
struct IsolatedUser {
    TemporaryFolder home;
    std::optional<std::string> display;
    // More NAME=value settings of its copies.
    std::vector<std::string> variables;

    std::vector<std::string> environment() const;
    std::filesystem::path settingsFile() const;
    // The folder of the running copies' records and notification sockets.
    std::filesystem::path runningCopiesFolder() const;
    std::string launchLines() const;
    // What every copy wrote to standard error.
    std::string errors() const;

    // Starts a copy with the signals that end a session, SIGPIPE and SIGXFSZ at their default
    // action, except those of `ignored`, which it starts with ignored (as `nohup` or a
    // non-interactive shell's background job would), whatever this test process inherited. A
    // `runner` (a program and its arguments) runs the copy in its place. The copy leads a process
    // group of its own, so that the handle ends what a runner started too.
    ChildProcess launch(std::initializer_list<int> ignored = {},
                        std::vector<std::string> runner = {}) const;
};

int count(const std::string& text, const std::string& word);

// The names in a folder, one per line; empty for a folder that is empty or missing.
std::string namesIn(const std::filesystem::path& folder);

// Waits until the condition holds, looking again every `pause`; false at the deadline.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit,
             std::chrono::milliseconds pause = std::chrono::milliseconds(20));

// Whether the signal is in a mask of the process's /proc status: "SigCgt:" the signals it has
// a handler for, "SigIgn:" those it ignores, "ShdPnd:" those sent to it and not yet taken;
// false once it is gone.
bool inSignalMask(pid_t pid, const std::string& mask, int signal);

// Sends the signal and waits until the process has taken it: two signals of a kind pending at
// once are one, and the next one sent must arrive as a signal of its own.
void sendTaken(pid_t pid, int signal);

// The status of the process once it ended, within `limit`; none when it still runs (it is
// stopped then).
std::optional<int> endOf(ChildProcess& process,
                         std::chrono::seconds limit = std::chrono::seconds(60));

// How a process ended, for messages.
std::string describeEnd(int status);

// Waits until the copy is listed among the running copies, then ends it with SIGTERM: whether
// it ended as Quit does, with status 0 and nothing of it left there; a failure says why.
testing::AssertionResult endsAsQuitDoes(ChildProcess& copy, const IsolatedUser& user);

// Whether the user's first copy went on as the product, within a generous minute.
bool wentOnAsProduct(const IsolatedUser& user);

// A child that holds the user's settings lock until it is stopped; none when it could not.
ChildProcess holdSettingsLock(const IsolatedUser& user);

// The user's copy, started while a child holds its settings lock (so that what the copy saves
// waits for the lock) and gone on as the product; none, with nothing left running, when either
// did not start.
struct CopyBehindSettingsLock {
    ChildProcess holder;
    ChildProcess copy;
};
std::optional<CopyBehindSettingsLock> startBehindSettingsLock(const IsolatedUser& user,
                                                              std::vector<std::string> runner);

// Whether the settings file holds the keys that the first start writes.
bool holdsFirstRunSettings(const IsolatedUser& user);

} // namespace ProgramCopies
