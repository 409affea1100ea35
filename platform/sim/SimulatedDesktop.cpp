/*
 * Models a simulated desktop under one mutex: public test calls lock it and change displays, apps,
 * status items, trust or the frontmost app, then lay the bar out again and notify the services.
 * Every change of the model goes through `changed`, which bumps a counter that cached results are
 * checked against and posts at most one pending report to the change handler. `layOut` recomputes
 * item frames and rebuilds the pid and serial look-ups, so any edit of `apps_` or `items_` must be
 * followed by it before `findApp` or `findItem` are used again. Posted work captures a weak
 * reference to `alive_` and does nothing once the desktop is gone.
 */
#include "platform/sim/SimulatedDesktop.h"

#include "platform/ReferenceDate.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimAppServices.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimEvents.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace platform::sim {

Duration SimulatedDesktop::milliseconds(double ms) {
    // Delays in a description are cut to about 115 days, far from any overflow.
    constexpr double longestDelayMs = 1e10;
    // Negative delays become 0 and long ones stop at 1e10 ms, e.g. -5 gives 0 and 2e10 gives 1e10,
    // before the conversion to the integer duration.
    const double bounded = std::clamp(ms, 0.0, longestDelayMs);
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(bounded));
}

SimulatedDesktop::SimulatedDesktop(DesktopDescription description, RunLoop& mainLoop)
    : initial_(std::move(description)), mainLoop_(mainLoop), displays_(initial_.displays),
      ownProcess_(initial_.ownProcess), apps_(initial_.apps),
      frontmost_(initial_.frontmostPid.value_or(initial_.ownProcess.pid)),
      trusted_(initial_.trust.trusted), accessibility_(std::make_unique<SimAccessibility>(*this)),
      windowServer_(std::make_unique<SimWindowServer>(*this)),
      events_(std::make_unique<SimEvents>(*this)),
      displaysService_(std::make_unique<SimDisplays>(*this)),
      workspace_(std::make_unique<SimWorkspace>(*this)),
      appServices_(std::make_unique<SimAppServices>(*this, mainLoop, *workspace_)) {
    // The services already exist when the body runs; the lock covers the first layout of the
    // described items.
    std::lock_guard lock(mutex_);
    addItems(initial_.statusItems);
    for (const TimelineEvent& event : initial_.timeline) {
        // Each timeline step copies its event and checks this guard, so a step due after the
        // desktop is destroyed does nothing.
        std::weak_ptr<bool> alive = alive_;
        mainLoop_.postAfter(milliseconds(event.atMs), [this, alive, event] {
            if (alive.expired()) {
                return;
            }
            if (const auto* app = std::get_if<AppDescription>(&event.change)) {
                // These calls take the lock themselves, which works because the step runs later on
                // the main loop, not inside this constructor.
                launch(*app, event.statusItems);
            } else if (const auto* pid = std::get_if<pid_t>(&event.change)) {
                quit(*pid);
            } else if (const auto* displays =
                           std::get_if<std::vector<DisplayDescription>>(&event.change)) {
                setDisplays(*displays);
            }
        });
    }
}

SimulatedDesktop::~SimulatedDesktop() = default;

std::variant<std::unique_ptr<SimulatedDesktop>, DescriptionError>
SimulatedDesktop::fromJson(std::string_view jsonText, RunLoop& mainLoop) {
    DescriptionResult result = parseDesktopDescription(jsonText);
    if (auto* error = std::get_if<DescriptionError>(&result)) {
        return *error;
    }
    // Moves the parsed description out of the variant instead of copying it.
    return std::make_unique<SimulatedDesktop>(std::get<DesktopDescription>(std::move(result)),
                                              mainLoop);
}

PlatformServices SimulatedDesktop::services() {
    SimAppServices& app = *appServices_;
    // Hands out references, so the bundle is only valid while this desktop and its services live.
    return {.accessibility = *accessibility_,
            .windowServer = *windowServer_,
            .events = *events_,
            .displays = *displaysService_,
            .workspace = *workspace_,
            .mainLoop = mainLoop_,
            .clock = mainLoop_.clock(),
            .bundle = app.bundle,
            .log = app.log,
            .environment = app.environment,
            .loginItems = app.loginItems,
            .statusBar = app.statusBar,
            .hotKeys = app.hotKeys,
            .eventMonitors = app.eventMonitors,
            .distributedNotifications = app.distributedNotifications,
            .runningCopies = app.runningCopies};
}

SimAppServices& SimulatedDesktop::appServices() {
    return *appServices_;
}

