/*
 * Binds this process's datagram socket when the first observer is added and reads it on a thread
 * of its own, handing each accepted message to the shared observer list; a post encodes the
 * notification and sends it to every socket in the folder. startListening sets socket_, wake_,
 * socketPath_ and reader_ under mutex_ before the thread starts, and the destructor stops that
 * thread through the eventfd before it closes either descriptor. readMessages checks each
 * datagram's sender credentials and its size before the observers see it, and reports the ones it
 * drops to them.
 */
#include "platform/linux/SocketDistributedNotificationCenter.h"

#include "platform/DistributedNotificationCodec.h"
#include "platform/linux/NotificationSockets.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform::native {

SocketDistributedNotificationCenter::SocketDistributedNotificationCenter(
    std::optional<std::filesystem::path> folder, RunLoop& mainLoop, LogSink& log)
    : folder_(std::move(folder)), clock_(mainLoop.clock()),
      logger_(log, mainLoop.clock(), "app.tessaline.Tessaline", "Notifications"),
      observers_(std::make_shared<DistributedNotificationObservers>(mainLoop, log)) {}

SocketDistributedNotificationCenter::~SocketDistributedNotificationCenter() {
    std::lock_guard lock(mutex_);
    if (reader_.joinable()) {
        // Writing to the eventfd makes the reader's poll return with the wake descriptor readable,
        // so the thread returns and can be joined. The socket is closed only after that, so the
        // reader never polls a descriptor that has already been closed.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
        reader_.join();
    }
    if (socket_ >= 0) {
        ::close(socket_);
        ::unlink(socketPath_.c_str());
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

ObserverToken SocketDistributedNotificationCenter::addObserver(std::string name,
                                                               std::optional<std::string> object,
                                                               Handler handler) {
    // Listening starts with the first observer. If the bind fails, the result is token 0 and
    // nothing is registered, so the handler is never called.
    if (!startListening()) {
        return 0;
    }
    return observers_->add(std::move(name), std::move(object), std::move(handler));
}

void SocketDistributedNotificationCenter::removeObserver(ObserverToken observer) {
    observers_->remove(observer);
}

bool SocketDistributedNotificationCenter::postNotification(
    const DistributedNotification& notification, bool) {
    if (!folder_) {
        return false;
    }
    // The encoder stamps this process's id as the sender. It yields nothing when the user info is
    // not plain or the message is over the limit, as the log line below states.
    const std::optional<std::string> message =
        DistributedNotificationCodec::encode(notification, ::getpid());
    if (!message) {
        logger_.error("did not post " + notification.name +
                      ": its user info is not plain or the message exceeds 4096 bytes");
        return false;
    }
    // The folder's sockets include this process's own, so once it is listening its observers also
    // receive the notifications it posts.
    NotificationSockets::sendToAll(*folder_, *message, logger_, clock_);
    return true;
}

// A joinable reader means startListening succeeded. A reader that ended on its own, for example
// after a socket error, stays joinable until the destructor joins it, so this stays true until
// then.
bool SocketDistributedNotificationCenter::isListening() const {
    std::lock_guard lock(mutex_);
    return reader_.joinable();
}

// Only the file is unlinked: the descriptor stays bound and read. The destructor's later unlink of
// the same path then finds no file.
void SocketDistributedNotificationCenter::withdraw() {
    const std::lock_guard lock(mutex_);
    if (socket_ >= 0) {
        ::unlink(socketPath_.c_str());
    }
}

bool SocketDistributedNotificationCenter::startListening() {
    std::lock_guard lock(mutex_);
    // Under mutex_, a second or concurrent call returns true at once, so only one socket and one
    // reader are ever made.
    if (reader_.joinable()) {
        return true;
    }
    if (!folder_) {
        return false;
    }
    const std::filesystem::path path = NotificationSockets::socketPath(*folder_, ::getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, hence the >= test: a path exactly
    // sizeof(sun_path) characters long is refused.
    if (path.string().size() >= sizeof address.sun_path) {
        logger_.error("the notification socket path is too long: " + path.string());
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.string().size() + 1);
    // A socket left under this process's id by an earlier process of the same id is stale.
    struct stat status {};
    // Only a socket owned by this user is removed. A file of another kind, or another user's
    // socket, stays in place and makes the bind below fail.
    if (::lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
        status.st_uid == ::geteuid()) {
        ::unlink(path.c_str());
    }
    // SO_PASSCRED makes the kernel attach the sender's credentials to each received datagram,
    // which readMessages needs in order to check the sender's user. SOCK_NONBLOCK lets the inner
    // read loop stop once the queue is empty.
    const int descriptor = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int enable = 1;
    if (descriptor < 0 ||
        ::setsockopt(descriptor, SOL_SOCKET, SO_PASSCRED, &enable, sizeof enable) != 0 ||
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        logger_.error("cannot listen for distributed notifications at " + path.string() + ": " +
                      std::strerror(errno));
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return false;
    }
    // The eventfd is how the destructor wakes the reader out of a poll with no timeout. If it
    // cannot be made, the socket just bound is closed and its file unlinked, so a later attempt
    // can bind the path again.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        ::close(descriptor);
        ::unlink(path.c_str());
        return false;
    }
    socket_ = descriptor;
    socketPath_ = path;
    NotificationSockets::removeUnread(*folder_);
    // The thread uses this object's members. The destructor joins it before it closes the
    // descriptors the thread reads.
    reader_ = std::thread([this] { readMessages(); });
    return true;
}

void SocketDistributedNotificationCenter::readMessages() {
    // One byte more than the largest message tells an oversized one apart.
    std::array<char, DistributedNotificationCodec::maximumMessageSize + 1> buffer{};
    // Slot 0 is the socket and slot 1 the wake eventfd; a timeout of -1 makes poll wait
    // indefinitely.
    std::array<pollfd, 2> waits{{{socket_, POLLIN, 0}, {wake_, POLLIN, 0}}};
    for (;;) {
        // An interrupted poll is not treated as an error: the nonblocking read below finds nothing
        // or drains what is queued, and the loop polls again.
        if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        // A wake takes priority over queued messages: once the destructor has written, the reader
        // returns without draining the socket.
        if ((waits[1].revents & POLLIN) != 0) {
            return;
        }
        if ((waits[0].revents & (POLLERR | POLLNVAL)) != 0) {
            logger_.error("stopped reading distributed notifications: the socket failed");
            return;
        }
        for (;;) {
            iovec part{buffer.data(), buffer.size()};
            alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(ucred))> control{};
            msghdr header{};
            header.msg_iov = &part;
            header.msg_iovlen = 1;
            header.msg_control = control.data();
            header.msg_controllen = control.size();
            // MSG_DONTWAIT makes recvmsg fail once the queue is empty, which ends this batch and
            // goes back to poll. MSG_TRUNC makes the result the datagram's full length even when
            // it exceeds the buffer.
            const ssize_t received = ::recvmsg(socket_, &header, MSG_DONTWAIT | MSG_TRUNC);
            if (received < 0) {
                break;
            }
            std::optional<ucred> sender;
            // If more than one credentials message is present, the last one wins.
            for (cmsghdr* item = CMSG_FIRSTHDR(&header); item != nullptr;
                 item = CMSG_NXTHDR(&header, item)) {
                if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_CREDENTIALS) {
                    ucred credentials{};
                    std::memcpy(&credentials, CMSG_DATA(item), sizeof credentials);
                    sender = credentials;
                }
            }
            // A datagram that carries no credentials is treated as coming from another user. Only
            // datagrams whose kernel-reported uid equals this process's effective uid reach the
            // observers.
            if (!sender || sender->uid != ::geteuid()) {
                observers_->reportDropped("dropped a distributed notification from another user");
                continue;
            }
            const std::string origin = "process " + std::to_string(sender->pid);
            // The buffer is one byte larger than the limit, so with the 4096 limit a 4097-byte
            // datagram fits without the MSG_TRUNC flag but fails the size test. A 5000-byte
            // datagram sets MSG_TRUNC, and either test drops it.
            if ((header.msg_flags & MSG_TRUNC) != 0 ||
                static_cast<std::size_t>(received) >
                    DistributedNotificationCodec::maximumMessageSize) {
                observers_->reportDropped("dropped a distributed notification from " + origin +
                                          ": message larger than 4096 bytes");
                continue;
            }
            // Only the bytes actually received are passed on, tagged with the sender's pid as
            // their origin.
            observers_->receive(std::string_view(buffer.data(), static_cast<std::size_t>(received)),
                                origin);
        }
    }
}

} // namespace platform::native
