// The program's launch modes as a person starts them, without any display.
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs the program with the arguments, with neither a display nor a chosen Qt platform unless
// `variables` ("NAME=value ...") set one, after the shell's `limits` ("ulimit ... && ").
Outcome runWithoutDisplay(const std::string& arguments, const std::string& folder = ".",
                          const std::string& variables = "", const std::string& limits = "") {
    const std::string command =
        "cd '" + folder + "' && " + limits +
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "
        "-u XDG_SESSION_TYPE -u SENTRY_DSN TESSALINE_DIAGNOSTICS_DIR=/nonexistent " +
        variables + " '" + std::string(TESSALINE_PROGRAM) + "' " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 512> buffer{};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        outcome.output.append(buffer.data(), read);
    }
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(LaunchProcessTest, HeadlessModesRunWithoutADisplay) {
    struct Row {
        const char* arguments;
        const char* variables;
        int status;
        const char* says;
    };
    const Row rows[] = {
        // The update smoke test refuses a missing feed address itself, after Qt started.
        {"--update-smoke", "", 2, "feed"},
        // What Qt says while it starts is held back, and said once the start went through.
        {"--update-smoke", "QT_LOGGING_RULES=qt.qpa.plugin=true", 2, "qt.qpa.plugin: "},
        // The crash-reporting smoke test needs no application at all.
        {"--sentry-smoke", "", 2, ""},
        // The snapshots win over the debug panel, and check their own arguments.
        {"--debug --visual-snapshot", "", 1,
         "Visual snapshot failed: Missing --output <directory>."},
    };
    for (const Row& row : rows) {
        const Outcome outcome = runWithoutDisplay(row.arguments, ".", row.variables);
        EXPECT_EQ(outcome.status, row.status) << row.arguments << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(row.says), std::string::npos)
            << row.variables << " " << row.arguments << ": " << outcome.output;
        EXPECT_EQ(outcome.output.find("could not connect to display"), std::string::npos)
            << outcome.output;
    }
}

// The width and height in a PNG file's header, zero when it is no PNG.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t index = at; index < at + 4; ++index) {
            value = value << 8 | static_cast<unsigned char>(bytes[index]);
        }
        return value;
    };
    return {word(16), word(20)};
}

TEST(LaunchProcessTest, EveryVisualSnapshotIsWrittenWithoutADisplay) {
    // Kept in the build folder, so that every picture can be looked at after the run.
    const std::filesystem::path output = TESSALINE_SNAPSHOT_DIR;
    std::filesystem::remove_all(output);
    std::filesystem::create_directories(output);
    // Started from the sources, where the committed icon is found.
    const Outcome outcome = runWithoutDisplay(
        "--debug --visual-snapshot all --output '" + output.string() + "'", TESSALINE_SOURCE_DIR);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("{\"captured\":12,\"outputDir\":"), std::string::npos)
        << outcome.output;
    const struct {
        const char* target;
        std::uint32_t width;
        std::uint32_t height;
    } targets[] = {
        {"first-launch", 1040, 760},           {"accessibility-permission", 1040, 760},
        {"hidden-icons-panel", 440, 452},      {"quick-open-no-hidden-panel", 440, 452},
        {"quick-open-search-panel", 440, 452}, {"missing-permission-panel", 440, 452},
        {"all-clear-panel", 440, 452},         {"quick-access-fallback", 840, 430},
        {"preferences-general", 640, 580},     {"preferences-quick-access", 640, 580},
        {"preferences-advanced", 640, 580},    {"app-icon", 1024, 1024},
    };
    const std::string manifest = TemporaryFolder::read(output / "manifest.json");
    std::size_t previous = 0;
    for (const auto& target : targets) {
        const std::string file = std::string(target.target) + ".png";
        EXPECT_EQ(pngSize(TemporaryFolder::read(output / file)),
                  std::make_pair(target.width, target.height))
            << file;
        // Listed in the manifest in render order.
        const std::size_t listed = manifest.find("\"file\" : \"" + file + "\"");
        EXPECT_NE(listed, std::string::npos) << file;
        EXPECT_GT(listed, previous) << file;
        previous = listed;
    }
}

// A TCP listener on an X display's port that takes connections and never answers them, as a
// stopped server or a stalled link does; closed with the object.
struct SilentListener {
    SilentListener() {
        for (int number = 100; number < 200 && !display; ++number) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(socket, 8) == 0) {
                display = "127.0.0.1:" + std::to_string(number);
            }
        }
    }
    ~SilentListener() { ::close(socket); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::optional<std::string> display;
};