Accessibility& SimulatedDesktop::accessibility() {
    return *accessibility_;
}

WindowServer& SimulatedDesktop::windowServer() {
    return *windowServer_;
}

Events& SimulatedDesktop::events() {
    return *events_;
}

Displays& SimulatedDesktop::displays() {
    return *displaysService_;
}

Workspace& SimulatedDesktop::workspace() {
    return *workspace_;
}

void SimulatedDesktop::postToMain(std::function<void()> task) {
    // Wraps the task so it is skipped once `alive_` is released with the desktop.
    mainLoop_.post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
        if (!alive.expired()) {
            task();
        }
    });
}

// Test API: changes.

void SimulatedDesktop::launch(const AppDescription& app,
                              const std::vector<StatusItemDescription>& items) {
    std::lock_guard lock(mutex_);
    // A pid already running, including the own process, is ignored, so a repeated launch adds no
    // items and sends no notification.
    if (findApp(app.pid) != nullptr) {
        return;
    }
    apps_.push_back(app);
    // `addItems` lays out and reindexes even for an empty list, which also puts the new app into
    // `appPositions_` before observers hear of the launch.
    addItems(items);
    workspace_->notify(SimWorkspace::Change::launched, runningApplication(app));
}

void SimulatedDesktop::quit(pid_t pid) {
    std::lock_guard lock(mutex_);
    quitApp(pid);
}

void SimulatedDesktop::quitApp(pid_t pid) {
    // Only `apps_` is searched, so the own process cannot be quit and an unknown pid does nothing.
    auto app = std::find_if(apps_.begin(), apps_.end(),
                            [pid](const AppDescription& a) { return a.pid == pid; });
    if (app == apps_.end()) {
        return;
    }
    // Built before `erase`, which would leave `app` pointing at a different or missing element.
    const RunningApplication gone = runningApplication(*app);
    apps_.erase(app);
    if (systemSettings_ == pid) {
        systemSettings_.reset();
    }
    // The app's status items go with it; `layOut` below closes the gap and reindexes the shifted
    // positions.
    std::erase_if(items_, [pid](const StatusItem& item) { return item.description.pid == pid; });
    if (frontmost_ == pid) {
        // Front falls back to the own process, and observers are told which pid lost it.
        frontmost_ = ownProcess_.pid;
        workspace_->frontmostChanged(pid);
    }
    layOut();
    workspace_->notify(SimWorkspace::Change::terminated, gone);
}

void SimulatedDesktop::setDisplays(std::vector<DisplayDescription> displays) {
    std::lock_guard lock(mutex_);
    if (primaryDisplay(displays) == nullptr) {
        return; // the window server always keeps a primary display
    }
    std::vector<CGDirectDisplayID> affected;
    // Collects the ids of the old and new displays, old first and without repeats, e.g. old {1, 2}
    // and new {2, 3} give {1, 2, 3}, so removed, kept and added displays are all reported.
    for (const auto* list : {&displays_, &displays}) {
        for (const DisplayDescription& display : *list) {
            if (std::find(affected.begin(), affected.end(), display.id) == affected.end()) {
                affected.push_back(display.id);
            }
        }
    }
    displays_ = std::move(displays);
    // Items are laid out against the primary display, which the new list may replace.
    layOut();
    displaysService_->notify(affected);
}

void SimulatedDesktop::setFrontmost(pid_t pid) {
    std::lock_guard lock(mutex_);
    if (findApp(pid) != nullptr) {
        changed();
        // Observers receive the pid that was frontmost before, obtained by swapping in the new
        // one; an unknown pid changes nothing.
        workspace_->frontmostChanged(std::exchange(frontmost_, pid));
    }
}

void SimulatedDesktop::setTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
    // An explicit setting cancels any trust grant still waiting to fall due.
    trustGrantAt_.reset();
    changed();
}

void SimulatedDesktop::closeAccessibilitySettings() {
    std::lock_guard lock(mutex_);
    // Does nothing unless System Settings was started by `openAccessibilitySettings`.
    if (systemSettings_) {
        quitApp(*systemSettings_);
    }
}

