// What the program says on standard error, when standard error takes no more.
#include "platform/StandardError.h"
#include "tests/support/FullPipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>

namespace {

// Standard error put on `descriptor` for the object's life.
class StandardErrorOn {
public:
    explicit StandardErrorOn(int descriptor) : saved_(::dup(STDERR_FILENO)) {
        ::dup2(descriptor, STDERR_FILENO);
    }
    ~StandardErrorOn() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

std::string drain(int readEnd) {
    ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
    std::string text;
    std::array<char, 65536> bytes{};
    for (ssize_t count; (count = ::read(readEnd, bytes.data(), bytes.size())) > 0;) {
        text.append(bytes.data(), static_cast<std::size_t>(count));
    }
    return text;
}

// A pipe that nobody reads and a terminal stopped by Ctrl-S take no more: a line is dropped
// rather than wait, also the lines after it; once there is room again, a line goes out whole.
// A pipe whose reader is gone fails the line without SIGPIPE (at its default here, it would
// end the test).
TEST(StandardError, ALineThatFindsNoRoomIsDroppedAndOneThatFindsRoomGoesOutWhole) {
    struct Output {
        int writeEnd = -1;
        int readEnd = -1;
        std::function<void()> stop;
        std::function<void()> goOn;
    };
    const struct {
        const char* name;
        std::function<Output()> make;
    } rows[] = {
        {"a pipe that nobody reads",
         [] {
             std::array<int, 2> ends{};
             EXPECT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
             return Output{ends[1], ends[0], [end = ends[1]] { fillPipe(end); },
                           [end = ends[0]] { drain(end); }};
         }},
        {"a terminal stopped by Ctrl-S",
         [] {
             int controller = -1;
             int terminal = -1;
             EXPECT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
             termios settings{};
             ::tcgetattr(terminal, &settings);
             ::cfmakeraw(&settings);
             ::tcsetattr(terminal, TCSANOW, &settings);
             return Output{terminal, controller, [terminal] { ::tcflow(terminal, TCOOFF); },
                           [terminal] { ::tcflow(terminal, TCOON); }};
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Output output = row.make();
        {
            const StandardErrorOn redirected(output.writeEnd);
            output.stop();
            EXPECT_FALSE(platform::StandardError::say("first\n"));
            EXPECT_FALSE(platform::StandardError::say("second\n"));
            output.goOn();
            drain(output.readEnd);
            EXPECT_TRUE(platform::StandardError::say("third\n"));
        }
        EXPECT_EQ(drain(output.readEnd), "third\n");
        ::close(output.writeEnd);
        ::close(output.readEnd);
    }

    std::array<int, 2> ends{};
    ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
    ::close(ends[0]);
    const StandardErrorOn redirected(ends[1]);
    ::close(ends[1]);
    EXPECT_FALSE(platform::StandardError::say("to nobody\n"));
}

} // namespace
