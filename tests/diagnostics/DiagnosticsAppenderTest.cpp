#include "Parlowen/Settings/DiagnosticsAppender.h"
#include "platform/FileDescriptor.h"
#include "platform/IsoTimestamp.h"
#include "platform/sim/VirtualClock.h"

#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace Appender = Parlowen::DiagnosticsAppender;

constexpr auto limit = Appender::fileSizeLimit;

std::string contents(const std::filesystem::path& file) {
    return TemporaryFolder::read(file);
}

// Replaces the file with lines of `tag` that come to exactly `bytes`.
void fill(const std::filesystem::path& file, std::uintmax_t bytes, char tag = 'a') {
    std::string text(bytes, tag);
    for (std::size_t end = 99; end < text.size(); end += 100) {
        text[end] = '\n';
    }
    if (!text.empty()) {
        text.back() = '\n';
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string bytes(std::uintmax_t count) {
    return std::to_string(count) + " bytes";
}

// "<size> bytes" of the file, "none" when it is missing.
std::string sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? "none" : bytes(size);
}

// The file a name stands for itself (a link, not its target); 0 when there is none.
ino_t identity(const std::filesystem::path& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 ? status.st_ino : 0;
}

class DiagnosticsAppenderTest : public testing::Test {
protected:
    void SetUp() override { ::setenv(Appender::directoryVariable, folder.c_str(), 1); }
    void TearDown() override { ::unsetenv(Appender::directoryVariable); }

    TemporaryFolder temporary;
    const std::filesystem::path& folder = temporary.path();
};

TEST_F(DiagnosticsAppenderTest, FolderFollowsTheEnvironment) {
    EXPECT_EQ(Appender::path("tessaline-launch.txt"), folder / "tessaline-launch.txt");
    ::setenv(Appender::directoryVariable, "", 1);
    EXPECT_EQ(Appender::path("tessaline-launch.txt"), "/tmp/tessaline-launch.txt");
}

TEST_F(DiagnosticsAppenderTest, CreatesWithMode0600AndAppendsLines) {
    const auto file = Appender::path("tessaline-launch.txt");
    EXPECT_TRUE(Appender::append(file, "2025-01-31T09:05:00Z event=launch"));
    EXPECT_TRUE(Appender::append(file, "second\n"));
    EXPECT_EQ(contents(file), "2025-01-31T09:05:00Z event=launch\nsecond\n");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(DiagnosticsAppenderTest, PlantedPathsAreNotWrittenThrough) {
    // Past the limit, so that a planted path would be rotated too if it were taken for ours.
    const auto victim = folder / "victim.txt";
    fill(victim, limit + 1);
    const std::string precious = contents(victim);
    const auto symlinkPath = Appender::path("symlink.txt");
    std::filesystem::create_symlink(victim, symlinkPath);
    const auto hardLink = Appender::path("hardlink.txt");
    std::filesystem::create_hard_link(victim, hardLink);
    const auto fifo = Appender::path("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto directory = Appender::path("directory.txt");
    std::filesystem::create_directory(directory);

    for (const auto& path : {symlinkPath, hardLink, fifo, directory}) {
        EXPECT_FALSE(Appender::append(path, "injected")) << path;
        EXPECT_FALSE(std::filesystem::exists(Appender::olderGeneration(path))) << path;
    }
    EXPECT_TRUE(contents(victim) == precious);
}

TEST_F(DiagnosticsAppenderTest, RotatesWhenALineWouldPassTheLimit) {
    struct Row {
        const char* name;
        std::uintmax_t existing; // bytes in the file before the line
        std::size_t length;      // of the line, its line feed included
        std::string current;     // the file afterwards
        std::string older;       // its older generation afterwards
    };
    const Row rows[] = {
        {"a line that just fits stays", limit - 100, 100, bytes(limit), "none"},
        {"a line one byte over starts a new file", limit - 99, 100, bytes(100), bytes(limit - 99)},
        {"a file left past the limit rotates at its next line", 3 * limit, 100, bytes(100),
         bytes(3 * limit)},
        {"a new file keeps a line longer than the limit", 0, limit + 1, bytes(limit + 1), "none"},
    };
    for (const auto& row : rows) {
        TemporaryFolder rowFolder;
        const auto file = rowFolder.path() / "tessaline-product-scan.txt";
        if (row.existing > 0) {
            fill(file, row.existing);
        }
        const std::string line(row.length - 1, 'n');
        Appender::append(file, line);
        const std::string outcome = sizeOf(file) + " ending with the line: " +
                                    (contents(file).ends_with(line + "\n") ? "yes" : "no") +
                                    ", older " + sizeOf(Appender::olderGeneration(file));
        EXPECT_EQ(outcome, row.current + " ending with the line: yes, older " + row.older)
            << row.name;
    }
}

TEST_F(DiagnosticsAppenderTest, KeepsOneOlderGeneration) {
    const auto file = Appender::path("tessaline-launch.txt");
    fill(file, limit, 'a');
    Appender::append(file, "first rotation");
    fill(file, limit, 'b');
    Appender::append(file, "second rotation");

    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename());
    }
    const std::string older = contents(Appender::olderGeneration(file));
    EXPECT_EQ(names, (std::set<std::string>{"tessaline-launch.txt", "tessaline-launch.txt.1"}));
    EXPECT_TRUE(older.size() == limit && older.starts_with("bbb"))
        << "older generation: " << sizeOf(Appender::olderGeneration(file));
}

TEST_F(DiagnosticsAppenderTest, LeavesAlonePlantedOlderGenerations) {
    struct Row {
        const char* name;
        void (*plant)(const std::filesystem::path& victim, const std::filesystem::path& older);
    };
    const Row rows[] = {
        {"a link to another file",
         [](const auto& victim, const auto& older) {
             std::filesystem::create_symlink(victim, older);
         }},
        {"a link to a missing file",
         [](const auto& victim, const auto& older) {
             std::filesystem::remove(victim);
             std::filesystem::create_symlink(victim, older);
         }},
        {"a second name of another file",
         [](const auto& victim, const auto& older) {
             std::filesystem::create_hard_link(victim, older);
         }},
    };
    for (const auto& row : rows) {
        TemporaryFolder rowFolder;
        const auto file = rowFolder.path() / "tessaline-product-scan.txt";
        const auto older = Appender::olderGeneration(file);
        const auto victim = rowFolder.path() / "victim.txt";
        std::ofstream(victim) << "precious\n";
        row.plant(victim, older);
        const auto planted = identity(older);
        const bool victimExisted = std::filesystem::exists(victim);
        fill(file, limit);

        const bool written = Appender::append(file, "a line");
        const bool left = identity(older) == planted &&
                          std::filesystem::exists(victim) == victimExisted &&
                          (!victimExisted || contents(victim) == "precious\n");
        const std::string outcome = std::string(written ? "written" : "dropped") + ", " +
                                    sizeOf(file) + ", planted name " +
                                    (left ? "left alone" : "changed");
        EXPECT_EQ(outcome, "dropped, " + bytes(limit) + ", planted name left alone") << row.name;
    }
}

TEST_F(DiagnosticsAppenderTest, ConcurrentLinesArriveWholeAcrossARotation) {
    const auto file = Appender::path("tessaline-product-scan.txt");
    constexpr int writers = 8;
    // About one and a half limits of lines: one rotation, every line kept in one of the files.
    const std::string padding(300, 'x');
    const int linesPerWriter = static_cast<int>(limit * 3 / 2 / (padding.size() + 25) / writers);
    std::vector<std::thread> threads;
    std::latch start(writers); // the writers append at the same time
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&, writer] {
            start.arrive_and_wait();
            for (int index = 0; index < linesPerWriter; ++index) {
                Appender::append(file, "writer=" + std::to_string(writer) +
                                           " index=" + std::to_string(index) + " " + padding);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::istringstream lines(contents(Appender::olderGeneration(file)) + contents(file));
    std::multiset<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(line.starts_with("writer=") && line.ends_with(padding)) << line;
        seen.insert(line);
    }
    const std::set<std::string> distinct(seen.begin(), seen.end());
    EXPECT_NE(sizeOf(Appender::olderGeneration(file)), "none") << "rotated";
    EXPECT_EQ(seen.size(), std::size_t(writers * linesPerWriter)) << "lines kept";
    EXPECT_EQ(distinct.size(), seen.size()) << "lines kept once";
}

// Lines of this process's threads take turns before they take the file's lock, so they never
// meet there: on a virtual clock a lock's wait costs no time, and a thread that met another's
// lock would give up and drop its line.
TEST_F(DiagnosticsAppenderTest, ThreadsTakeTurnsBeforeTheFileLock) {
    const auto file = Appender::path("tessaline-product-scan.txt");
    constexpr int writers = 8;
    constexpr int linesPerWriter = 200;
    platform::sim::VirtualClock clock;
    std::vector<std::thread> threads;
    std::latch start(writers);
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int index = 0; index < linesPerWriter; ++index) {
                Appender::append(file, "a line", clock);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::string text = contents(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), writers * linesPerWriter);
}

