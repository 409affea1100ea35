/*
 * Tests for the Unix-datagram distributed notification center and the code around it. Each process
 * binds a socket in a shared folder at a path derived from its pid, and posting sends to every
 * socket found in that folder. SocketRig wires one center to a real run loop and records what its
 * observer receives. The tests fork posting children, write raw or hostile datagrams, plant stale
 * sockets, full sockets and symlinks in the folder, and check the log sink for the lines written
 * about dropped messages. The rate-limit and full-socket tests run on a virtual clock, so their
 * waits can be measured exactly.
 */
#include "platform/linux/SocketDistributedNotificationCenter.h"
#include "platform/DistributedNotificationCodec.h"
#include "platform/DistributedNotificationObservers.h"
#include "platform/FileDescriptor.h"
#include "platform/RealTimeRunLoop.h"
#include "platform/RecordingLogSink.h"
#include "platform/SystemClock.h"
#include "platform/linux/NotificationSockets.h"
#include "platform/sim/VirtualRunLoop.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using namespace std::chrono_literals;

constexpr const char* requestName = "app.tessaline.Tessaline.activation-request";

struct SocketRig {
    // The member initialiser uses folder, loop and log, which works only because those members are
    // declared before center. received is already constructed when the constructor body registers
    // the observer.
    SocketRig() : center(folder.path(), loop, log) {
        center.addObserver(requestName, "app.tessaline.Tessaline",
                           [this](const DistributedNotification& notification) {
                               received.push_back(notification);
                           });
    }

    // Runs the loop until `count` notifications arrived or five seconds passed.
    bool waitFor(std::size_t count) {
        // 500 turns of 10 ms each give the five-second limit.
        for (int turn = 0; turn < 500 && received.size() < count; ++turn) {
            loop.runFor(10ms);
        }
        return received.size() >= count;
    }

    // Sends raw bytes to this process's socket, as a misbehaving process might.
    void sendRaw(const std::string& bytes) {
        // This unbound datagram socket reaches the rig's own socket by the path for getpid().
        // strncpy copies at most sun_path - 1 bytes into the zeroed address, so the path always
        // stays terminated.
        const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path =
            native::NotificationSockets::socketPath(folder.path(), ::getpid()).string();
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                 sizeof address);
        ::close(sender);
    }

    TemporaryFolder folder;
    SystemClock clock;
    RealTimeRunLoop loop{clock};
    RecordingLogSink log;
    native::SocketDistributedNotificationCenter center;
    std::vector<DistributedNotification> received;
};

TEST(SocketDistributedNotificationCenter, NotificationOfAForkedChildReachesTheParent) {
    SocketRig rig;
    ASSERT_TRUE(rig.center.isListening());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child calls _exit so that it does not run destructors or exit handlers for its copy of
    // the rig and of the test framework's state. Its only verdict is the exit status.
    if (child == 0) {
        // The child posts without observing: it binds no socket of its own.
        SystemClock clock;
        RealTimeRunLoop loop(clock);
        RecordingLogSink log;
        native::SocketDistributedNotificationCenter center(rig.folder.path(), loop, log);
        const bool posted = center.postNotification(
            {requestName,
             "app.tessaline.Tessaline",
             {{"requestingPID", Value(static_cast<std::int64_t>(::getpid()))}}},
            true);
        ::_exit(posted ? 0 : 1);
    }
    int status = 0;
    // The parent reaps the child before running its own loop, so the datagram is already queued
    // when waitFor starts.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(rig.waitFor(1));
    EXPECT_EQ(rig.received[0].object, "app.tessaline.Tessaline");
    // The requestingPID sent by the child's getpid() must match the pid that fork returned to the
    // parent.
    EXPECT_EQ(rig.received[0].userInfo.at("requestingPID").integer(), child);
}

TEST(SocketDistributedNotificationCenter, BadMessagesAreDroppedWithALogLineAndLaterOnesArrive) {
    SocketRig rig;
    // Three bad datagrams, one per rejection reason: not JSON, longer than maximumMessageSize by
    // 100 bytes, and well-formed JSON of a foreign format. The valid post that follows must still
    // arrive, and it must be the only thing received.
    rig.sendRaw("not json");
    rig.sendRaw(std::string(DistributedNotificationCodec::maximumMessageSize + 100, '{'));
    rig.sendRaw(R"({"format":"someone-else","name":"x"})");
    ASSERT_TRUE(rig.center.postNotification({requestName, "app.tessaline.Tessaline", {}}, true));
    ASSERT_TRUE(rig.waitFor(1));
    EXPECT_EQ(rig.received.size(), 1u);
    const auto entries = rig.log.entries();
    EXPECT_TRUE(rig.log.contains("message is not a JSON object"));
    EXPECT_TRUE(rig.log.contains("message larger than 4096 bytes"));
    EXPECT_TRUE(rig.log.contains("not a distributed notification of this program"));
}

