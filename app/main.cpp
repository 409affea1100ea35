// The tessaline program: picks the launch mode from the command line and either hands the
// process to an unattended runner or starts the application with its delegate.

#include "Parlowen/Hotkeys/PerAppHotKeyRuntime.h"
#include "Parlowen/Opening/ActionRunner.h"
#include "Parlowen/QuickOpen/QuickOpenSearchMatcher.h"
#include "Parlowen/Settings/AppPreferences.h"
#include "Parlowen/Status/ScanStatusStore.h"
#include "Parlowen/Telemetry/CrashReporter.h"
#include "Parlowen/Telemetry/SentrySmokeTestRunner.h"
#include "Parlowen/Updates/SparkleUpdateSmokeRunner.h"
#include "Parlowen/Updates/UpdaterController.h"
#include "app/AppDelegate.h"
#include "app/DisplayLoss.h"
#include "app/EndWatchdog.h"
#include "app/LaunchDiagnostics.h"
#include "app/LaunchMode.h"
#include "app/OpenFilesLimit.h"
#include "app/ProductServices.h"
#include "app/TerminationSignals.h"
#include "platform/StandardError.h"
#include "platform/StandardErrorLogSink.h"
#include "platform/SystemClock.h"
#include "platform/UserDefaults.h"
#include "platform/linux/BuiltBundleInfo.h"
#include "ui/Design/TessalineAppearance.h"
#include "ui/Desktop/DesktopWindow.h"
#include "ui/Desktop/SimulatedKeyboard.h"
#include "ui/Snapshots/VisualSnapshotRunner.h"
#include "ui/Updates/UpdateDialogPresenter.h"
#include "ui/Updates/UpdateFoundWindow.h"
#include "ui/Updates/UpdateProgressWindow.h"

#include <QApplication>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace {
using namespace Parlowen;

// Set once and kept for the whole process: the mode, the application and the delegate.
LaunchMode launchMode = LaunchMode::product;
std::unique_ptr<QApplication> application;
std::unique_ptr<AppDelegate> appDelegate;
// What the application's windows and the delegate use; ended before the application.
std::unique_ptr<ProductServices> product;
std::unique_ptr<UpdateDialogPresenter> updatePresenter;
std::unique_ptr<DesktopWindow> desktopWindow;
// Work of our own that the start begins: the search's warm-up and this copy's place among the
// running copies. It begins only while no end has: whoever runs the end's last step, the main
// thread or the watchdog, closes the start first, in turn with it. The warm-up is joined by the
// end; a thread still running at exit is joined, never left to abort the exit.
std::jthread searchWarmUp;
std::mutex startTurn;
bool startClosed = false;
// Set once an end has run: main's own, or the one of an exit() from inside the event loop.
bool ended = false;
std::thread::id mainThread;

void closeTheStart() {
    const std::lock_guard turn(startTurn);
    startClosed = true;
    if (searchWarmUp.joinable()) {
        searchWarmUp.join();
    }
}

// The search's transliterator takes a large part of a second to build: not on the first
// keystroke. A warm-up that cannot be had (no thread or memory to spare) is left to the first
// search.
void warmUpTheSearch() {
    try {
        searchWarmUp = std::jthread([] {
            try {
                QuickOpenSearchMatcher::warmUp();
            } catch (const std::bad_alloc&) {
            }
        });
    } catch (const std::system_error&) {
    }
}

// The end's first part, whatever ends the program: work of our own stops, so that no thread of
// ours outlives it (the search's warm-up; the updater, once a waiting update is swapped in).
// Nothing of it starts once the watchdog has taken over a signalled end.
void stopOwnWork() {
    EndWatchdog::beginOnMainThread();
    closeTheStart();
    if (appDelegate) {
        appDelegate->applicationWillTerminate();
    }
}

// The end's last step, whoever runs it: nothing of the start begins any more, this copy leaves
// the running copies (its record and notification socket: `leave` is the product's way for the
// thread that runs it), and settings changes that still wait for another process's lock get
// their last, bounded chance.
void leaveRunningCopiesAndSaveSettings(void (ProductServices::*leave)()) {
    closeTheStart();
    if (product) {
        (product.get()->*leave)();
    }
    platform::UserDefaults::standard()->synchronize();
}

// The main thread's last step of an end with `status`. The windows, which use the copy's
// services, are gone or never go. When a signalled end found the main thread stuck, the
// watchdog has run the step in its stead, and the main thread only waits for its exit.
void endOnMainThread(int status) {
    EndWatchdog::claimLastStep(status);
    leaveRunningCopiesAndSaveSettings(&ProductServices::endRunningCopy);
    EndWatchdog::lastStepDone();
}

// Ends everything in order, the application last, so that no window outlives it.
int finish(int status) {
    stopOwnWork();
    desktopWindow.reset();
    appDelegate.reset();
    updatePresenter.reset();
    endOnMainThread(status);
    product.reset();
    application.reset();
    EndWatchdog::stop();
    ended = true;
    return status;
}

