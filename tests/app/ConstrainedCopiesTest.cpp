// Real copies of the program whose standard error takes nothing, or whose limits are low.
#include "tests/app/ProgramCopies.h"
#include "tests/support/FullPipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {
using namespace ProgramCopies;

// A pipe that nobody reads, full: a writer to it waits for room for ever. Its write end is
// inherited by the programs this test starts, at `writeEnd`.
class FullPipe {
public:
    FullPipe() {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
            return;
        }
        readEnd_ = ends[0];
        writeEnd = ::fcntl(ends[1], F_DUPFD, 100);
        ::close(ends[1]);
        fillPipe(writeEnd);
    }
    ~FullPipe() {
        ::close(writeEnd);
        ::close(readEnd_);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    // Runs the program with its standard error on the pipe.
    std::vector<std::string> runner() const {
        return {"/bin/bash", "-c", "exec \"$0\" 2>&" + std::to_string(writeEnd)};
    }

    int writeEnd = -1;

private:
    int readEnd_ = -1;
};

// What the program says never holds its end: with standard error a pipe that nobody reads, an
// end waiting for a held settings lock still ends after that wait, with status 0, and a second
// SIGTERM still ends it at once. Neither leaves the copy's record or socket behind.
TEST(ConstrainedCopiesTest, AnEndIsBoundedWhenStandardErrorTakesNothing) {
    const struct {
        const char* name;
        bool askedTwice;
    } rows[] = {{"SIGTERM", false}, {"SIGTERM, and again two seconds later", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FullPipe pipe;
        ASSERT_GE(pipe.writeEnd, 0);
        IsolatedUser user;
        auto run = startBehindSettingsLock(user, pipe.runner());
        ASSERT_TRUE(run);
        sendTaken(run->copy.pid(), SIGTERM);
        if (row.askedTwice) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            ::kill(run->copy.pid(), SIGTERM);
        }
        // The settings' 10 s, and no more than a moment for each line.
        const auto status = endOf(run->copy, std::chrono::seconds(row.askedTwice ? 2 : 14));
        ASSERT_TRUE(status) << "still running";
        EXPECT_TRUE(row.askedTwice ? WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM
                                   : WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << describeEnd(*status);
        EXPECT_EQ(namesIn(user.runningCopiesFolder()), "");
    }
}

// The soft limit of open files at the lowest a shell sets (`ulimit -Sn 16`) is raised at the
// start as far as the hard one allows: the program runs, and ends as Quit does.
TEST(ConstrainedCopiesTest, ALowSoftLimitOfOpenFilesIsRaised) {
    IsolatedUser user;
    ChildProcess copy = user.launch({}, {"/usr/bin/prlimit", "--nofile=16:", "--"});
    ASSERT_TRUE(wentOnAsProduct(user)) << user.errors();
    std::ifstream limits("/proc/" + std::to_string(copy.pid()) + "/limits");
    long soft = 0;
    long hard = 0;
    for (std::string line; std::getline(limits, line);) {
        if (line.starts_with("Max open files")) {
            std::istringstream(line.substr(14)) >> soft >> hard;
        }
    }
    EXPECT_EQ(soft, std::min(hard, 1024L));
    EXPECT_TRUE(endsAsQuitDoes(copy, user));
    EXPECT_TRUE(holdsFirstRunSettings(user)) << TemporaryFolder::read(user.settingsFile());
}

} // namespace