// A process flooding the socket with bad messages gets a few log lines a minute, and the next
// line after the flood says how many were left out.
TEST(SocketDistributedNotificationCenter, DroppedMessagesAreLoggedAtABoundedRate) {
    sim::VirtualClock clock;
    sim::VirtualRunLoop loop(clock);
    RecordingLogSink log;
    DistributedNotificationObservers observers(loop, log);
    constexpr int limit = DistributedNotificationObservers::droppedLinesPerMinute;
    // 1000 messages 10 ms apart span only 10 virtual seconds, so all of them fall within one
    // minute and only `limit` lines may be logged.
    for (int message = 0; message < 1000; ++message) {
        observers.receive("not json", "process 7");
        clock.sleep(10ms);
    }
    EXPECT_EQ(log.entries().size(), std::size_t(limit));
    // Once a minute has passed, the next dropped line is written, and it counts the 1000 - limit
    // lines left out before it.
    clock.sleep(1min);
    observers.reportDropped("dropped a distributed notification from another user");
    ASSERT_EQ(log.entries().size(), std::size_t(limit) + 1);
    EXPECT_NE(log.entries().back().message.find(std::to_string(1000 - limit) + " earlier lines"),
              std::string::npos)
        << log.entries().back().message;
}

TEST(SocketDistributedNotificationCenter, MessageOfAnotherUserIsDropped) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "sending as another user needs root";
    }
    SocketRig rig;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Connected while still allowed into the folder; the credentials are those of the send.
        const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path =
            native::NotificationSockets::socketPath(rig.folder.path(), ::getppid()).string();
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const auto message = DistributedNotificationCodec::encode(
            {requestName, "app.tessaline.Tessaline", {}}, ::getpid());
        // The order matters: connect happens while still root, so the socket can reach into the
        // folder. Group and user are then dropped to 65534 before send, so the credentials the
        // receiver sees belong to another user.
        const bool sent =
            ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
            ::send(sender, message->data(), message->size(), 0) > 0;
        ::_exit(sent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The loop runs until the drop is logged or five seconds pass, because nothing is ever
    // delivered that waitFor could count.
    for (int turn = 0; turn < 500 && !rig.log.contains("another user"); ++turn) {
        rig.loop.runFor(10ms);
    }
    EXPECT_TRUE(rig.log.contains("dropped a distributed notification from another user"));
    EXPECT_TRUE(rig.received.empty());
}

TEST(SocketDistributedNotificationCenter, StaleSocketsAreRemovedWhenPosting) {
    SocketRig rig;
    // A socket whose process died without removing it.
    const auto stale = native::NotificationSockets::socketPath(rig.folder.path(), 999999);
    {
        // The socket is bound and then closed, which leaves the file on disk with no reader behind
        // it, as a process that died would.
        const int descriptor = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(descriptor);
    }
    ASSERT_TRUE(std::filesystem::exists(stale));
    // Posting must remove the dead socket and still deliver to the live one.
    ASSERT_TRUE(rig.center.postNotification({requestName, "app.tessaline.Tessaline", {}}, true));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(rig.waitFor(1));
}