// When the connection to the display breaks, exit(1) is called from inside the event loop: by
// Qt's X11 platform, or by Xlib's I/O error handler (see DisplayLoss). exit() would run the
// destructors of the objects above: windows, the delegate and the application torn down under
// Qt's own frames, with no display, beside threads of ours. So an exit() that comes on the main
// thread before main's own end runs only what every end runs, and ends the process there with
// exit()'s status, running no more destructors. glibc's on_exit() rather than atexit(): it
// hands the status over. A display that goes away once a signal asked for the end (the
// terminal closing over `xvfb-run`, whose server ends with it) does not change that end: it
// stays the one asked for, status 0.
void endAtAnExitFromTheLoop(int status, void*) {
    if (std::this_thread::get_id() != mainThread || ended) {
        return;
    }
    ended = true;
    const int endStatus = TerminationSignals::endRequested() ? 0 : status;
    stopOwnWork();
    endOnMainThread(endStatus);
    std::cout.flush();
    std::fflush(nullptr);
    ::_exit(endStatus);
}

bool choosesPlatform(const std::vector<std::string>& arguments) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (platform != nullptr && *platform != '\0') ||
           std::find(arguments.begin(), arguments.end(), "-platform") != arguments.end();
}

bool hasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

int runSentrySmoke(const std::vector<std::string>& arguments) {
    static const auto bundle = platform::native::builtBundleInfo();
    static platform::StandardErrorLogSink log;
    static const platform::SystemClock clock;
    auto environment = platform::currentProcessEnvironment();
    auto folder = CrashReporter::defaultCrashReportFolder(environment);
    CrashReporter::setShared(std::make_unique<CrashReporter>(
        AppPreferences::shared(),
        CrashReporter::Services{*bundle, log, clock, std::move(environment), std::move(folder)}));
    return SentrySmokeTestRunner::run(arguments);
}

// A reveal leaves the program regular only while one of its own windows is up; the simulated
// desktop's window stands for the screen, not for a window of the program.
ActionRunner::LiveSettings actionRunnerSettings() {
    ActionRunner::LiveSettings settings;
    settings.hasVisibleWindow = [] { return appDelegate && appDelegate->hasVisibleWindow(); };
    return settings;
}

std::unique_ptr<StatusBarController> makeStatusBar(ProductServices& product) {
    const platform::PlatformServices services = product.services();
    auto runtime = std::make_unique<PerAppHotKeyRuntime>(PerAppHotKeyRuntime::Configuration::live(
        services, product.hotKeyRegistry(), actionRunnerSettings()));

    auto panel = OverflowPanelController::Dependencies::production(services);
    panel.hotKeyRegistry = &product.hotKeyRegistry();
    panel.actionRunner = [runner = ActionRunner::Configuration::live(
                              services, actionRunnerSettings())](const AXMenuBarItemRecord& item) {
        return ActionRunner::runPreferredActions(item, runner);
    };

    auto preferences = PreferencesServices::production(services);
    preferences.updaterProvider = []() -> PreferencesUpdater* {
        return appDelegate ? appDelegate->updater() : nullptr;
    };
    preferences.applyCrashReportingConsent = [](bool enabled) {
        CrashReporter::shared().applyConsent(enabled);
    };
    preferences.telemetryReporter = [](const DiagnosticTelemetryEvent& event) {
        CrashReporter::shared().captureDiagnosticEvent(event, std::nullopt);
    };
    return std::make_unique<StatusBarController>(
        StatusBarController::Context{services, AppPreferences::shared(), ScanStatusStore::shared(),
                                     std::move(panel), std::move(preferences)},
        std::move(runtime));
}
} // namespace