void SimulatedDesktop::openAccessibilitySettings() {
    // Runs with the caller's lock held; a second call reuses the running System Settings and only
    // brings it forward.
    if (!systemSettings_) {
        // The lowest pid that no described app uses, not even a later one.
        std::unordered_set<pid_t> used{ownProcess_.pid};
        for (const AppDescription& app : apps_) {
            used.insert(app.pid);
        }
        for (const TimelineEvent& event : initial_.timeline) {
            if (const auto* app = std::get_if<AppDescription>(&event.change)) {
                used.insert(app->pid);
            }
        }
        AppDescription settings;
        settings.pid = 1;
        // Counts up from 1 past every used pid, e.g. own process 1 and apps 2 and 4 give pid 3.
        while (used.contains(settings.pid)) {
            ++settings.pid;
        }
        settings.name = "System Settings";
        settings.bundleIdentifier = "com.apple.systempreferences";
        settings.menus = {"Apple", "System Settings", "Edit", "View", "Window", "Help"};
        apps_.push_back(settings);
        systemSettings_ = settings.pid;
        // Lays out before the launch notification so the new app is in the look-ups when observers
        // query it.
        layOut();
        workspace_->notify(SimWorkspace::Change::launched, runningApplication(settings));
    }
    if (frontmost_ != *systemSettings_) {
        // Only the change counter and handler learn of the new front here; no frontmost
        // notification is sent.
        changed();
        frontmost_ = *systemSettings_;
    }
}

void SimulatedDesktop::failNext(EventFailure failure, int count) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier count for this failure rather than adding to it; negative counts are
    // stored as 0.
    failures_[failure] = std::max(count, 0);
}

// Test API: reading back.

SimRecord SimulatedDesktop::record() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it after the lock is released.
    return record_;
}

void SimulatedDesktop::clearRecord() {
    std::lock_guard lock(mutex_);
    record_ = {};
}

std::optional<CGRect> SimulatedDesktop::statusItemFrame(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const StatusItem* item = findItem(id);
    return item ? std::optional(item->axFrame) : std::nullopt;
}

std::optional<StatusBarLayout::Placement> SimulatedDesktop::placement(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const StatusItem* item = findItem(id);
    if (item == nullptr) {
        return std::nullopt;
    }
    return StatusBarLayout::placementOf(item->axFrame, primary());
}

std::vector<std::string>
SimulatedDesktop::statusItemIds(StatusBarLayout::Placement placement) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const StatusItem& item : items_) {
        if (StatusBarLayout::placementOf(item.axFrame, primary()) == placement) {
            ids.push_back(item.description.id);
        }
    }
    return ids;
}

std::optional<AXUIElement> SimulatedDesktop::statusItemElement(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const StatusItem* item = findItem(id);
    if (item == nullptr) {
        return std::nullopt;
    }
    // The element's identifier puts the serial above the part bits, e.g. serial 3 gives 3 << 20 |
    // 1 = 3145729.
    return AXUIElement(item->description.pid, item->serial << serialShift | statusItemPart);
}

void SimulatedDesktop::setChangeHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    // Kept in a shared pointer so a report that already copied the handler can still call it after
    // it is replaced or cleared.
    changeHandler_ =
        handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
}

void SimulatedDesktop::changedAfter(Duration delay) {
    // The delayed change takes the lock itself, since it runs later on the main loop.
    mainLoop_.postAfter(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) {
            std::lock_guard lock(mutex_);
            changed();
        }
    });
}

void SimulatedDesktop::changed() {
    // The counter grows even with no handler, so cached results still see every change.
    ++changes_;
    if (!changeHandler_ || changeReportPending_) {
        return;
    }
    // While one report is queued further changes only bump the counter, so a burst of changes
    // gives one call.
    changeReportPending_ = true;
    postToMain([this] {
        std::shared_ptr<const std::function<void()>> handler;
        {
            std::lock_guard lock(mutex_);
            // The flag is cleared before the handler runs, so changes made during or after the
            // call queue a new report.
            changeReportPending_ = false;
            handler = changeHandler_;
        }
        // Called outside the lock, so the handler can call `menuBarState` or other locking methods
        // without deadlocking on the non-recursive mutex.
        if (handler) {
            (*handler)();
        }
    });
}