// Copies started at once send more requests than the kernel queues for one socket (ten by
// default): a reader that is busy for a moment still gets every one of them.
TEST(SocketDistributedNotificationCenter, ABurstLongerThanTheQueueReachesAReaderThatCatchesUp) {
    TemporaryFolder folder;
    const auto path = native::NotificationSockets::socketPath(folder.path(), 999999);
    const int reader = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(reader, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // 40 is well above the default queue of ten datagrams, so sendToAll must wait for room rather
    // than drop messages while the reader sleeps.
    constexpr int burst = 40;
    int received = 0;
    std::thread reading([&] {
        std::this_thread::sleep_for(50ms); // busy starting up while the queue fills
        std::array<char, 4096> bytes{};
        // The loop stops after the whole burst. If fewer datagrams come, the shutdown below makes
        // recv return 0, so join cannot hang.
        while (received<burst&& ::recv(reader, bytes.data(), bytes.size(), 0)> 0) {
            ++received;
        }
    });
    RecordingLogSink log;
    SystemClock clock;
    const Logger logger(log, clock, "test", "notifications");
    int delivered = 0;
    for (int message = 0; message < burst; ++message) {
        // The folder holds only the reader's socket, so each call adds 1 when its message got
        // through.
        delivered +=
            native::NotificationSockets::sendToAll(folder.path(), "request", logger, clock);
    }
    ::shutdown(reader, SHUT_RDWR);
    reading.join();
    ::close(reader);
    EXPECT_EQ(delivered, burst);
    EXPECT_EQ(received, burst);
}

// Copies that hang leave their sockets full: a message waits half a second in all for room in
// them, not half a second for each, so a copy that gives way is not held up. The wait runs on a
// virtual clock: the time it moved is the time waited.
TEST(SocketDistributedNotificationCenter, FullSocketsShareOneHalfSecondWait) {
    TemporaryFolder folder;
    constexpr int hanging = 20;
    std::vector<FileDescriptor> readers;
    for (int index = 0; index < hanging; ++index) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const auto path = native::NotificationSockets::socketPath(folder.path(), 900000 + index);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const auto* named = reinterpret_cast<const sockaddr*>(&address);
        readers.emplace_back(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::bind(readers.back().get(), named, sizeof address), 0);
        const FileDescriptor filler(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        // MSG_DONTWAIT makes the filler stop at the first send that finds the socket's queue full,
        // leaving every one of the 20 sockets with no room. The filler is closed at the end of
        // each iteration.
        while (::sendto(filler.get(), "x", 1, MSG_DONTWAIT, named, sizeof address) == 1) {
        }
    }
    RecordingLogSink log;
    sim::VirtualClock clock;
    const Logger logger(log, clock, "test", "notifications");
    const auto start = clock.now();
    // Nothing can be delivered, so the result is 0 and one line is logged per full socket. The
    // virtual clock must have moved exactly 500 ms in total, not 20 x 500 ms.
    EXPECT_EQ(native::NotificationSockets::sendToAll(folder.path(), "request", logger, clock), 0);
    EXPECT_EQ(clock.now() - start, Duration(500ms));
    EXPECT_EQ(log.entries().size(), std::size_t(hanging));
}

TEST(SocketDistributedNotificationCenter, NothingIsSentThroughALink) {
    SocketRig rig;
    TemporaryFolder elsewhere;
    const auto target = elsewhere.path() / "victim";
    { std::ofstream(target) << "keep"; }
    // The link sits where a socket for pid 999998 would be and points at an ordinary file outside
    // the folder.
    std::filesystem::create_symlink(
        target, native::NotificationSockets::socketPath(rig.folder.path(), 999998));
    ASSERT_TRUE(rig.center.postNotification({requestName, "app.tessaline.Tessaline", {}}, true));
    EXPECT_TRUE(rig.waitFor(1));
    // Posting must neither write into the target nor remove the link as if it were a stale socket,
    // and the rig's own socket must still get the message.
    EXPECT_EQ(TemporaryFolder::read(target), "keep");
    EXPECT_TRUE(std::filesystem::is_symlink(
        native::NotificationSockets::socketPath(rig.folder.path(), 999998)));
}

TEST(SocketDistributedNotificationCenter, WithoutAFolderNothingIsSentOrObserved) {
    SystemClock clock;
    RealTimeRunLoop loop(clock);
    RecordingLogSink log;
    native::SocketDistributedNotificationCenter center(std::nullopt, loop, log);
    // With no folder, addObserver returns 0 and postNotification returns false, so callers can
    // tell that nothing was set up or sent.
    EXPECT_EQ(center.addObserver("n", std::nullopt, [](const DistributedNotification&) {}), 0u);
    EXPECT_FALSE(center.postNotification({"n", std::nullopt, {}}, true));
}

TEST(SocketDistributedNotificationCenter, SocketIsRemovedWithTheCenter) {
    TemporaryFolder folder;
    SystemClock clock;
    RealTimeRunLoop loop(clock);
    RecordingLogSink log;
    const auto path = native::NotificationSockets::socketPath(folder.path(), ::getpid());
    {
        native::SocketDistributedNotificationCenter center(folder.path(), loop, log);
        // Adding an observer binds the socket at this process's pid path. Leaving the block
        // destroys the center, which must remove that socket file.
        center.addObserver("n", std::nullopt, [](const DistributedNotification&) {});
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
