/*
 * Drives the application by launch mode. Product mode becomes an accessory app, checks for a
 * running copy, then builds the status bar, poller, updater and onboarding in that order; debug
 * mode shows the debug panel beside an optional simulated desktop; the smoke modes only log and
 * terminate. Callbacks given to windows, the notification observer and the main loop capture a
 * weak_ptr to self_, so after the destructor resets it every late callback does nothing.
 * onboardingWasPresentedThisLaunch_ ties presentOnboarding, onboardingCompleted and the launch
 * rule together so the rescue panel is posted once.
 */
#include "app/AppDelegate.h"

#include "Parlowen/Updates/UpdaterController.h"
#include "ui/Debug/DebugPanelController.h"
#include "ui/Desktop/DesktopWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Parlowen {

namespace {

// Centres the debug panel, with the simulated desktop beside it: to its right when the screen is
// wide enough for both, else above it when it is tall enough; else the panel alone is centred.
void placeDebugWindows(QWidget& panel, QWidget* desktop) {
    // Without a primary screen the windows stay where they are.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize panelSize = panel.frameGeometry().size();
    const QSize desktopSize = desktop ? desktop->frameGeometry().size() : QSize();
    constexpr int gap = 16;
    const QSize sideBySide(panelSize.width() + gap + desktopSize.width(),
                           std::max(panelSize.height(), desktopSize.height()));
    const QSize stacked(std::max(panelSize.width(), desktopSize.width()),
                        desktopSize.height() + gap + panelSize.height());
    if (desktop && sideBySide.width() <= area.width() && sideBySide.height() <= area.height()) {
        // Example: area 1920x1080 at the origin, panel 600x400, desktop 800x600 gives sideBySide
        // 1416x600; origin is (960,540)-(708,300) = (252,240), and the desktop goes to (868,240).
        const QPoint origin = area.center() - QPoint(sideBySide.width(), sideBySide.height()) / 2;
        panel.move(origin);
        desktop->move(origin + QPoint(panelSize.width() + gap, 0));
    } else if (desktop && stacked.height() <= area.height()) {
        // The horizontal offset is clamped at 0, so a stack wider than the area starts at its left
        // edge; the height already fits by the test above.
        const QPoint origin(area.left() + std::max(0, (area.width() - stacked.width()) / 2),
                            area.top() + (area.height() - stacked.height()) / 2);
        desktop->move(origin);
        panel.move(origin + QPoint(0, desktopSize.height() + gap));
    } else {
        panel.move(area.center() - QPoint(panelSize.width(), panelSize.height()) / 2);
    }
}

} // namespace

// self_ holds this, so callbacks can keep a weak_ptr that expires when the delegate goes away.
AppDelegate::AppDelegate(Context context)
    : context_(std::move(context)), self_(std::make_shared<AppDelegate*>(this)) {}

AppDelegate::~AppDelegate() {
    // Reset first, so a callback that fires during the teardown below finds no delegate.
    self_.reset();
    // A zero token means no observer was added, which is the case outside product mode.
    if (activationObserver_ != 0) {
        context_.services.distributedNotifications.removeObserver(activationObserver_);
    }
}