// A lock that another holder keeps (a copy stopped halfway through a line, the user's `flock`;
// a lock taken through another open file stands for it) costs a line 50 ms: the line is dropped
// and the call returns. A writer that waited for the holder would get in once the holder lets
// go, and the line would be there. The wait goes by a virtual clock, so it is measured exactly.
TEST_F(DiagnosticsAppenderTest, ALockHeldElsewhereDropsTheLineAfter50Milliseconds) {
    const auto file = Appender::path("tessaline-product-scan.txt");
    Appender::append(file, "before");
    const platform::FileDescriptor holder(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    platform::sim::VirtualClock clock;
    const auto start = clock.now();
    auto appending =
        std::async(std::launch::async, [&] { return Appender::append(file, "held", clock); });
    appending.wait_for(std::chrono::seconds(10));
    ::flock(holder.get(), LOCK_UN);
    EXPECT_FALSE(appending.get());
    EXPECT_EQ(contents(file), "before\n");
    const std::chrono::duration<double, std::milli> waited = clock.now() - start;
    EXPECT_EQ(waited.count(), 50.0) << "milliseconds waited";
}

// Copies of the program (two copies, the poller and the launch log) that append to one file at
// once wait their turns at its lock, and every line is kept.
TEST_F(DiagnosticsAppenderTest, ProcessesAppendingAtOnceKeepEveryLine) {
    const auto file = Appender::path("tessaline-product-scan.txt");
    constexpr int processes = 6;
    constexpr int linesPerProcess = 500;
    int gate[2]; // the children start together when it closes
    ASSERT_EQ(::pipe(gate), 0);
    const std::vector<std::function<bool()>> bodies(processes, [&] {
        ::alarm(60); // a child that hangs ends itself
        ::close(gate[1]);
        char byte = 0;
        const bool gateOpened = ::read(gate[0], &byte, 1) == 0;
        for (int index = 0; index < linesPerProcess; ++index) {
            Appender::append(file, "a line");
        }
        return gateOpened;
    });
    auto children = startChildProcesses(bodies);
    ::close(gate[1]);
    ::close(gate[0]);
    EXPECT_TRUE(waitForChildProcesses(children));
    const std::string text = contents(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), processes * linesPerProcess);
}

