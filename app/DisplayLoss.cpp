#include "app/DisplayLoss.h"

#include "app/TerminationSignals.h"

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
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
bool starting = false;
std::vector<HeldMessage> held;
QtMessageHandler qtsOwn = nullptr;

// Where the application was to start: the platform chosen, else the display.
std::string startingPlace() {
    for (const auto& [variable, kind] :
         {std::pair{"QT_QPA_PLATFORM", "the platform "}, std::pair{"DISPLAY", "the display "},
          std::pair{"WAYLAND_DISPLAY", "the display "}}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return kind + std::string(value);
        }
    }
    return "no display";
}

// Qt's line when its event loop finds the connection broken, and what its X11 platform says of
// the calls that fail on the way.
bool isAboutTheDisplay(const QMessageLogContext& context, const QString& text) {
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           (context.category != nullptr && std::string_view(context.category) == "qt.qpa.xcb");
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::unique_lock lock(holding);
    if (starting) {
        if (type != QtFatalMsg) {
            held.push_back({type, context.category != nullptr ? context.category : "", text});
            return;
        }
        // The first thing Qt said names the cause ("could not connect to display :1"); the
        // fatal line after it only says that no platform plugin started.
        const QString& cause = held.empty() ? text : held.front().text;
        std::cerr << "tessaline: cannot start on " << startingPlace() << ": "
                  << cause.section(QLatin1Char('\n'), 0, 0).toStdString() << "\n";
        std::fflush(nullptr);
        ::_exit(1);
    }
    lock.unlock();
    if (TerminationSignals::endRequested() && isAboutTheDisplay(context, text)) {
        return;
    }
    qtsOwn(type, context, text);
}

// Xlib ends the process itself when its handler returns, so the handler never does.
[[noreturn]] int lost(Display*) {
    if (!TerminationSignals::endRequested()) {
        std::fputs("Tessaline: the display is gone: the X11 connection broke\n", stderr);
    }
    std::exit(1);
}

} // namespace

void failTheStartInOneLine() {
    const std::lock_guard lock(holding);
    starting = true;
    qtsOwn = qInstallMessageHandler(handle);
}

void sayItInOneLine(bool onX11) {
    std::vector<HeldMessage> said;
    {
        const std::lock_guard lock(holding);
        starting = false;
        said.swap(held);
    }
    for (const HeldMessage& message : said) {
        qtsOwn(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category.c_str()),
               message.text);
    }
    if (onX11) {
        XSetIOErrorHandler(lost);
    }
}

} // namespace Parlowen::DisplayLoss