SimulatedDesktop::MenuBarState SimulatedDesktop::menuBarState() const {
    std::lock_guard lock(mutex_);
    MenuBarState state;
    state.displays = displays_;
    state.apps = apps_;
    if (const AppDescription* frontmost = findApp(frontmost_)) {
        state.frontmost = *frontmost;
        std::vector<std::string> titles = frontmost->menus;
        if (titles.empty() && frontmost->name) {
            titles.push_back(*frontmost->name);
        }
        const std::vector<CGRect> frames = StatusBarLayout::layOutMenus(titles, primary());
        // Stops at the first title that reaches past `menusEnd_`; each title is 7 points per
        // character plus 18, e.g. "File" is 46 wide.
        for (std::size_t i = 0; i < frames.size() && frames[i].maxX() <= menusEnd_; ++i) {
            state.appMenus.push_back({titles[i], frames[i]});
        }
    }
    for (const StatusItem& item : items_) {
        const AppDescription* app = findApp(item.description.pid);
        state.items.push_back({item.description, item.axFrame,
                               StatusBarLayout::placementOf(item.axFrame, primary()), item.menuOpen,
                               item.description.pid == ownProcess_.pid,
                               app ? app->name : std::nullopt, menuFrameOf(item)});
    }
    // Includes a trust grant whose time has passed even though `trusted_` is still false.
    state.trusted = trustedNow();
    return state;
}

bool SimulatedDesktop::isMenuOpen(std::string_view id) const {
    std::lock_guard lock(mutex_);
    const StatusItem* item = findItem(id);
    return item != nullptr && item->menuOpen;
}

CGPoint SimulatedDesktop::cursorLocation() const {
    std::lock_guard lock(mutex_);
    return cursor_;
}

// The model, with the lock held.

const AppDescription* SimulatedDesktop::findApp(pid_t pid) const {
    // The own process is not in `apps_`, so it is checked first.
    if (pid == ownProcess_.pid) {
        return &ownProcess_;
    }
    // Relies on `appPositions_` being current, which `layOut` keeps after every change of `apps_`.
    const auto app = appPositions_.find(pid);
    return app == appPositions_.end() ? nullptr : &apps_[app->second];
}

SimulatedDesktop::StatusItem* SimulatedDesktop::findItem(std::uint64_t serial) {
    const auto item = itemPositions_.find(serial);
    return item == itemPositions_.end() ? nullptr : &items_[item->second];
}

const std::vector<std::size_t>& SimulatedDesktop::itemPositionsOf(pid_t pid) const {
    // A static empty list lets a pid with no items still get a reference that stays valid.
    static const std::vector<std::size_t> none;
    const auto found = itemPositionsByPid_.find(pid);
    return found == itemPositionsByPid_.end() ? none : found->second;
}

SimulatedDesktop::StatusItem* SimulatedDesktop::findItem(std::string_view id) {
    // Reuses the const search and drops const, which is valid because this overload is only called
    // on a non-const desktop.
    return const_cast<StatusItem*>(std::as_const(*this).findItem(id));
}

const SimulatedDesktop::StatusItem* SimulatedDesktop::findItem(std::string_view id) const {
    auto item = std::find_if(items_.begin(), items_.end(),
                             [id](const StatusItem& i) { return i.description.id == id; });
    return item == items_.end() ? nullptr : &*item;
}

SimulatedDesktop::StatusItem* SimulatedDesktop::itemAt(CGPoint axPoint) {
    // Points outside every display or inside a notch hit nothing.
    if (!StatusBarLayout::isPointShown(axPoint, displays_)) {
        return nullptr;
    }
    for (StatusItem& item : items_) {
        // Items pushed off screen are skipped; the first item in right-to-left order whose frame
        // holds the point wins.
        if (item.axFrame.contains(axPoint) &&
            StatusBarLayout::placementOf(item.axFrame, primary()) !=
                StatusBarLayout::Placement::pushedOffscreen) {
            return &item;
        }
    }
    return nullptr;
}

CGRect SimulatedDesktop::menuFrameOf(const StatusItem& item) const {
    if (!item.menuOpen || !item.description.menu) {
        return CGRect::null();
    }
    return StatusBarLayout::menuFrameOf(item.axFrame, item.description.menu->windowSize, displays_);
}

const DisplayDescription& SimulatedDesktop::primary() const {
    // Descriptions and display changes are refused without a primary display.
    return *primaryDisplay(displays_);
}

bool SimulatedDesktop::trustedNow() const {
    // The grant counts as soon as the loop's clock reaches it, without waiting for the delayed
    // change report.
    return trusted_ || (trustGrantAt_ && mainLoop_.clock().now() >= *trustGrantAt_);
}

void SimulatedDesktop::layOut() {
    // Counts the change first; every later step only rewrites frames and indexes.
    changed();
    std::vector<CGFloat> widths;
    widths.reserve(items_.size());
    for (const StatusItem& item : items_) {
        widths.push_back(item.description.width);
    }
    const std::vector<CGRect> frames =
        StatusBarLayout::layOutStatusItems(widths, primary(), initial_.statusBarRightMargin);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // `layOutStatusItems` returns one frame per width in the same order, so the indexes line
        // up.
        items_[i].axFrame = frames[i];
    }
    menusEnd_ = StatusBarLayout::menusEnd(frames, primary());
    // Every change of the apps or the items lays the bar out again; the look-ups follow.
    reindex();
}

