#pragma once

#include "platform/FileUserDefaults.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// What the tests of the settings file share: a store's lines, a wait for a condition, and a
// file-size limit that makes writes fail as a full disk does.
namespace FileDefaultsTesting {

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Makes every write of this process to a regular file fail with EFBIG for as long as it lives,
// root's too, as a full disk makes writes fail: a file-size limit with its signal ignored.
class FileSizeLimit {
public:
    FileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit tiny{4, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        previous = ::signal(SIGXFSZ, SIG_IGN);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    sighandler_t previous = SIG_DFL;
};

// The lines a store reports, from whichever thread it reports them.
class RecordedLines {
public:
    platform::FileUserDefaults::FailureLog sink() {
        return [this](std::string_view line) {
            const std::lock_guard guard(mutex);
            lines.emplace_back(line);
        };
    }
    std::vector<std::string> all() const {
        const std::lock_guard guard(mutex);
        return lines;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// Looks again every millisecond until the condition holds; a condition that never holds ends
// in the test's timeout.
inline void eventually(const std::function<bool()>& condition) {
    while (!condition()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline bool mentions(const std::string& line, std::string_view word) {
    return line.find(word) != std::string::npos;
}

// A settings file in a folder of its own, which is not made yet.
class FileUserDefaultsTest : public testing::Test {
protected:
    std::vector<std::filesystem::path> keptAside() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with("defaults.json.corrupt-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    TemporaryFolder temporary;
    const std::filesystem::path file = temporary.path() / "config" / "defaults.json";
};

} // namespace FileDefaultsTesting
