#include "platform/FileUserDefaults.h"

#include "tests/defaults/FileDefaultsTesting.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Changes that cannot be written at once: what makes them wait, what reads give meanwhile,
// what is said, and what is saved at last.
namespace {

using namespace platform;
using namespace FileDefaultsTesting;

// A change refused at its write for a reason that may pass (here a full file system, for which
// a file-size limit stands in, root included) waits as one waiting for the lock does: reads give
// every refused change, one line tells of each, not of each try, and the next write that can be
// made, or the end, saves them all. An end that still cannot write names the keys it loses.
// Through a settings link its target is what is written, and the link stays.
TEST_F(FileUserDefaultsTest, AChangeRefusedAtItsWriteWaitsForTheNextWriteThatCanBeMade) {
    const std::filesystem::path target = temporary.path() / "dotfiles" / "settings.json";
    enum class End { thirdChange, end, refusedAtEnd };
    const struct {
        const char* name;
        bool linked;
        End end;
    } rows[] = {
        {"file, saved with a third change", false, End::thirdChange},
        {"file, saved at the end", false, End::end},
        {"file, still refused at the end", false, End::refusedAtEnd},
        {"link, saved with a third change", true, End::thirdChange},
        {"link, saved at the end", true, End::end},
        {"link, still refused at the end", true, End::refusedAtEnd},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::remove_all(target.parent_path());
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::create_directories(target.parent_path());
        const std::filesystem::path written = row.linked ? target : file;
        writeFile(written, R"({"kept": 0})");
        if (row.linked) {
            std::filesystem::create_symlink(target, file);
        }
        RecordedLines log;
        FileUserDefaults store(file, log.sink());
        std::optional<FileSizeLimit> full;
        full.emplace();
        store.set("k1", std::int64_t{1});
        store.set("k2", std::int64_t{2});
        const std::vector<std::int64_t> readBack{
            store.integerForKey("kept"), store.integerForKey("k1"), store.integerForKey("k2")};
        if (row.end != End::refusedAtEnd) {
            full.reset();
        }
        if (row.end == End::thirdChange) {
            store.set("k3", std::int64_t{3});
        } else {
            store.synchronize();
        }
        full.reset();

        EXPECT_EQ(readBack, (std::vector<std::int64_t>{0, 1, 2}));
        const std::string shown =
            row.linked ? target.string() + " (linked from " + file.string() + ")" : file.string();
        const std::string why = std::strerror(EFBIG);
        const std::string kept =
            "Tessaline: settings change kept in memory until " + shown + " can be written: " + why;
        const std::string last =
            row.end == End::refusedAtEnd
                ? "Tessaline: settings not saved: cannot write " + shown + ": " + why +
                      "; lost: k1, k2"
                : "Tessaline: settings changes kept in memory are saved in " + file.string();
        EXPECT_EQ(log.all(), (std::vector<std::string>{kept, kept, last}));
        nlohmann::json saved = {{"kept", 0}};
        if (row.end != End::refusedAtEnd) {
            saved.update({{"k1", 1}, {"k2", 2}});
        }
        if (row.end == End::thirdChange) {
            saved["k3"] = 3;
        }
        EXPECT_EQ(nlohmann::json::parse(TemporaryFolder::read(written), nullptr, false), saved);
        EXPECT_EQ(std::filesystem::is_symlink(file), row.linked);
    }
}

// A write cut short by the file-size limit (`ulimit -f`: the temporary file takes what fits and
// the next write fails with EFBIG) is a failed write: the settings file stays as it was, the
// temporary file goes, the change waits in memory with its line, and an end that still cannot
// write names it as lost.
TEST_F(FileUserDefaultsTest, AWriteCutShortByTheFileSizeLimitReplacesNothing) {
    std::filesystem::create_directories(file.parent_path());
    const std::string before = R"({"kept": 0})";
    writeFile(file, before);
    const std::string value(64, 'v');
    const std::string told = runWithFileSizeLimit(before.size() + 8, [&] {
        RecordedLines log;
        FileUserDefaults store(file, log.sink());
        store.set("added", value);
        std::string told = store.stringForKey("added") == value ? "read back\n" : "lost\n";
        store.synchronize();
        for (const auto& line : log.all()) {
            told += line + "\n";
        }
        return told;
    });

    const std::string why = std::strerror(EFBIG);
    EXPECT_EQ(told, "read back\n"
                    "Tessaline: settings change kept in memory until " +
                        file.string() + " can be written: " + why +
                        "\n"
                        "Tessaline: settings not saved: cannot write " +
                        file.string() + ": " + why + "; lost: added\n");
    EXPECT_EQ(TemporaryFolder::read(file), before);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        names.insert(entry.path().filename());
    }
    EXPECT_EQ(names, (std::set<std::string>{"defaults.json", "defaults.json.lock",
                                            "defaults.json.lock.queue"}));
}

