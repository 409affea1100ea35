#include "app/DisplayLoss.h"

#include "app/TerminationSignals.h"
#include "platform/StandardError.h"

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace Parlowen::DisplayLoss {

namespace {

// What Qt said while it started, kept to be said after all once the start went through.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

std::mutex holding;
std::condition_variable startOver;
bool starting = false;
std::vector<HeldMessage> held;
std::thread startTimer;

std::string firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).toStdString();
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The display the application was to start on, by the platform's own variable.
std::string displayName(std::string_view category) {
    const std::string name =
        variable(category.starts_with("qt.qpa.wayland") ? "WAYLAND_DISPLAY" : "DISPLAY");
    return name.empty() ? "the default display" : "the display " + name;
}

// Where the application was to start: the platform chosen, else the display.
std::string startingPlace() {
    const std::string platform = variable("QT_QPA_PLATFORM");
    if (!platform.empty()) {
        return "the platform " + platform;
    }
    return variable("DISPLAY").empty() && variable("WAYLAND_DISPLAY").empty() ? "no display"
                                                                              : displayName("");
}

// What Qt prints for a message, with its line feed.
std::string formatted(const HeldMessage& message) {
    const QMessageLogContext context(nullptr, 0, nullptr,
                                     message.category.empty() ? nullptr : message.category.c_str());
    return qFormatLogMessage(message.type, context, message.text).toStdString() + "\n";
}

// Qt ends the process after the handler returns for a fatal message, and for the warning or
// critical message that QT_FATAL_WARNINGS or QT_FATAL_CRITICALS counts down to (a number, or
// any other text for the first); this follows the same count.
int countdown(const char* name) {
    bool isNumber = false;
    const int value = qEnvironmentVariableIntValue(name, &isNumber);
    return isNumber ? value : static_cast<int>(!qEnvironmentVariableIsEmpty(name));
}

bool qtEndsAfter(QtMsgType type) {
    static int criticalsLeft = countdown("QT_FATAL_CRITICALS");
    static int warningsLeft = countdown("QT_FATAL_WARNINGS");
    if (type == QtFatalMsg) {
        return true;
    }
    if (type == QtCriticalMsg && criticalsLeft != 0 && criticalsLeft-- == 1) {
        return true;
    }
    return (type == QtWarningMsg || type == QtCriticalMsg) && warningsLeft != 0 &&
           warningsLeft-- == 1;
}

// The platform's own reason names the cause: the display it could not reach. Else the first
// thing Qt warned of, or its last word, with the platforms there are when it lists them.
std::string cause(const std::vector<HeldMessage>& messages) {
    const HeldMessage* firstWarning = nullptr;
    for (const HeldMessage& message : messages) {
        if (message.type == QtDebugMsg || message.type == QtInfoMsg) {
            continue;
        }
        if (message.category.starts_with("qt.qpa.xcb") ||
            message.category.starts_with("qt.qpa.wayland")) {
            return ": " + displayName(message.category) + " cannot be reached (" +
                   firstLine(message.text) + ")";
        }
        firstWarning = firstWarning != nullptr ? firstWarning : &message;
    }
    const QString& last = messages.back().text;
    std::string line = " on " + startingPlace() + ": " +
                       firstLine(firstWarning != nullptr ? firstWarning->text : last);
    const QLatin1String listed("Available platform plugins are: ");
    if (const auto at = last.indexOf(listed); at >= 0) {
        QString platforms = last.mid(at + listed.size()).section(QLatin1Char('\n'), 0, 0);
        if (platforms.endsWith(QLatin1Char('.'))) {
            platforms.chop(1);
        }
        line += "; the platforms there are: " + platforms.toStdString();
    }
    return line;
}

// With `holding` locked: what the user turned on, as Qt prints it (all it said), then the one line,
// and the process ends. Nothing of the program's was registered yet that an end would undo.
[[noreturn]] void failTheStart(const std::string& why) {
    std::string said;
    // Debug lines are off unless the user turned them on.
    const bool outputAskedFor = std::any_of(
        held.begin(), held.end(), [](const auto& message) { return message.type == QtDebugMsg; });
    if (outputAskedFor) {
        for (const HeldMessage& message : held) {
            said += formatted(message);
        }
    }
    said += "tessaline: cannot start" + why + "\n";
    platform::StandardError::say(said);
    ::_exit(1);
}

// Qt's line when its event loop finds the connection broken, and what its X11 platform says of
// the calls that fail on the way.
bool isAboutTheDisplay(const QMessageLogContext& context, const QString& text) {
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           (context.category != nullptr && std::string_view(context.category) == "qt.qpa.xcb");
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    HeldMessage message{type, context.category != nullptr ? context.category : "", text};
    std::unique_lock lock(holding);
    if (starting) {
        const bool ends = qtEndsAfter(type);
        held.push_back(std::move(message));
        if (ends) {
            failTheStart(cause(held));
        }
        return;
    }
    lock.unlock();
    if (TerminationSignals::endRequested() && isAboutTheDisplay(context, text)) {
        return;
    }
    platform::StandardError::say(formatted(message));
}

void limitTheStart() {
    std::unique_lock lock(holding);
    if (!startOver.wait_for(lock, startLimit, [] { return !starting; })) {
        failTheStart(": " + startingPlace() + " did not answer within " +
                     std::to_string(startLimit.count()) + " seconds");
    }
}

// Xlib ends the process itself when its handler returns, so the handler never does.
[[noreturn]] int lost(Display*) {
    if (!TerminationSignals::endRequested()) {
        platform::StandardError::say("Tessaline: the display is gone: the X11 connection broke\n");
    }
    std::exit(1);
}

} // namespace

void failTheStartInOneLine() {
    const std::lock_guard lock(holding);
    starting = true;
    qInstallMessageHandler(handle);
    try {
        startTimer = std::thread(limitTheStart);
    } catch (const std::system_error&) {
        // No thread to spare (a memory limit): the start goes on without its limit.
    }
}

void startWentThrough(bool onX11) {
    std::vector<HeldMessage> said;
    {
        const std::lock_guard lock(holding);
        starting = false;
        said.swap(held);
    }
    startOver.notify_all();
    if (startTimer.joinable()) {
        startTimer.join();
    }
    for (const HeldMessage& message : said) {
        platform::StandardError::say(formatted(message));
    }
    if (onX11) {
        XSetIOErrorHandler(lost);
    }
}

} // namespace Parlowen::DisplayLoss