int main(int argc, char** argv) {
    mainThread = std::this_thread::get_id();
    const std::vector<std::string> arguments(argv, argv + argc);
    launchMode = detectLaunchMode(arguments);
    if (launchMode == LaunchMode::sentrySmoke) {
        return runSentrySmoke(arguments);
    }
    const auto desktopPath = desktopDescriptionPath(arguments, std::getenv("TESSALINE_DESKTOP"));
    if (!desktopPath) {
        platform::StandardError::say(
            "tessaline: --desktop needs the path of a desktop description after it\n");
        return 2;
    }
    if (!choosesPlatform(arguments)) {
        if (runsWithoutDisplay(launchMode, arguments)) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else if (!hasDisplay()) {
            platform::StandardError::say(
                "tessaline: no display to show the simulated desktop on; run it under one, or "
                "without one as: xvfb-run -s \"-screen 0 2560x1600x24\" make run\n");
            return 1;
        }
    }
    if (const auto tooFew = OpenFilesLimit::raise()) {
        platform::StandardError::say(*tooFew + "\n");
        return 1;
    }
    TessalineAppearance::prepareEnvironment();
    TerminationSignals::failWritesInsteadOfEnding();
    DisplayLoss::failTheStartInOneLine();
    application = std::make_unique<QApplication>(argc, argv);
    DisplayLoss::startWentThrough(QGuiApplication::platformName() == QLatin1String("xcb"));
    TessalineAppearance::install(*application);
    QApplication::setQuitOnLastWindowClosed(false);

    auto made = ProductServices::make(*desktopPath);
    if (auto* error = std::get_if<std::string>(&made)) {
        platform::StandardError::say("tessaline: " + *error + "\n");
        return finish(2);
    }
    product = std::move(std::get<0>(made));
    const platform::PlatformServices services = product->services();

    if (launchMode == LaunchMode::updateSmoke) {
        services.workspace.setActivationPolicy(platform::NSApplicationActivationPolicyAccessory);
        return finish(SparkleUpdateSmokeRunner::run(
            arguments,
            {update::UpdateHost::fromBundle(services.bundle), AppPreferences::shared().defaults(),
             services.mainLoop, std::cout, std::cerr}));
    }
    if (wantsVisualSnapshot(arguments)) {
        services.workspace.setActivationPolicy(platform::NSApplicationActivationPolicyAccessory);
        return finish(VisualSnapshotRunner::run(arguments, {services, std::cout, std::cerr}));
    }

    services.workspace.setActivationPolicy(launchMode == LaunchMode::debug
                                               ? platform::NSApplicationActivationPolicyRegular
                                               : platform::NSApplicationActivationPolicyAccessory);
    updatePresenter = std::make_unique<UpdateDialogPresenter>();
    AppDelegate::Context context{
        launchMode,
        services,
        AppPreferences::shared(),
        std::make_unique<SingleInstanceGuard>(
            services.bundle.bundleIdentifier(), ::getpid(), product->launchDate(),
            SingleInstancePolicy(),
            SingleInstanceFileLock::defaultLock(services.environment, product->lockHolders(),
                                                platform::Logger(services.log, services.clock,
                                                                 "app.tessaline.Tessaline",
                                                                 "SingleInstance")),
            services.runningCopies, services.distributedNotifications),
        [] { CrashReporter::shared().startIfConsented(); },
        [] { return makeStatusBar(*product); },
        [services] {
            return std::make_shared<UpdaterController>(
                update::UpdaterEnvironment{update::UpdateHost::fromBundle(services.bundle),
                                           AppPreferences::shared().defaults(), services.mainLoop,
                                           std::nullopt},
                *updatePresenter, services.workspace,
                platform::NotificationCenter::defaultCenter());
        },
        [](int status) { QCoreApplication::exit(status); },
        [&clock = services.clock](std::string_view event) {
            LaunchDiagnostics::write(event, clock.wallNow());
        },
        [services] {
            return std::make_unique<OnboardingWindowController>(
                OnboardingWindowController::Dependencies::production(services));
        },
        [] { return std::make_unique<DesktopWindow>(product->desktop()); }};
    appDelegate = std::make_unique<AppDelegate>(std::move(context));
    EndWatchdog::start(
        [] { leaveRunningCopiesAndSaveSettings(&ProductServices::withdrawRunningCopy); });
    TerminationSignals::quitApplicationOnSignal(*platform::UserDefaults::standard());
    for (const auto& file : product->runningCopyFiles()) {
        TerminationSignals::removeAtAnEndAtOnce(file);
    }
    // Registered once the application, the services and the delegate exist: exit() runs it
    // before the destructor of every static made so far, Qt's own among them.
    ::on_exit(endAtAnExitFromTheLoop, nullptr);

    services.mainLoop.post([] {
        appDelegate->applicationDidFinishLaunching();
        if (appDelegate->isDuplicate() || !appDelegate->statusBar()) {
            return;
        }
        StatusBarController& hub = *appDelegate->statusBar();
        {
            const std::lock_guard turn(startTurn);
            if (startClosed || TerminationSignals::endRequested()) {
                return;
            }
            warmUpTheSearch();
            product->registerRunningCopy([] {
                if (desktopWindow) {
                    desktopWindow->raise();
                    desktopWindow->activateWindow();
                }
            });
        }
        desktopWindow = std::make_unique<DesktopWindow>(product->desktop());
        desktopWindow->ownItemImage = [&hub] {
            return hub.statusItem() ? hub.statusItem()->image() : platform::NSImage{};
        };
        desktopWindow->ownItemTitle = [&hub] {
            return hub.statusItem() ? hub.statusItem()->title() : std::string();
        };
        desktopWindow->keyboard().isRecordingShortcut = [&hub](const QWidget& keyWindow) {
            return hub.isRecordingShortcut(keyWindow);
        };
        desktopWindow->onReopen = [] { appDelegate->applicationShouldHandleReopen(true); };
        desktopWindow->onClosed = [] { QCoreApplication::quit(); };
        desktopWindow->show();
        // The onboarding window opened during start-up stays in front of the desktop.
        if (const auto* onboarding = appDelegate->onboarding();
            onboarding && onboarding->window()) {
            onboarding->window()->raise();
            onboarding->window()->activateWindow();
        }
    });
    int status = 1;
    try {
        status = QApplication::exec();
    } catch (const std::bad_alloc&) {
        // Qt's loop lets what a handler threw through once it is out of its frames: the program
        // ends in order rather than by std::terminate.
        platform::StandardError::say("tessaline: out of memory; ending\n");
    } catch (const std::system_error& error) {
        // A thread or descriptor that could not be had, under a limit.
        platform::StandardError::say(std::string("tessaline: ending: ") + error.what() + "\n");
    }
    return finish(status);
}