// Without the right to write in the folder (a mistaken chmod; root writes all the same) changes
// wait the same way, also while the lock files cannot be made there.
TEST_F(FileUserDefaultsTest, InAFolderThatCannotBeWrittenChangesWaitForTheRightToWrite) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes whatever a folder's mode says";
    }
    const std::filesystem::path target = temporary.path() / "dotfiles" / "settings.json";
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "link into a folder that cannot be written" : "file, no lock yet");
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::remove_all(target.parent_path());
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::create_directories(target.parent_path());
        if (linked) {
            writeFile(target, R"({"kept": 0})");
            std::filesystem::create_symlink(target, file);
        }
        const std::filesystem::path folder = (linked ? target : file).parent_path();
        RecordedLines log;
        FileUserDefaults store(file, log.sink());
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
        store.set("k1", std::int64_t{1});
        store.set("k2", std::int64_t{2});
        EXPECT_EQ(store.integerForKey("k1"), 1);
        EXPECT_EQ(store.integerForKey("k2"), 2);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        store.set("k3", std::int64_t{3});

        const FileUserDefaults reader(file);
        EXPECT_EQ(reader.integerForKey("k1"), 1);
        EXPECT_EQ(reader.integerForKey("k2"), 2);
        EXPECT_EQ(reader.integerForKey("k3"), 3);
        EXPECT_EQ(std::filesystem::is_symlink(file), linked);
        const auto lines = log.all();
        ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
        for (const auto& line : {lines[0], lines[1]}) {
            EXPECT_TRUE(mentions(line, "kept in memory until ") &&
                        mentions(line, std::strerror(EACCES)))
                << line;
        }
        EXPECT_TRUE(mentions(lines[2], "are saved")) << lines[2];
    }
}

// A lock file that cannot be made for now (here a file stands where the settings folder
// belongs, until it is moved away) keeps the change waiting too, and the next change that takes
// the lock saves both. What is planted at the lock's path itself stays so, and drops the change
// instead (WriteThatCannotLockIsDroppedAndReported).
TEST_F(FileUserDefaultsTest, ALockThatCannotBeMadeForNowKeepsTheChange) {
    const std::filesystem::path folder = file.parent_path();
    writeFile(folder, "not a folder");
    RecordedLines log;
    FileUserDefaults store(file, log.sink());
    store.set("k1", std::int64_t{1});
    EXPECT_EQ(store.integerForKey("k1"), 1);
    std::filesystem::remove(folder);
    store.set("k2", std::int64_t{2});

    const FileUserDefaults reader(file);
    EXPECT_EQ(reader.integerForKey("k1"), 1);
    EXPECT_EQ(reader.integerForKey("k2"), 2);
    EXPECT_EQ(log.all(),
              (std::vector<std::string>{
                  "Tessaline: settings change kept in memory until " + file.string() +
                      ".lock.queue can be locked: " + std::strerror(ENOTDIR),
                  "Tessaline: settings changes kept in memory are saved in " + file.string()}));
}

bool isText(const std::optional<DefaultsValue>& stored) {
    return stored && std::holds_alternative<std::string>(*stored);
}

std::optional<DefaultsValue> withMore(const std::optional<DefaultsValue>& stored) {
    return std::get<std::string>(*stored) + ",more";
}

// What keeps a change of this process waiting: the lock that another process holds, or a write
// that fails (a file-size limit stands in for a full disk).
struct Hold {
    const char* name;
    std::function<void()> start;
    std::function<void()> stop;
};

std::vector<Hold> holds(const std::filesystem::path& file, int& other,
                        std::optional<FileSizeLimit>& full) {
    return {
        {"a lock held elsewhere",
         [&file, &other] {
             other = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             ::flock(other, LOCK_EX);
         },
         [&other] { ::close(other); }},
        {"a write refused", [&full] { full.emplace(); }, [&full] { full.reset(); }},
    };
}

