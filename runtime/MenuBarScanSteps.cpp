/*
 * Takes one snapshot of the menu bar items that the accessibility API exposes across running
 * applications. `scan` gathers the screens, a window-server frame index and the running apps once,
 * and packs them into a `ScanContext`. Then, for each eligible app, `scanApplication` reads its
 * application menu bar and its extras menu bar. `appendRecord` turns each child into a record: its
 * attributes, a frame in the screens' coordinate space, its screen, a visibility class, its owner
 * and display name, whether it is a candidate, and notes. The summary follows scan order, and only
 * after it is built are the records stably sorted.
 */
#include "runtime/MenuBarScanSteps.h"

#include "core/MenuBarItemDisplayNameResolver.h"
#include "core/MenuBarItemOwnerResolver.h"
#include "core/OverflowClassifier.h"
#include "core/ScreenCoordinateConverter.h"
#include "core/StableMergeSort.h"
#include "core/StatusItemCandidateFilter.h"
#include "core/StatusItemWindowFrameIndex.h"
#include "platform/IsoTimestamp.h"
#include "runtime/AXHelpers.h"
#include "runtime/RuntimeScreenProbe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <string_view>

namespace QelRuntime::MenuBarScanSteps {

namespace {

using platform::AXUIElement;
using platform::CGFloat;
using platform::CGRect;
using QelCore::FixtureMenuBarItemSourceHint;
using QelCore::ScreenSnapshot;

struct MenuBarSource {
    std::string_view attribute;
    FixtureMenuBarItemSourceHint sourceHint;
};

// Order matters: for each app the application menu is read before the menu extras, which fixes the
// order of summary lines and of records before sorting.
constexpr std::array<MenuBarSource, 2> menuBarSources{{
    {platform::kAXMenuBarAttribute, FixtureMenuBarItemSourceHint::applicationMenu},
    {platform::kAXExtrasMenuBarAttribute, FixtureMenuBarItemSourceHint::menuExtra},
}};

// What one scan shares between its items.
struct ScanContext {
    platform::Accessibility& accessibility;
    const std::vector<ScreenSnapshot>& screens;
    platform::CGFloat primaryScreenHeight;
    const QelCore::StatusItemWindowFrameIndex& frameIndex;
    const std::vector<QelCore::MenuBarItemRunningAppInfo>& runningApps;
    bool renderedFrameAssistEnabled;
};

// The application whose menu bar is being read.
struct ScannedApp {
    const platform::RunningApplication& application;
    const std::string& name;
};

// Where each description is kept: in the order the display name weighs them.
enum DescriptionSlot : std::size_t {
    // The enumerators are indices into `ChildAttributes::descriptions`, which holds exactly five
    // entries, so adding a slot also needs that array enlarged.
    axDescription,
    axValueDescription,
    axHelp,
    axValue,
    axIdentifier
};

// The ten attribute reads of one child; missing strings are empty.
struct ChildAttributes {
    std::string title;
    std::array<std::string, 5> descriptions;
    std::string role;
    std::string subrole;
    std::optional<platform::CGPoint> position;
    std::optional<platform::CGSize> size;
};

ChildAttributes readAttributes(platform::Accessibility& accessibility, const AXUIElement& child) {
    // Any failed or non-text read becomes an empty string, so later code tests for emptiness
    // rather than presence.
    const auto text = [&](std::string_view name) {
        return AXHelpers::attribute<std::string>(accessibility, child, name).value_or("");
    };
    ChildAttributes attributes;
    attributes.title = text(platform::kAXTitleAttribute);
    attributes.descriptions[axDescription] = text(platform::kAXDescriptionAttribute);
    attributes.descriptions[axHelp] = text(platform::kAXHelpAttribute);
    attributes.descriptions[axValueDescription] = text(platform::kAXValueDescriptionAttribute);
    attributes.descriptions[axValue] = text(platform::kAXValueAttribute);
    attributes.descriptions[axIdentifier] = text(platform::kAXIdentifierAttribute);
    attributes.role = text(platform::kAXRoleAttribute);
    attributes.subrole = text(platform::kAXSubroleAttribute);
    // Position and size stay optional: a missing or non-finite value leaves the child without a
    // frame.
    attributes.position =
        AXHelpers::cgPointAttribute(accessibility, child, platform::kAXPositionAttribute);
    attributes.size = AXHelpers::cgSizeAttribute(accessibility, child, platform::kAXSizeAttribute);
    return attributes;
}

// How far the item lies left or right of the screen; 0 when their horizontal spans meet.
CGFloat horizontalGap(const CGRect& frame, const ScreenSnapshot& screen) {
    // Example: a screen spanning x 0 to 1440 and an item spanning 1500 to 1520 give max(0-1520,
    // 1500-1440, 0) = 60; overlapping spans give 0.
    return std::max(
        {screen.frame.minX() - frame.maxX(), frame.minX() - screen.frame.maxX(), CGFloat(0)});
}

// The screen the item lies on. An item pushed wholly past a screen's side edge meets no screen;
// it belongs to the screen whose side edge is nearest among those whose height it shares (the
// first listed on a tie), so that it is classified as pushed off the display it left instead of
// being lost as unknown or given to a display listed earlier.
const ScreenSnapshot* screenFor(const CGRect& frame, const std::vector<ScreenSnapshot>& screens) {
    if (const ScreenSnapshot* screen = RuntimeScreenProbe::matchingScreen(frame, screens)) {
        return screen;
    }
    // An empty frame gets no fallback screen, so it stays unassigned and is classified unknown.
    if (frame.isEmpty()) {
        return nullptr;
    }
    const ScreenSnapshot* nearest = nullptr;
    CGFloat nearestGap = 0;
    for (const ScreenSnapshot& screen : screens) {
        const bool sharesHeight =
            frame.minY() < screen.frame.maxY() && screen.frame.minY() < frame.maxY();
        const CGFloat gap = horizontalGap(frame, screen);
        // Strict less-than keeps the earlier screen on equal gaps, and the `isfinite` test keeps a
        // non-finite gap from ever being chosen.
        if (sharesHeight && std::isfinite(gap) && (!nearest || gap < nearestGap)) {
            nearest = &screen;
            nearestGap = gap;
        }
    }
    return nearest;
}

// Reads one child and appends its record, made in place.
void appendRecord(const ScanContext& context, const ScannedApp& app, const MenuBarSource& source,
                  const AXUIElement& child, std::int64_t ordinal,
                  std::vector<RuntimeAXMenuBarItemRecord>& records) {
    const ChildAttributes read = readAttributes(context.accessibility, child);

    std::optional<CGRect> frame;
    if (read.position && read.size) {
        // The conversion takes the primary screen height computed once in `scan`, so every record
        // shares one coordinate space with the screen snapshots.
        frame = QelCore::ScreenCoordinateConverter::axRectToCocoa(
            CGRect(*read.position, *read.size), context.primaryScreenHeight);
    }
    bool framedByWindowServer = false;
    // Only menu extras can take a frame from the window-server index, and only with the assist on.
    // The index is looked up by app name together with the accessibility frame, which may be
    // absent.
    if (context.renderedFrameAssistEnabled &&
        source.sourceHint == FixtureMenuBarItemSourceHint::menuExtra) {
        if (auto rendered = context.frameIndex.frame(app.name, frame)) {
            frame = rendered;
            framedByWindowServer = true;
        }
    }

    std::vector<std::string> actions = AXHelpers::actions(context.accessibility, child);

    // A child without a frame gets no screen, and a child without a screen is classified unknown
    // and is never a candidate.
    const ScreenSnapshot* screen = frame ? screenFor(*frame, context.screens) : nullptr;
    const auto classification = screen ? QelCore::OverflowClassifier::classify(*frame, *screen)
                                       : QelCore::VisibilityClassification::unknown;

    QelCore::MenuBarItemOwnerResolution owner = QelCore::MenuBarItemOwnerResolver::resolve(
        app.name, app.application.bundleIdentifier, read.title, source.sourceHint,
        context.runningApps);
    // The ordinal passed here is the child's 1-based position within its own menu bar.
    std::string displayName = QelCore::MenuBarItemDisplayNameResolver::resolve(
        owner.title, read.descriptions, owner.appName, ordinal);

    // Placeholders fill the record, but the notes below test the raw read, so a missing role is
    // still reported.
    std::string role = read.role.empty() ? std::string("(unknown)") : read.role;
    std::string subrole = read.subrole.empty() ? std::string("(none)") : read.subrole;

    bool isCandidate = false;
    if (screen) {
        // Built from resolved values, the display name and the possibly rendered frame, so
        // candidacy is judged on what the record itself will show.
        const QelCore::FixtureMenuBarItem item{
            .appName = owner.appName,
            .pid = app.application.processIdentifier,
            .role = role,
            .subrole = subrole,
            .actions = actions,
            .sourceHint = source.sourceHint,
            .title = displayName,
            .snapshot = {displayName, *frame},
            .expectedVisibility = classification,
        };
        isCandidate = QelCore::StatusItemCandidateFilter::isCandidate(item, *screen);
    }

    // Notes keep a fixed order: source, frame source, missing role, missing actions, missing
    // frame, then the owner resolver's notes.
    std::vector<std::string> notes{"source=" + QelCore::toString(source.sourceHint)};
    if (framedByWindowServer) {
        notes.emplace_back("frameSource=windowServer");
    }
    if (read.role.empty()) {
        notes.emplace_back("missing role");
    }
    if (actions.empty()) {
        notes.emplace_back("no advertised AX actions");
    }
    if (!frame) {
        notes.emplace_back("missing AXPosition/AXSize");
    }
    notes.insert(notes.end(), owner.notes.begin(), owner.notes.end());

    std::optional<std::string> screenID =
        screen ? std::optional<std::string>(screen->id) : std::nullopt;
    // All moves happen here, after every earlier use of `owner`, `displayName`, `role` and
    // `actions`. `read.position` and `read.size` keep the raw accessibility values beside the
    // converted frame.
    records.emplace_back(std::move(owner.appName), app.application.processIdentifier,
                         std::move(displayName), std::move(role), std::move(subrole), read.position,
                         read.size, frame, std::move(actions), source.sourceHint, classification,
                         isCandidate, std::move(screenID), child, std::move(notes),
                         std::move(owner.bundleIdentifier));
}

// Reads both menu bars of one application, appending its records and summary lines.
void scanApplication(const ScanContext& context, const ScannedApp& app,
                     std::vector<RuntimeAXMenuBarItemRecord>& records,
                     std::vector<std::string>& lines) {
    const AXUIElement appElement =
        context.accessibility.createApplication(app.application.processIdentifier);
    for (const MenuBarSource& source : menuBarSources) {
        const auto menuBar =
            AXHelpers::attribute<AXUIElement>(context.accessibility, appElement, source.attribute);
        if (!menuBar) {
            continue;
        }
        const std::vector<AXUIElement> children =
            AXHelpers::attribute<std::vector<AXUIElement>>(context.accessibility, *menuBar,
                                                           platform::kAXChildrenAttribute)
                .value_or(std::vector<AXUIElement>());
        // A menu bar with no children adds neither records nor a summary line.
        if (children.empty()) {
            continue;
        }
        // One line per menu bar that has children, giving the app name, pid, attribute read and
        // child count.
        lines.push_back(app.name + " pid=" + std::to_string(app.application.processIdentifier) +
                        " source=" + std::string(source.attribute) +
                        " children=" + std::to_string(children.size()));
        for (std::size_t index = 0; index < children.size(); ++index) {
            appendRecord(context, app, source, children[index],
                         static_cast<std::int64_t>(index) + 1, records);
        }
    }
}

// UTC, whole seconds: 2024-12-09T19:43:05Z.
std::string summaryText(platform::WallTime scanStartedAt, std::size_t screenCount,
                        std::size_t itemCount, const std::vector<std::string>& lines) {
    // The header ends with a newline, and the lines are joined with newlines and none after the
    // last. So an empty line list leaves the text ending in the header's newline.
    std::string summary = "scanStartedAt=" + platform::isoTimestamp(scanStartedAt) +
                          "\nscreenCount=" + std::to_string(screenCount) +
                          "\nitemCount=" + std::to_string(itemCount) + "\n";
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            summary += '\n';
        }
        summary += lines[index];
    }
    return summary;
}

} // namespace

