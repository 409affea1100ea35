#include "Parlowen/Settings/DiagnosticsAppender.h"

#include "platform/FileDescriptor.h"
#include "platform/FileLock.h"
#include "platform/SystemClock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

namespace Parlowen::DiagnosticsAppender {

namespace {

// Another writer rotated the file between our open and our lock at most this often in a row
// (each time after a whole file of lines), and our own rotation needs one more open.
constexpr int openAttempts = 4;
// How long a line waits in all for the file's lock while another process holds it.
constexpr std::chrono::milliseconds heldLockWait{50};

bool isOwnPlainFile(const struct stat& status) {
    static const uid_t user = ::geteuid();
    return S_ISREG(status.st_mode) && status.st_uid == user && status.st_nlink == 1;
}

bool isOwnPlainFile(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && isOwnPlainFile(status);
}

bool sameFile(const struct stat& first, const struct stat& second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Lines of this process's threads take turns here, so that the lock's short wait below only
// ever meets other processes' writers (each holds it for one write or one rename).
std::mutex turns;

// Most lines find the file free and take it at once. A file that another process holds is
// waited for a few milliseconds only when it is this user's own: a holder that keeps it longer
// is stopped (a copy suspended halfway through a line) or no writer of ours (the user's
// `flock`), and the line is dropped rather than hold up a scan or the program's end.
bool lockExclusively(int descriptor, platform::MonotonicTime deadline, platform::Clock& clock) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    if (errno != EWOULDBLOCK || !isOwnPlainFile(descriptor)) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
    return platform::lockWithin(descriptor, left, clock) == 0;
}

// A write past the file-size limit (`ulimit -f`) writes the start of the line and fails, so a
// line that would end past it is not written at all.
bool exceedsFileSizeLimit(std::uintmax_t end) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           end > limit.rlim_cur;
}

// Moves the full file to its older generation. What sits there is replaced only when it is
// missing or this user's own single-link regular file; anything else (a link, a folder, a second
// name of another file, someone else's file) is refused. rename follows no link at either name,
// so a link planted there after the check is replaced, never written through.
bool rotate(const std::filesystem::path& file) {
    const auto older = olderGeneration(file);
    struct stat status {};
    const bool replaceable =
        ::lstat(older.c_str(), &status) == 0 ? isOwnPlainFile(status) : errno == ENOENT;
    return replaceable && ::rename(file.c_str(), older.c_str()) == 0;
}

} // namespace

std::filesystem::path directory() {
    const char* configured = std::getenv(directoryVariable);
    return configured && configured[0] != '\0' ? configured : "/tmp";
}

std::filesystem::path path(std::string_view fileName) {
    return directory() / fileName;
}

std::filesystem::path olderGeneration(const std::filesystem::path& file) {
    std::filesystem::path older = file;
    older += ".1";
    return older;
}

bool append(const std::filesystem::path& file, std::string_view line) {
    platform::SystemClock clock;
    return append(file, line, clock);
}

bool append(const std::filesystem::path& file, std::string_view line, platform::Clock& clock) {
    std::string text(line);
    if (text.empty() || text.back() != '\n') {
        text.push_back('\n');
    }
    const std::lock_guard turn(turns);
    const auto lockDeadline = clock.now() + heldLockWait;
    for (int attempt = 0; attempt < openAttempts; ++attempt) {
        // O_NONBLOCK: a FIFO planted at the path must not block the caller until fstat rejects it.
        const platform::FileDescriptor descriptor(
            ::open(file.c_str(),
                   O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
        if (descriptor.get() < 0 || !lockExclusively(descriptor.get(), lockDeadline, clock)) {
            return false;
        }
        // Writers of other processes (two copies, the poller and the launch log) take the same
        // lock, so the file's size is settled and only the holder renames the file at the name.
        struct stat opened {};
        struct stat named {};
        if (::fstat(descriptor.get(), &opened) != 0 || !isOwnPlainFile(opened)) {
            return false;
        }
        if (::lstat(file.c_str(), &named) != 0 || !sameFile(opened, named)) {
            continue; // another writer rotated it after our open: the line goes to the new file
        }
        const auto size = static_cast<std::uintmax_t>(opened.st_size);
        // An empty file takes even a line longer than the limit, so that the line is kept.
        if (size == 0 || size + text.size() <= fileSizeLimit) {
            if (exceedsFileSizeLimit(size + text.size())) {
                return false; // dropped whole
            }
            // One write call, so that lines of concurrent writers never interleave.
            const ssize_t count = ::write(descriptor.get(), text.data(), text.size());
            return count == static_cast<ssize_t>(text.size());
        }
        if (!rotate(file)) {
            return false; // the line is dropped rather than let the file grow
        }
    }
    return false;
}

bool replace(const std::filesystem::path& file, std::string_view contents) {
    static constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = "." + file.filename().string() + ".";
        for (int index = 0; index < 12; ++index) {
            name += alphabet[random() % alphabet.size()];
        }
        const std::filesystem::path temporary = file.parent_path() / name;
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        const ssize_t count = ::write(descriptor, contents.data(), contents.size());
        const bool written = count == static_cast<ssize_t>(contents.size());
        const bool closed = ::close(descriptor) == 0;
        if (written && closed && ::rename(temporary.c_str(), file.c_str()) == 0) {
            return true;
        }
        ::unlink(temporary.c_str());
        return false;
    }
    return false;
}

} // namespace Parlowen::DiagnosticsAppender