void SimulatedDesktop::reindex() {
    appPositions_.clear();
    for (std::size_t i = 0; i < apps_.size(); ++i) {
        // `try_emplace` keeps the first position when two entries share a pid or serial.
        appPositions_.try_emplace(apps_[i].pid, i);
    }
    itemPositions_.clear();
    itemPositionsByPid_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        itemPositions_.try_emplace(items_[i].serial, i);
        // Positions are appended in `items_` order, so each pid's list runs right to left.
        itemPositionsByPid_[items_[i].description.pid].push_back(i);
    }
}

void SimulatedDesktop::addItems(const std::vector<StatusItemDescription>& items) {
    for (const StatusItemDescription& description : items) {
        // Serials come from `nextSerial_`, which starts at 1 and only grows, so a removed item's
        // serial is not reused.
        StatusItem item{description, nextSerial_++, {}, false, {}};
        for (const auto& [action, quirk] : description.actionQuirks) {
            if (quirk.kind == ActionQuirk::Kind::transientFailures) {
                // Only transient-failure quirks get a counter, copied from the description for
                // this item.
                item.failuresLeft[action] = quirk.count;
            }
        }
        items_.push_back(std::move(item));
    }
    layOut();
}

void SimulatedDesktop::openMenu(StatusItem& item) {
    // Opening an open item or one without a menu changes nothing.
    if (item.menuOpen || !item.description.menu) {
        return;
    }
    changed();
    // Closes every menu, this item's too, before opening it, so at most one menu is open.
    closeMenus();
    item.menuOpen = true;
    const MenuDescription& menu = *item.description.menu;
    if (menu.notification == "none") {
        return;
    }
    const AXUIElement element(item.description.pid, item.serial << serialShift | menuPart);
    // The notification falls due at the current clock time plus the described delay, bounded by
    // `milliseconds`.
    const MonotonicTime due = mainLoop_.clock().now() + milliseconds(menu.notificationDelayMs);
    // Drops observers that no longer exist before delivering, so the list does not grow with dead
    // entries.
    std::erase_if(observers_, [](const auto& observer) { return observer.expired(); });
    for (const auto& weak : observers_) {
        // Only observers of the item's own process receive the notification.
        if (auto observer = weak.lock(); observer && observer->pid() == item.description.pid) {
            observer->deliver(menu.notification, element, due);
        }
    }
}

void SimulatedDesktop::closeMenus() {
    changed();
    for (StatusItem& item : items_) {
        item.menuOpen = false;
    }
}

void SimulatedDesktop::dropDraggedItem(std::uint64_t serial, CGFloat x) {
    auto dragged = std::find_if(items_.begin(), items_.end(),
                                [serial](const StatusItem& i) { return i.serial == serial; });
    // An unknown serial leaves the order unchanged.
    if (dragged == items_.end()) {
        return;
    }
    StatusItem moving = std::move(*dragged);
    items_.erase(dragged);
    // The item lands left of every item whose centre lies right of the drop point.
    auto before = std::find_if(items_.begin(), items_.end(),
                               [x](const StatusItem& i) { return i.axFrame.midX() <= x; });
    items_.insert(before, std::move(moving));
    layOut();
}

std::vector<RunningApplication> SimulatedDesktop::runningApplications() const {
    std::vector<RunningApplication> running;
    running.reserve(apps_.size() + 1);
    // The own process comes first, followed by the described apps in their order.
    running.push_back(runningApplication(ownProcess_));
    for (const AppDescription& app : apps_) {
        running.push_back(runningApplication(app));
    }
    return running;
}

RunningApplication SimulatedDesktop::runningApplication(const AppDescription& app) const {
    RunningApplication running;
    running.processIdentifier = app.pid;
    running.localizedName = app.name;
    running.bundleIdentifier = app.bundleIdentifier;
    running.activationPolicy = app.activationPolicy;
    if (app.launchDate) {
        // Launch dates are described in seconds since 2001-01-01 UTC.
        running.launchDate = ReferenceDate::fromSecondsSinceReferenceDate(*app.launchDate);
    }
    // Only these fields are copied; other described properties do not appear in the result.
    running.parentProcessIdentifier = app.parentPid;
    return running;
}

} // namespace platform::sim