// A conditional change made while others of its key wait is asked of what they make of the
// value, not of the value last read: here a waiting set makes a number a text, and the change
// for texts applies.
TEST_F(FileUserDefaultsTest, AConditionalChangeIsAskedOfWhatTheWaitingChangesMakeOfTheValue) {
    std::filesystem::create_directories(file.parent_path());
    int other = -1;
    std::optional<FileSizeLimit> full;
    for (const auto& hold : holds(file, other, full)) {
        writeFile(file, R"({"key": 7})");
        FileUserDefaults store(
            file, [](std::string_view) {}, std::chrono::milliseconds(10));
        ASSERT_EQ(store.integerForKey("key"), 7) << hold.name;
        hold.start();
        store.set("key", std::string("text"));
        const auto answer = store.updateIf("key", isText, withMore);
        const auto readBack = store.stringForKey("key");
        hold.stop();
        store.synchronize();

        EXPECT_EQ(answer, DefaultsValue(std::string("text"))) << hold.name;
        EXPECT_EQ(readBack, "text,more") << hold.name;
        EXPECT_EQ(FileUserDefaults(file).stringForKey("key"), "text,more") << hold.name;
    }
}

// A waiting conditional change that meets a value it does not accept when it is written (another
// process stored a number meanwhile) is dropped with one line, also when that write fails and
// is made again later; the changes of its key made after it are still applied.
TEST_F(FileUserDefaultsTest, AWaitingChangeRefusedAtTheWriteKeepsTheLaterChangesOfItsKey) {
    const auto counted = [](const std::optional<DefaultsValue>& stored) {
        const auto* count = stored ? std::get_if<std::int64_t>(&*stored) : nullptr;
        return std::optional<DefaultsValue>(std::int64_t{count ? *count + 1 : 1});
    };
    for (const bool writeRefusedFirst : {false, true}) {
        SCOPED_TRACE(writeRefusedFirst ? "its first write refused" : "written at once");
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        writeFile(file, R"({"key": "text"})");
        const int other =
            ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        RecordedLines log;
        FileUserDefaults store(file, log.sink(), std::chrono::milliseconds(10));
        store.updateIf("key", isText, withMore);
        store.update("key", counted);
        // The holder of the lock stores a number, as another process's store does.
        const std::filesystem::path replacement = file.string() + ".other";
        writeFile(replacement, R"({"key": 5})");
        std::filesystem::rename(replacement, file);
        std::optional<FileSizeLimit> full;
        if (writeRefusedFirst) {
            full.emplace();
        }
        ::close(other);
        if (writeRefusedFirst) {
            // The line on the refused change comes from the write, which holds the store's
            // lock until it failed: a read after the line waits for that.
            eventually([&] { return log.all().size() >= 2; });
            store.objectForKey("key");
            full.reset();
        }
        store.synchronize();

        EXPECT_EQ(FileUserDefaults(file).integerForKey("key"), 6);
        const auto lines = log.all();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return mentions(line, "not one the change can be applied to");
                                }),
                  1)
            << testing::PrintToString(lines);
        EXPECT_TRUE(mentions(lines.back(), "are saved")) << lines.back();
    }
}

// The keys that wait are told each time they change, and only then: as changes start waiting,
// as they are saved, and as the end gives them up.
TEST_F(FileUserDefaultsTest, TheWaitingKeysAreToldEachTimeTheyChange) {
    std::filesystem::create_directories(file.parent_path());
    const int other = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::mutex mutex;
    std::vector<std::string> told;
    const auto toldNow = [&] {
        const std::lock_guard guard(mutex);
        return told;
    };
    FileUserDefaults store(
        file, [](std::string_view) {}, std::chrono::milliseconds(10));
    std::optional<FileSizeLimit> full;
    store.set("a", std::int64_t{1});
    const struct {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> told;
    } steps[] = {
        {"observed while a waits",
         [&] {
             store.observeWaitingKeys([&](std::string_view keys) {
                 const std::lock_guard guard(mutex);
                 told.emplace_back(keys);
             });
         },
         {"a"}},
        {"a changed again", [&] { store.set("a", std::int64_t{2}); }, {"a"}},
        {"b joins", [&] { store.set("b", std::int64_t{2}); }, {"a", "a, b"}},
        {"the lock frees",
         [&] {
             ::close(other);
             eventually([&] { return toldNow().size() == 3; });
         },
         {"a", "a, b", ""}},
        {"a write refused",
         [&] {
             full.emplace();
             store.set("c", std::int64_t{3});
         },
         {"a", "a, b", "", "c"}},
        {"read meanwhile", [&] { store.objectForKey("c"); }, {"a", "a, b", "", "c"}},
        {"the end cannot save it",
         [&] {
             store.synchronize();
             full.reset();
         },
         {"a", "a, b", "", "c", ""}},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(toldNow(), step.told) << step.name;
    }
}

} // namespace
