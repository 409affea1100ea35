#include "platform/linux/NotificationSockets.h"

#include "platform/RetryUntil.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string>

namespace platform::native::NotificationSockets {

namespace {
constexpr std::string_view prefix = "notify-";
constexpr std::string_view suffix = ".sock";
// How long one message waits in all for room in readers' queues. The kernel queues only a few
// datagrams per socket (net.unix.max_dgram_qlen, 10 by default), fewer than a burst of copies
// started at once sends; a reader that is alive drains its queue on a thread of its own well
// within this, and however many hang, the sender (a copy that gives way) waits no longer.
constexpr std::chrono::milliseconds fullQueueWait{500};

bool addressOf(const std::filesystem::path& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// A socket of this user that no longer has a reader.
void removeStale(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
        status.st_uid == ::geteuid()) {
        ::unlink(path.c_str());
    }
}

// A socket of this user's at the path, to be sent to at `address`.
bool isUsersSocket(const std::filesystem::path& path, sockaddr_un& address) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::geteuid() && addressOf(path, address);
}

// No process is bound to a datagram socket whose connection is refused.
bool isUnread(const sockaddr_un& address) {
    const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    const bool refused =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno == ECONNREFUSED;
    ::close(probe);
    return refused;
}
} // namespace

void removeUnread(const std::filesystem::path& folder) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::filesystem::path path = folder / entry->d_name;
        sockaddr_un address{};
        if (ownerOf(entry->d_name) && isUsersSocket(path, address) && isUnread(address)) {
            removeStale(path);
        }
    }
    ::closedir(directory);
}

std::filesystem::path socketPath(const std::filesystem::path& folder, pid_t pid) {
    return folder / (std::string(prefix) + std::to_string(pid) + std::string(suffix));
}

std::optional<pid_t> ownerOf(std::string_view fileName) {
    if (fileName.size() <= prefix.size() + suffix.size() || !fileName.starts_with(prefix) ||
        !fileName.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view digits =
        fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

int sendToAll(const std::filesystem::path& folder, std::string_view message, const Logger& logger,
              Clock& clock) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        logger.error("cannot list the notification sockets in " + folder.string() + ": " +
                     std::strerror(errno));
        return 0;
    }
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const MonotonicTime deadline = clock.now() + fullQueueWait;
    int delivered = 0;
    while (const dirent* entry = sender >= 0 ? ::readdir(directory) : nullptr) {
        if (!ownerOf(entry->d_name)) {
            continue;
        }
        const std::filesystem::path path = folder / entry->d_name;
        sockaddr_un address{};
        if (!isUsersSocket(path, address)) {
            continue;
        }
        const auto* to = reinterpret_cast<const sockaddr*>(&address);
        int error = 0;
        retryUntil(clock, deadline, [&] {
            do {
                const ssize_t sent = ::sendto(sender, message.data(), message.size(),
                                              MSG_NOSIGNAL | MSG_DONTWAIT, to, sizeof address);
                error = sent < 0 ? errno : 0;
            } while (error == EINTR);
            return error == EAGAIN; // full: tried again while the send's wait lasts
        });
        if (error == 0) {
            ++delivered;
        } else if (error == ECONNREFUSED || error == ENOENT) {
            removeStale(path);
        } else {
            logger.error("a distributed notification did not reach " + path.string() + ": " +
                         std::strerror(error));
        }
    }
    if (sender >= 0) {
        ::close(sender);
    }
    ::closedir(directory);
    return delivered;
}

} // namespace platform::native::NotificationSockets