// A line that would take the file past the process's file-size limit (`ulimit -f`) is dropped
// whole rather than cut where the limit falls; rotation comes first, so a full file still
// makes room.
TEST_F(DiagnosticsAppenderTest, ALineThatWouldPassTheFileSizeLimitIsDroppedWhole) {
    const struct {
        const char* name;
        std::uintmax_t existing; // bytes in the file before the line
        rlim_t sizeLimit;
        std::size_t length; // of the line, its line feed included
        std::string outcome;
    } rows[] = {
        {"a line that ends at the limit", 100, 150, 50, "written, 150 bytes"},
        {"a line one byte past it", 100, 150, 51, "dropped, 100 bytes"},
        {"a line past it in a full file", limit, limit + 10, 100, "written, 100 bytes"},
    };
    for (const auto& row : rows) {
        TemporaryFolder rowFolder;
        const auto file = rowFolder.path() / "tessaline-product-scan.txt";
        fill(file, row.existing);
        const std::string outcome = runWithFileSizeLimit(row.sizeLimit, [&] {
            return Appender::append(file, std::string(row.length - 1, 'n')) ? "written" : "dropped";
        });
        EXPECT_EQ(outcome + ", " + sizeOf(file), row.outcome) << row.name;
    }
}

TEST(DiagnosticsTimestamp, IsoUtcWholeSeconds) {
    const platform::WallTime time =
        std::chrono::system_clock::from_time_t(1738314300) + std::chrono::milliseconds(999);
    EXPECT_EQ(platform::isoTimestamp(time), "2025-01-31T09:05:00Z");
}

} // namespace