RuntimeScanSnapshot
scan(const platform::PlatformServices& services,
     const std::optional<std::vector<QelCore::ScreenSnapshot>>& prefetchedScreens,
     bool renderedFrameAssistEnabled) {
    const platform::WallTime scanStartedAt = services.clock.wallNow();
    // Prefetched screens let a caller reuse an earlier capture. They are copied because the
    // snapshot takes ownership of the list.
    std::vector<ScreenSnapshot> screens =
        prefetchedScreens ? *prefetchedScreens
                          : RuntimeScreenProbe::captureScreens(services.displays);
    // Built once per scan from the same screens, so every rendered frame comes from one
    // window-server capture.
    const auto frameIndex = QelCore::StatusItemWindowFrameIndex::captureFromWindowServer(
        services.windowServer, screens);
    const pid_t ownPid = services.workspace.currentProcessIdentifier();

    const std::vector<platform::RunningApplication> applications =
        services.workspace.runningApplications();
    // Every app with a localized name is listed, including this process, so owner resolution can
    // match against all of them.
    std::vector<QelCore::MenuBarItemRunningAppInfo> runningApps;
    runningApps.reserve(applications.size());
    for (const platform::RunningApplication& application : applications) {
        if (application.localizedName) {
            runningApps.push_back({*application.localizedName, application.bundleIdentifier});
        }
    }

    const ScanContext context{
        .accessibility = services.accessibility,
        .screens = screens,
        .primaryScreenHeight = QelCore::ScreenCoordinateConverter::primaryScreenHeight(screens),
        .frameIndex = frameIndex,
        .runningApps = runningApps,
        .renderedFrameAssistEnabled = renderedFrameAssistEnabled,
    };
    std::vector<RuntimeAXMenuBarItemRecord> records;
    std::vector<std::string> lines;
    for (const platform::RunningApplication& application : applications) {
        // Skips prohibited apps, unnamed apps and this process; the name check is also what makes
        // dereferencing `localizedName` below valid.
        if (application.activationPolicy == platform::NSApplicationActivationPolicyProhibited ||
            !application.localizedName || application.processIdentifier == ownPid) {
            continue;
        }
        scanApplication(context, {application, *application.localizedName}, records, lines);
    }

    // Built before sorting, so `itemCount` and the lines follow scan order while the records come
    // back sorted.
    std::string summary = summaryText(scanStartedAt, screens.size(), records.size(), lines);
    // A stable sort keeps scan order among records that `comesBefore` ranks equal.
    QelCore::stableMergeSort(records, comesBefore<RuntimeAXMenuBarItemRecord>);
    return {std::move(screens), std::move(records), scanStartedAt, std::move(summary)};
}

} // namespace QelRuntime::MenuBarScanSteps
