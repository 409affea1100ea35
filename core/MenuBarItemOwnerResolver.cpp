/*
 * Reattributes a menu extra owned by a helper process to its parent application when that
 * application is running. resolve cuts the helper's bundle identifier at its first "helper"
 * component to get the parent identifier, then looks that identifier up among the running apps. If
 * the parent is found, it returns the parent's name and identifier, the title resolved again under
 * that name, and a note carrying the helper's identifier. isOwnerCanonicalizedFromHelper later
 * recognises such a result by the note's prefix, and every other case returns the inputs with no
 * notes.
 */
#include "core/MenuBarItemOwnerResolver.h"

#include "core/MenuBarItemDisplayNameResolver.h"
#include "core/TextFolding.h"

#include <algorithm>

namespace QelCore::MenuBarItemOwnerResolver {

namespace {

// The identifier's components before its first "helper" component, when there are at least two
// and none is empty: vendor.product.Helper.agent gives vendor.product.
std::optional<std::string> parentBundleIdentifier(std::string_view helperIdentifier) {
    const std::vector<std::string_view> components = TextFolding::components(helperIdentifier, '.');
    // No scalar beyond ASCII lowercases to a letter of "helper", so only six bytes can.
    const auto helper = std::find_if(components.begin(), components.end(), [](auto component) {
        return component.size() == 6 && TextFolding::lowercased(component) == "helper";
    });
    // At least two components must come before it: "vendor.Helper" would give a one-component
    // parent and is refused.
    if (helper == components.end() || helper - components.begin() < 2) {
        return std::nullopt;
    }
    // "vendor..Helper" has an empty component and is refused rather than giving "vendor.".
    if (std::any_of(components.begin(), helper, [](auto component) { return component.empty(); })) {
        return std::nullopt;
    }
    std::string parent;
    for (auto component = components.begin(); component != helper; ++component) {
        if (!parent.empty()) {
            parent += '.';
        }
        parent += *component;
    }
    return parent;
}

} // namespace

MenuBarItemOwnerResolution resolve(std::string appName, std::optional<std::string> bundleIdentifier,
                                   std::string title, FixtureMenuBarItemSourceHint sourceHint,
                                   const std::vector<MenuBarItemRunningAppInfo>& runningApps) {
    MenuBarItemOwnerResolution unchanged{
        std::move(appName), std::move(bundleIdentifier), std::move(title), {}};
    // Only menu extras are reattributed, and only when they carry a bundle identifier.
    if (sourceHint != FixtureMenuBarItemSourceHint::menuExtra || !unchanged.bundleIdentifier) {
        return unchanged;
    }
    const auto parentIdentifier = parentBundleIdentifier(*unchanged.bundleIdentifier);
    if (!parentIdentifier) {
        return unchanged;
    }
    // The first running app whose identifier equals the parent identifier wins.
    const auto parent = std::find_if(runningApps.begin(), runningApps.end(), [&](const auto& app) {
        return app.bundleIdentifier == parentIdentifier;
    });
    // A parent with a blank name would leave the item nameless, so the item keeps its own owner.
    if (parent == runningApps.end() || TextFolding::trimmed(parent->appName).empty()) {
        return unchanged;
    }
    return {parent->appName,
            parentIdentifier,
            MenuBarItemDisplayNameResolver::resolve(unchanged.title, std::vector<std::string>(),
                                                    parent->appName, std::nullopt),
            {std::string(ownerCanonicalizedNotePrefix) + *unchanged.bundleIdentifier}};
}

bool isOwnerCanonicalizedFromHelper(const std::vector<std::string>& notes) {
    return std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
        return note.starts_with(ownerCanonicalizedNotePrefix);
    });
}

} // namespace QelCore::MenuBarItemOwnerResolver
