/*
 * Wires the status item, the panel, the poller, the modifier-pair shortcut and the preferences
 * window into one hub on the main thread. The constructor makes the status item, the poller and
 * `self_`, a shared cell holding `this`; the wiring calls then hand those parts callbacks that
 * reach the hub only through a weak copy of `self_`, so once the destructor resets it any callback
 * still stored elsewhere does nothing. Each scan enters through `handleSnapshot`, which keeps the
 * snapshot for later hotkey re-syncs, binding lookups and the preferences window's item list.
 * Opening a window sets the regular activation policy; closing one sets the accessory policy.
 */
#include "app/StatusBarController.h"

#include "Parlowen/Hotkeys/PerAppHotKeyResolver.h"
#include "Parlowen/Settings/L10n.h"
#include "app/MenuBarIconFactory.h"
#include "ui/Preferences/HotKeyCaptureField.h"

#include <QWidget>

#include <string>

namespace Parlowen {

// Members initialize in declaration order, so `context_` is filled before the status item, the
// panel and the poller read it.
StatusBarController::StatusBarController(Context context,
                                         std::unique_ptr<PerAppHotKeyRuntime> perAppHotKeyRuntime)
    : context_(std::move(context)), statusItem_(context_.services.statusBar.statusItemWithLength(
                                        platform::NSVariableStatusItemLength)),
      overflowPanel_(context_.panel),
      poller_(context_.services, context_.preferences, context_.preferences.scanIntervalSeconds()),
      perAppHotKeyRuntime_(std::move(perAppHotKeyRuntime)),
      self_(std::make_shared<StatusBarController*>(this)) {}

StatusBarController::~StatusBarController() {
    // `self_` goes first, so a callback fired while the members are torn down locks nothing and
    // does nothing; the two callbacks below are cleared as well.
    self_.reset();
    overflowPanel_.onRescueWindowClosed = nullptr;
    poller_.onSnapshot = nullptr;
}

std::function<void()>
StatusBarController::weakly(std::function<void(StatusBarController&)> action) const {
    // The weak pointer watches only the cell holding `this`, never the hub itself: a lock succeeds
    // while `self_` lives, and the hub's lifetime stays its owner's.
    return [weak = std::weak_ptr<StatusBarController*>(self_), action = std::move(action)] {
        if (const auto self = weak.lock()) {
            action(**self);
        }
    };
}

void StatusBarController::configureStatusButton() {
    // Without a button nothing is set; the badge and the click keep the same guard.
    if (!statusItem_ || !statusItem_->hasButton()) {
        return;
    }
    statusItem_->setAction(weakly([](StatusBarController& hub) { hub.statusItemClicked(); }));
    statusItem_->setImage(MenuBarIconFactory::drawnTemplateIcon());
    statusItem_->setToolTip(L10n::string("status.tooltip", "Tessaline"));
}

void StatusBarController::wirePoller() {
    // Written out rather than through `weakly`, which only makes callbacks taking no argument,
    // while this one takes the snapshot.
    poller_.onSnapshot =
        [weak = std::weak_ptr<StatusBarController*>(self_)](const ScanSnapshot& snapshot) {
            if (const auto self = weak.lock()) {
                (*self)->handleSnapshot(snapshot);
            }
        };
}

void StatusBarController::handleSnapshot(const ScanSnapshot& snapshot) {
    // Kept before anything else so the re-syncs, lookups and item list that run later see this
    // scan.
    lastSnapshot_ = snapshot;
    overflowPanel_.update(snapshot);
    // The store must be updated here, before the badge below reads its current status back.
    context_.scanStatusStore.update(snapshot, context_.panel.accessibilityTrustChecker());
    if (perAppHotKeyRuntime_) {
        perAppHotKeyRuntime_->sync(snapshot);
    }
    // The status just made holds the count the badge shows, worked out once per scan.
    updateBadgeForOverflow(context_.scanStatusStore.current()->hiddenCount);
}

void StatusBarController::updateBadgeForOverflow(std::int64_t count) {
    if (!statusItem_ || !statusItem_->hasButton()) {
        return;
    }
    // A count of 0 or less clears the title; 3 shows as " 3", with a leading space.
    statusItem_->setTitle(count < 1 ? std::string() : " " + std::to_string(count));
}

void StatusBarController::wireQuickAccessShortcut() {
    const auto stored = context_.preferences.defaults().stringForKey(
        AppPreferences::quickAccessModifierShortcutKey);
    // A stored "none" leaves no controller at all; any other stored value, or none stored, goes
    // through the preference's own reading.
    if (stored && *stored == "none") {
        return;
    }
    applyQuickAccessShortcutChange(context_.preferences.quickAccessModifierShortcut());
}

void StatusBarController::applyQuickAccessShortcutChange(QuickAccessModifierShortcut shortcut) {
    // The old controller is stopped and dropped before any new one starts, so at most one watches
    // the modifiers, and `none` leaves none.
    if (quickAccessShortcutController_) {
        quickAccessShortcutController_->stop();
        quickAccessShortcutController_.reset();
    }
    if (shortcut == QuickAccessModifierShortcut::none) {
        return;
    }
    quickAccessShortcutController_ = std::make_unique<ModifierPairShortcutController>(
        context_.services.eventMonitors, context_.services.mainLoop, shortcut,
        weakly([](StatusBarController& hub) { hub.handleQuickAccessShortcut(); }));
    quickAccessShortcutController_->start();
}

void StatusBarController::wirePanelCallbacks() {
    overflowPanel_.onRequestRefresh =
        weakly([](StatusBarController& hub) { hub.poller_.scan("panel-refresh", true); });
    overflowPanel_.onRequestPreferences =
        weakly([](StatusBarController& hub) { hub.showPreferences(); });
    overflowPanel_.onRescueWindowClosed = weakly([](StatusBarController& hub) {
        // The program goes back to the accessory policy only when the preferences window is not
        // still up.
        if (!hub.isPreferencesWindowVisible()) {
            hub.setActivationPolicy(platform::NSApplicationActivationPolicyAccessory);
        }
    });
    overflowPanel_.onPerAppHotKeyBindingsChanged =
        weakly([](StatusBarController& hub) { hub.resyncPerAppHotKeys(); });
}

bool StatusBarController::isPanelWindowVisible() const {
    const QWidget* window = overflowPanel_.rescueWindowController();
    return window != nullptr && window->isVisible();
}

bool StatusBarController::isPreferencesWindowVisible() const {
    const QWidget* window = preferencesWindow_ ? preferencesWindow_->window() : nullptr;
    return window != nullptr && window->isVisible();
}

bool StatusBarController::isRecordingShortcut(const QWidget& keyWindow) const {
    // Two cases: the panel's own window while its per-app capture item is active, or any window
    // whose focused widget is a capture field.
    if (&keyWindow == panelWindow() && overflowPanel_.activeHotKeyCaptureItem()) {
        return true;
    }
    return qobject_cast<const HotKeyCaptureField*>(keyWindow.focusWidget()) != nullptr;
}

void StatusBarController::resyncPerAppHotKeys() {
    // Nothing to sync before the first scan; otherwise the runtime and the panel both take the
    // kept snapshot again.
    if (!lastSnapshot_) {
        return;
    }
    if (perAppHotKeyRuntime_) {
        perAppHotKeyRuntime_->sync(*lastSnapshot_);
    }
    overflowPanel_.update(*lastSnapshot_);
}

void StatusBarController::presentPerAppHotKeySetup(PerAppHotKeySetupSource source,
                                                   std::optional<AXMenuBarItemRecord> fixedItem,
                                                   std::function<void()> refreshManager) {
    // The gate is refreshed first so the setup list opens in the current trust state.
    refreshAvailability();
    const std::weak_ptr<StatusBarController*> weak(self_);
    overflowPanel_.presentShortcutSetupWindow(source, std::move(fixedItem),
                                              [weak, refreshManager = std::move(refreshManager)] {
                                                  if (const auto self = weak.lock()) {
                                                      (*self)->resyncPerAppHotKeys();
                                                  }
                                                  if (refreshManager) {
                                                      refreshManager();
                                                  }
                                              });
}

std::optional<AXMenuBarItemRecord>
StatusBarController::resolvePerAppHotKeyItem(const PerAppHotKeyBinding& binding) const {
    if (!lastSnapshot_) {
        return std::nullopt;
    }
    // Looks the binding up among the items of the last scan, answering whatever the resolver
    // finds.
    return PerAppHotKeyResolver::item(binding, lastSnapshot_->items);
}

void StatusBarController::refreshAvailability() {
    // The trust check is only read, never prompting: it picks `available` or `needsAccessibility`,
    // and `applyGateToUI` shows the choice.
    overflowPanel_.availability = context_.panel.accessibilityTrustChecker()
                                      ? OverflowPanelAvailability::available
                                      : OverflowPanelAvailability::needsAccessibility;
    overflowPanel_.applyGateToUI();
}

void StatusBarController::setActivationPolicy(platform::NSApplicationActivationPolicy policy) {
    context_.services.workspace.setActivationPolicy(policy);
}

void StatusBarController::showRescuePanel() {
    refreshAvailability();
    setActivationPolicy(platform::NSApplicationActivationPolicyRegular);
    overflowPanel_.presentInRescueWindow();
}

void StatusBarController::statusItemClicked() {
    if (!statusItem_ || !statusItem_->hasButton()) {
        return;
    }
    refreshAvailability();
    // The regular policy is set before the toggle, whether it opens or closes the window.
    setActivationPolicy(platform::NSApplicationActivationPolicyRegular);
    if (isPanelWindowVisible()) {
        overflowPanel_.closeCurrentPresentation();
    } else {
        overflowPanel_.presentInRescueWindow();
    }
}

void StatusBarController::handleQuickAccessShortcut() {
    refreshAvailability();
    // Unlike a click, this always opens, even when the window is already shown.
    showRescuePanel();
}

void StatusBarController::showPreferences() {
    // Made and wired only on first use or after a close dropped it, each time from
    // `context_.preferencesWindow`; later calls only show the window.
    if (!preferencesWindow_) {
        preferencesWindow_ =
            std::make_unique<PreferencesWindowController>(context_.preferencesWindow);
        wirePreferencesWindow(*preferencesWindow_);
    }
    setActivationPolicy(platform::NSApplicationActivationPolicyRegular);
    preferencesWindow_->showWindow();
}

void StatusBarController::wirePreferencesWindow(PreferencesWindowController& window) {
    const std::weak_ptr<StatusBarController*> weak(self_);
    window.onQuickAccessShortcutChanged = [weak](QuickAccessModifierShortcut shortcut) {
        if (const auto self = weak.lock()) {
            (*self)->applyQuickAccessShortcutChange(shortcut);
        }
    };
    // The panel reads the stored scope again; the value passed along is not needed.
    window.onPanelScopeChanged = [weak](OverflowPanelScope) {
        if (const auto self = weak.lock()) {
            (*self)->overflowPanel_.reloadScopeFromPreferences();
        }
    };
    // The item list comes from the last scan as a copy; none before the first scan or once the hub
    // is gone.
    window.setMenuBarItemsProvider([weak]() -> std::optional<std::vector<AXMenuBarItemRecord>> {
        const auto self = weak.lock();
        if (!self || !(*self)->lastSnapshot_) {
            return std::nullopt;
        }
        return (*self)->lastSnapshot_->items;
    });
    window.onPerAppHotKeyBindingsChanged =
        weakly([](StatusBarController& hub) { hub.resyncPerAppHotKeys(); });
    window.onAddPerAppHotKeyShortcut =
        [weak](PreferencesWindowController::RefreshCallback refresh) {
            if (const auto self = weak.lock()) {
                (*self)->presentPerAppHotKeySetup(PerAppHotKeySetupSource::managerAdd, std::nullopt,
                                                  std::move(refresh));
            }
        };
    window.onChangePerAppHotKeyShortcut =
        [weak](const PerAppHotKeyBinding& binding,
               PreferencesWindowController::RefreshCallback refresh) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // When the binding resolves to no item in the last scan, no setup window opens.
            if (auto item = (*self)->resolvePerAppHotKeyItem(binding)) {
                (*self)->presentPerAppHotKeySetup(PerAppHotKeySetupSource::managerChange,
                                                  std::move(item), std::move(refresh));
            }
        };
    window.onScanIntervalChanged = [weak](double seconds) {
        // A new interval goes straight to the poller.
        if (const auto self = weak.lock()) {
            (*self)->poller_.updateInterval(seconds);
        }
    };
    // Dropping the controller here is safe: it releases its window once the close has returned.
    window.onClose = weakly([](StatusBarController& hub) {
        // Dropping the controller first makes the next `showPreferences` build and wire a fresh
        // one, and makes the window count as not visible.
        hub.preferencesWindow_.reset();
        hub.setActivationPolicy(platform::NSApplicationActivationPolicyAccessory);
    });
}

} // namespace Parlowen
