/*
 * Builds the simulated window server's window list. The list holds one window for each status item
 * whose menu is open and whose app is known, one for each status item, then the windows and raw
 * entries the desktop was described with; the on-screen and desktop-element options filter all but
 * the raw entries. copyWindowInfo caches one list per option set and rebuilds it only when the
 * desktop's change counter has moved, so repeated queries between changes return the same list.
 */
#include "platform/sim/SimWindowServer.h"

namespace platform::sim {

namespace {
// NSPopUpMenuWindowLevel.
constexpr int menuWindowLayer = 101;
// Described windows take consecutive numbers from here, one number for each described window,
// whether or not that window ends up listed.
constexpr CGWindowID firstDescribedWindow = 1000000;

struct Window {
    CGWindowID number;
    pid_t pid;
    // This is a reference, so a Window must not outlive the app name or the empty name it points
    // to.
    const std::optional<std::string>& ownerName;
    int layer;
    CGRect bounds;
    bool onScreen;
};

Value entry(const Window& window) {
    Value::Dictionary dictionary{
        {std::string(kCGWindowNumber), static_cast<std::int64_t>(window.number)},
        {std::string(kCGWindowOwnerPID), static_cast<std::int64_t>(window.pid)},
        {std::string(kCGWindowLayer), window.layer},
        {std::string(kCGWindowIsOnscreen), window.onScreen},
        {std::string(kCGWindowBounds), Value::Dictionary{{"X", window.bounds.minX()},
                                                         {"Y", window.bounds.minY()},
                                                         {"Width", window.bounds.width()},
                                                         {"Height", window.bounds.height()}}},
    };
    // Like the window server, a process without a name gives no owner name.
    if (window.ownerName) {
        dictionary.emplace(std::string(kCGWindowOwnerName), *window.ownerName);
    }
    return dictionary;
}

bool isShown(const CGRect& bounds, const std::vector<DisplayDescription>& displays) {
    const DisplayDescription* primary = primaryDisplay(displays);
    for (const DisplayDescription& display : displays) {
        // Each display's frame is converted using the primary display's height before the test. A
        // status item counts as shown if it touches any display.
        if (StatusBarLayout::axFrameOf(display, primary->frame.height()).intersects(bounds)) {
            return true;
        }
    }
    return false;
}
} // namespace

Value SimWindowServer::copyWindowInfo(CGWindowListOption options, CGWindowID) {
    std::lock_guard lock(desktop_.mutex_);
    // try_emplace adds an empty cache entry for an option set not seen before; first is then true,
    // and the list is built whatever the counter says.
    const auto [made, first] = made_.try_emplace(options);
    if (first || made->second.changes != desktop_.changes_) {
        made->second = {desktop_.changes_, makeList(options)};
    }
    return made->second.list;
}

Value SimWindowServer::makeList(CGWindowListOption options) const {
    const bool onScreenOnly = (options & kCGWindowListOptionOnScreenOnly) != 0;
    const bool excludeDesktop = (options & kCGWindowListExcludeDesktopElements) != 0;
    Value::List list;
    auto add = [&](const Window& window, bool desktopElement) {
        if ((onScreenOnly && !window.onScreen) || (excludeDesktop && desktopElement)) {
            return;
        }
        list.push_back(entry(window));
    };
    const std::optional<std::string> noName;
    for (const auto& item : desktop_.items_) {
        const AppDescription* app = desktop_.findApp(item.description.pid);
        // Menu windows come first, with odd numbers serial * 2 + 1, and are always on screen. For
        // example, an item with serial 7 gives menu window 15 and item window 14.
        if (item.menuOpen && app != nullptr) {
            add({static_cast<CGWindowID>(item.serial * 2 + 1), app->pid, app->name, menuWindowLayer,
                 desktop_.menuFrameOf(item), true},
                false);
        }
    }
    for (const auto& item : desktop_.items_) {
        const AppDescription* app = desktop_.findApp(item.description.pid);
        // A status item whose process is unknown still gets a window, but without an owner name.
        add({static_cast<CGWindowID>(item.serial * 2), item.description.pid,
             app ? app->name : noName, kCGStatusWindowLevel, item.axFrame,
             isShown(item.axFrame, desktop_.displays_)},
            false);
    }
    CGWindowID number = firstDescribedWindow;
    for (const WindowDescription& window : desktop_.initial_.windows) {
        const AppDescription* app = desktop_.findApp(window.pid);
        if (app != nullptr) {
            add({number, window.pid, app->name, window.layer, window.bounds, window.onScreen},
                window.desktopElement);
        }
        ++number;
    }
    // Raw entries are appended as given, after the filtering above, so the options never remove
    // them.
    list.insert(list.end(), desktop_.initial_.rawWindowEntries.begin(),
                desktop_.initial_.rawWindowEntries.end());
    return list;
}

} // namespace platform::sim
