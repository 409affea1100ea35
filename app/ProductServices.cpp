/*
 * Builds the running program's services once. `make` picks the simulated desktop, compiled-in or
 * loaded from a file, then makes the per-user folder, the notification centre, the running-copies
 * registry, the login items and the hotkey registry, each from parts made before it. `services`
 * merges the desktop's simulated parts with these native ones. This process's own registration
 * comes later from `registerRunningCopy`; it, the registry and the centre sit behind `leaving_`,
 * so `withdrawRunningCopy` can run on another thread while `endRunningCopy` takes them away on the
 * main thread.
 */
#include "app/ProductServices.h"

#include "platform/Logger.h"
#include "platform/linux/BuiltBundleInfo.h"
#include "platform/linux/NotificationSockets.h"
#include "platform/linux/PerUserFolder.h"
#include "platform/qt/QtURLOpener.h"
#include "platform/sim/SimAppServices.h"
#include "platform/sim/SimWorkspace.h"

#include <unistd.h>

namespace Parlowen {

namespace {
constexpr const char* subsystem = "app.tessaline.Tessaline";

// The autostart entry gets the path /proc/self/exe links to, or the bare name "tessaline" when
// that link cannot be read.
std::filesystem::path executablePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("tessaline") : path;
}
} // namespace

// Members initialize in declaration order, so `clock_` exists before `launchDate_` and `mainLoop_`
// read it.
ProductServices::ProductServices()
    : launchDate_(clock_.wallNow()), mainLoop_(std::make_unique<platform::qt::QtRunLoop>(clock_)),
      bundle_(platform::native::builtBundleInfo()),
      environment_(platform::currentProcessEnvironment()) {}

ProductServices::~ProductServices() {
    // The registry and the centre deliver on the loop and read the desktop; they go first.
    endRunningCopy();
    hotKeyRegistry_.reset();
}

// The three pointers are moved out under the lock and destroyed after it is released: a concurrent
// `withdrawRunningCopy` waits only for the moves and then finds nulls, and no destruction holds
// `leaving_`. The centre goes last, after both registries that were given it. A second call moves
// out nulls and resets nothing.
void ProductServices::endRunningCopy() {
    std::unique_lock lock(leaving_);
    auto registration = std::move(registration_);
    auto runningCopies = std::move(runningCopies_);
    auto notifications = std::move(notifications_);
    lock.unlock();
    registration.reset();
    runningCopies.reset();
    notifications.reset();
}

// Holds the lock throughout, so `endRunningCopy` cannot destroy what is being withdrawn; either
// pointer may be null, before the registration or after that end.
void ProductServices::withdrawRunningCopy() {
    const std::lock_guard lock(leaving_);
    if (registration_) {
        registration_->withdraw();
    }
    if (notifications_) {
        notifications_->withdraw();
    }
}

// Both paths follow from the folder and the process id alone, whether or not the files exist yet.
std::vector<std::filesystem::path> ProductServices::runningCopyFiles() const {
    if (!perUserFolder_) {
        return {};
    }
    return {platform::native::RunningCopiesRegistry::entryPath(*perUserFolder_, ::getpid()),
            platform::native::NotificationSockets::socketPath(*perUserFolder_, ::getpid())};
}

std::variant<std::unique_ptr<ProductServices>, std::string>
ProductServices::make(const std::string& desktopPath) {
    // Plain `new`, since `make_unique` cannot reach the private constructor; on an unusable
    // description this product is destroyed as the error returns.
    std::unique_ptr<ProductServices> product(new ProductServices());
    if (desktopPath.empty()) {
        product->desktop_ = std::make_unique<platform::sim::SimulatedDesktop>(
            platform::sim::SimulatedDesktop::defaultDescription(), *product->mainLoop_);
    } else {
        auto loaded = platform::sim::loadDesktopDescription(desktopPath);
        if (auto* error = std::get_if<platform::sim::DescriptionError>(&loaded)) {
            return "the desktop description " + desktopPath + " is not usable: " + error->text();
        }
        product->desktop_ = std::make_unique<platform::sim::SimulatedDesktop>(
            std::get<platform::sim::DesktopDescription>(std::move(loaded)), *product->mainLoop_);
    }
    const platform::Logger logger(product->log_, product->clock_, subsystem, "Platform");
    // The folder is optional: the centre and the registry below get it as `prepare` answers it,
    // empty or not.
    product->perUserFolder_ = platform::native::PerUserFolder::prepare(
        platform::native::PerUserFolder::defaultPath(product->environment_), logger);
    product->notifications_ =
        std::make_unique<platform::native::SocketDistributedNotificationCenter>(
            product->perUserFolder_, *product->mainLoop_, product->log_);
    product->runningCopies_ = std::make_unique<platform::native::RunningCopiesRegistry>(
        product->perUserFolder_, *product->notifications_, logger, std::nullopt);
    product->loginItems_ = std::make_unique<platform::native::XdgAutostartLoginItems>(
        platform::native::XdgAutostartLoginItems::defaultEntryPath(product->environment_),
        executablePath(), "Tessaline");
    product->hotKeyRegistry_ = std::make_unique<HotKeyRegistry>(
        product->desktop_->appServices().hotKeys, *product->mainLoop_);
    // URLs other than the Accessibility settings leave the simulation for the real desktop.
    product->desktop_->appServices().workspace.setURLHandler(
        [](const std::string& url) { return platform::qt::QtURLOpener::openURL(url); });
    return product;
}

platform::PlatformServices ProductServices::services() {
    platform::PlatformServices simulated = desktop_->services();
    return platform::PlatformServices{simulated.accessibility,
                                      simulated.windowServer,
                                      simulated.events,
                                      simulated.displays,
                                      simulated.workspace,
                                      *mainLoop_,
                                      clock_,
                                      *bundle_,
                                      log_,
                                      environment_,
                                      *loginItems_,
                                      simulated.statusBar,
                                      simulated.hotKeys,
                                      simulated.eventMonitors,
                                      *notifications_,
                                      *runningCopies_};
}

void ProductServices::registerRunningCopy(std::function<void()> onActivate) {
    const auto bundleIdentifier = bundle_->bundleIdentifier();
    // Nothing is registered twice, nor without a bundle identifier.
    if (registration_ || !bundleIdentifier) {
        return;
    }
    const platform::Logger logger(log_, clock_, subsystem, "Platform");
    // Built outside the lock; only the store into `registration_` holds it, so a withdraw on
    // another thread never waits for this construction.
    auto registration = std::make_unique<platform::native::RunningCopiesRegistry>(
        perUserFolder_, *notifications_, logger,
        platform::native::RunningCopiesRegistry::Registration{*bundleIdentifier, launchDate_});
    registration->setActivationHandler(
        [onActivate = std::move(onActivate)](platform::NSApplicationActivationOptions) {
            if (onActivate) {
                onActivate();
            }
        });
    const std::lock_guard lock(leaving_);
    registration_ = std::move(registration);
}

} // namespace Parlowen