void AppDelegate::writeLaunchDiagnostic(std::string_view event) {
    // The hook is optional; when unset the event is dropped.
    if (context_.writeLaunchDiagnostic) {
        context_.writeLaunchDiagnostic(event);
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    auto& workspace = context_.services.workspace;
    switch (context_.mode) {
    case LaunchMode::product: {
        workspace.setActivationPolicy(platform::NSApplicationActivationPolicyAccessory);
        // Listening before the lock is taken: a copy that finds the lock held can only have
        // found it after this process could hear its request.
        activationObserver_ = context_.services.distributedNotifications.addObserver(
            std::string(SingleInstanceGuard::activationRequestNotification),
            context_.services.bundle.bundleIdentifier(),
            [weak = std::weak_ptr<AppDelegate*>(self_)](const platform::DistributedNotification&) {
                const auto self = weak.lock();
                // A duplicate ignores the request, and so does a process whose status bar is not
                // yet built by startProductExperience.
                if (self && !(*self)->isDuplicate_ && (*self)->statusBar_) {
                    (*self)->existingInstanceActivationRequested();
                }
            });
        // A true result means another process holds the lock and has been asked to come forward;
        // this one ends without starting the product.
        if (context_.singleInstanceGuard &&
            context_.singleInstanceGuard->requestExistingInstanceActivationIfNeeded()) {
            isDuplicate_ = true;
            // Turned away by another user's process, the start failed: no copy comes forward.
            const bool failed = context_.singleInstanceGuard->turnedAwayByAnotherUser();
            writeLaunchDiagnostic(failed ? "lock-held-by-another-user-exit"
                                         : "duplicate-instance-exit");
            // Status 1 only when the lock belongs to another user's process.
            context_.terminate(failed ? 1 : 0);
            return;
        }
        startProductExperience();
        return;
    }
    case LaunchMode::debug:
        workspace.setActivationPolicy(platform::NSApplicationActivationPolicyRegular);
        startDebugPanel();
        return;
    // The smoke modes are not meant to reach the delegate; reaching it only logs and ends with
    // status 0.
    case LaunchMode::sentrySmoke:
        writeLaunchDiagnostic("sentry-smoke-unexpected-app-launch");
        context_.terminate(0);
        return;
    case LaunchMode::updateSmoke:
        writeLaunchDiagnostic("update-smoke-unexpected-app-launch");
        context_.terminate(0);
        return;
    }
}

void AppDelegate::startDebugPanel() {
    writeLaunchDiagnostic("debug-panel");
    debugController_ =
        std::make_unique<DebugPanelController>(context_.services, context_.preferences);
    // The debug panel is the mode's one window of its own: closing it ends the run. Closing the
    // simulated desktop ends it too, as it ends the product.
    const auto terminate = [weak = std::weak_ptr<AppDelegate*>(self_)] {
        if (const auto self = weak.lock()) {
            (*self)->context_.terminate(0);
        }
    };
    debugController_->onClosed = terminate;
    if (context_.makeDesktopWindow) {
        debugDesktopWindow_ = context_.makeDesktopWindow();
        debugDesktopWindow_->onClosed = terminate;
        // Reopening the simulated desktop goes through applicationShouldHandleReopen, which in
        // debug mode shows the panel again if it is hidden.
        debugDesktopWindow_->onReopen = [weak = std::weak_ptr<AppDelegate*>(self_)] {
            if (const auto self = weak.lock()) {
                (*self)->applicationShouldHandleReopen(true);
            }
        };
        debugDesktopWindow_->show();
    }
    QWidget& window = *debugController_->window();
    window.show();
    // Placed after both windows are shown, so frameGeometry reflects the shown windows.
    placeDebugWindows(window, debugDesktopWindow_.get());
    window.raise();
    window.activateWindow();
    context_.services.workspace.activateIgnoringOtherApps(true);
}

void AppDelegate::startProductExperience() {
    writeLaunchDiagnostic("product");
    // The first-run defaults are applied before crash reporting and the status bar read the
    // preferences.
    context_.preferences.applyFirstRunDefaultsIfNeeded();
    if (context_.startCrashReporting) {
        context_.startCrashReporting();
    }
    // The poller starts only after the button, shortcut and panel callbacks are wired.
    statusBar_ = context_.makeStatusBar();
    statusBar_->configureStatusButton();
    statusBar_->wirePoller();
    statusBar_->wireQuickAccessShortcut();
    statusBar_->wirePanelCallbacks();
    statusBar_->poller().start();
    const auto publicKey = platform::infoString(context_.services.bundle, platform::kSUPublicEDKey);
    // The updater needs both a factory and a key that canStart accepts; otherwise updater_ stays
    // null and applicationWillTerminate returns at once.
    if (context_.makeUpdater && UpdaterController::canStart(publicKey)) {
        updater_ = context_.makeUpdater();
    }
    presentOnboarding();
    // The panel is posted after launch only when launch-at-login is off in the preferences and in
    // the login items and no onboarding window opened; if one opened, onboardingCompleted posts
    // the panel instead.
    if (!context_.preferences.launchAtLogin() && !onboardingWasPresentedThisLaunch_ &&
        context_.services.loginItems.status() != platform::SMAppServiceStatusEnabled) {
        showRescuePanelLater();
    }
}

void AppDelegate::presentOnboarding() {
    // Without a factory, onboarding_ stays null and the flag stays false.
    if (!context_.makeOnboarding) {
        return;
    }
    onboarding_ = context_.makeOnboarding();
    const std::weak_ptr<AppDelegate*> weak(self_);
    onboarding_->onCompleted = [weak] {
        if (const auto self = weak.lock()) {
            (*self)->onboardingCompleted();
        }
    };
    onboarding_->onQuickAccessShortcutChanged = [weak](QuickAccessModifierShortcut shortcut) {
        const auto self = weak.lock();
        if (self && (*self)->statusBar_) {
            (*self)->statusBar_->applyQuickAccessShortcutChange(shortcut);
        }
    };
    // A window that is not needed completes inside this call, while the flag is still false,
    // so its completion opens nothing and the launch rule below decides.
    const bool presented = onboarding_->presentIfNeeded();
    onboardingWasPresentedThisLaunch_ = presented;
}

void AppDelegate::onboardingCompleted() {
    // The flag is read and cleared first, so a completion inside presentIfNeeded shows nothing and
    // a second completion cannot post the panel again.
    const bool wasPresented = onboardingWasPresentedThisLaunch_;
    onboardingWasPresentedThisLaunch_ = false;
    if (onboarding_) {
        // Released on the next turn: the completion runs inside one of the controller's own
        // handlers (a button, the permission poll, or `presentIfNeeded`).
        context_.services.mainLoop.post(
            [released = std::shared_ptr<OnboardingWindowController>(std::move(onboarding_))] {});
    }
    if (wasPresented) {
        showRescuePanelLater();
    }
}

void AppDelegate::showRescuePanelLater() {
    context_.services.mainLoop.post([weak = std::weak_ptr<AppDelegate*>(self_)] {
        const auto self = weak.lock();
        if (self && (*self)->statusBar_) {
            (*self)->statusBar_->showRescuePanel();
        }
    });
}

bool AppDelegate::bringOnboardingForward() {
    QWidget* window = onboarding_ ? onboarding_->window() : nullptr;
    if (window == nullptr) {
        return false;
    }
    auto& workspace = context_.services.workspace;
    // The regular policy is set before showing, so the window can be activated and take focus.
    workspace.setActivationPolicy(platform::NSApplicationActivationPolicyRegular);
    window->show();
    window->raise();
    window->activateWindow();
    workspace.activateIgnoringOtherApps(true);
    return true;
}

bool AppDelegate::hasVisibleWindow() const {
    const QWidget* window = onboarding_ ? onboarding_->window() : nullptr;
    return (window != nullptr && window->isVisible()) ||
           (statusBar_ && statusBar_->hasVisibleWindow());
}

bool AppDelegate::applicationShouldHandleReopen([[maybe_unused]] bool hasVisibleWindows) {
    switch (context_.mode) {
    case LaunchMode::sentrySmoke:
    case LaunchMode::updateSmoke:
        return false;
    case LaunchMode::product:
        // An onboarding window is brought forward first; with no status bar nothing else happens,
        // and the reopen still counts as handled.
        if (bringOnboardingForward() || !statusBar_) {
            return true;
        }
        // A visible preferences window is shown again; otherwise the rescue panel opens.
        if (statusBar_->isPreferencesWindowVisible()) {
            statusBar_->showPreferences();
        } else {
            statusBar_->showRescuePanel();
        }
        return true;
    case LaunchMode::debug:
        // Only a hidden panel is shown again; a visible one is left as it is.
        if (debugController_ && !debugController_->window()->isVisible()) {
            QWidget& window = *debugController_->window();
            window.show();
            window.raise();
            window.activateWindow();
        }
        return true;
    }
    // Reached only with a mode outside the enumerators.
    return true;
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const {
    // Product mode keeps running with no windows; only debug mode ends with its last one.
    return context_.mode == LaunchMode::debug;
}

void AppDelegate::existingInstanceActivationRequested() {
    writeLaunchDiagnostic("duplicate-instance-activation-request");
    if (!bringOnboardingForward() && statusBar_) {
        statusBar_->showRescuePanel();
    }
}

void AppDelegate::applicationWillTerminate() {
    if (!updater_) {
        return;
    }
    // An error from the install is logged, and quitting goes on either way.
    if (const auto error = updater_->standard().updater().installPendingUpdateOnQuit()) {
        platform::Logger(context_.services.log, context_.services.clock, "app.tessaline.Tessaline",
                         "Update")
            .error("the downloaded update was not installed: " + error->localizedDescription);
    }
    // The preferences ask for the updater each time, so they find none from here on.
    updater_.reset();
}

} // namespace Parlowen