// A display that is not there ends the start with status 1 and one line that names the cause,
// never by an abort with Qt's lines and a core file: in a Wayland session's terminal too, where
// Qt first looks for a Wayland plugin that is not installed, and when Qt's warnings are made
// fatal. A platform that does not exist is named with those that do. Output the user turned on
// comes before the line, as Qt prints it. A display that never answers fails the start in the
// same way after a while, and so does a hard limit of open files too low to run.
TEST(LaunchProcessTest, TheProductWithoutAUsableDisplaySaysWhyInOneLine) {
    // A display number with no X server's socket.
    int number = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
        ++number;
    }
    const std::string stale = ":" + std::to_string(number);
    const std::string unreachable = "tessaline: cannot start: the display " + stale +
                                    " cannot be reached (could not connect to display " + stale +
                                    ")\n";
    const SilentListener silent;
    ASSERT_TRUE(silent.display) << "no port for a listener";
    const struct {
        const char* name;
        std::string variables;
        std::string lastLine;
        bool saysOnlyThat;
        std::string limits = "";
    } rows[] = {
        {"no display", "",
         R"(without one as: xvfb-run -s "-screen 0 2560x1600x24" make run)"
         "\n",
         true},
        {"a display with no server", "DISPLAY=" + stale, unreachable, true},
        {"the same in a Wayland session", "XDG_SESSION_TYPE=wayland DISPLAY=" + stale, unreachable,
         true},
        {"the same with a Wayland display named",
         "XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-9 DISPLAY=" + stale, unreachable, true},
        {"the same with Qt's warnings fatal", "QT_FATAL_WARNINGS=1 DISPLAY=" + stale, unreachable,
         true},
        {"the same with Qt's plugin debugging", "QT_DEBUG_PLUGINS=1 DISPLAY=" + stale, unreachable,
         false},
        {"a platform that does not exist", "QT_QPA_PLATFORM=nowhere",
         R"(tessaline: cannot start on the platform nowhere: Could not find the Qt platform )"
         R"(plugin "nowhere" in ""; the platforms there are: )",
         true},
        {"a display that never answers", "DISPLAY=" + *silent.display,
         "tessaline: cannot start: the display " + *silent.display +
             " did not answer within 15 seconds\n",
         true},
        {"too few open files", "QT_QPA_PLATFORM=offscreen",
         "tessaline: cannot start: it needs 64 open files, and the limit is 16 ", true,
         "ulimit -n 16 && "},
    };
    for (const auto& row : rows) {
        const Outcome outcome = runWithoutDisplay("", ".", row.variables, row.limits);
        EXPECT_EQ(outcome.status, 1) << row.name;
        const std::string& output = outcome.output;
        const std::size_t lastLine = output.rfind('\n', output.size() - 2) + 1;
        EXPECT_NE(output.substr(lastLine).find(row.lastLine), std::string::npos) << row.name << "\n"
                                                                                 << output;
        EXPECT_EQ(lastLine == 0, row.saysOnlyThat) << row.name << "\n" << output;
    }
    // The platforms there are, as Qt names them.
    EXPECT_NE(runWithoutDisplay("", ".", "QT_QPA_PLATFORM=nowhere").output.find("offscreen, "),
              std::string::npos);
}

TEST(LaunchProcessTest, AnUnusableDesktopDescriptionIsRefusedByNameAndReason) {
    const struct {
        const char* arguments;
        const char* says;
    } rows[] = {
        {"-platform offscreen --desktop /nonexistent/desktop.json",
         "/nonexistent/desktop.json is not usable: (document): cannot be read"},
        // A device without end is read no further than the size limit.
        {"-platform offscreen --desktop /dev/zero",
         "/dev/zero is not usable: (document): is larger than 16 MiB"},
        // No path at all is no choice of the compiled-in desktop; refused before it looks for a
        // display, so a start that went on would stop at once for want of one.
        {"--desktop", "--desktop needs the path of a desktop description after it"},
    };
    for (const auto& row : rows) {
        const Outcome outcome = runWithoutDisplay(row.arguments);
        EXPECT_EQ(outcome.status, 2) << row.arguments << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(row.says), std::string::npos) << outcome.output;
    }
}

} // namespace
