/*
 * Builds, compares and serializes the text keys that name menu-bar items. makeV2 and makeV1 pass
 * each field through exactField, foldedField or titleField and join the results with "|". of feeds
 * a scanned record into makeV2. matches falls back on legacyV1Equivalent, so a stored v1 key still
 * finds the live item whose v2 key it comes from. version and legacyV1Equivalent split the raw
 * text again, which works because every field had its bars turned into slashes. JSON carries only
 * the raw text.
 */
#include "Parlowen/Items/MenuBarItemStableIdentity.h"

#include "Parlowen/Items/AXMenuBarItemRecord.h"
#include "core/MenuBarItemDisplayNameResolver.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace Parlowen {

namespace {

// The one byte that joins fields; barsToSlashes runs on every field, so no field ever holds it.
constexpr char separator = '|';

std::string barsToSlashes(std::string text) {
    std::replace(text.begin(), text.end(), separator, '/');
    return text;
}

// Bundle id, role and subrole: trimmed, case kept, "-" when empty.
std::string exactField(std::string_view text) {
    std::string field = QelCore::TextFolding::trimmed(text);
    // Examples: "  AXMenuBarItem " gives "AXMenuBarItem", "" gives "-", "a|b" gives "a/b".
    return field.empty() ? std::string("-") : barsToSlashes(std::move(field));
}

// App name and title: trimmed, lower-cased, inner white space collapsed; may stay empty.
std::string foldedField(std::string_view text) {
    using namespace QelCore::TextFolding;
    // Example: "  Wi-Fi   Menu " gives "wi-fi menu".
    return barsToSlashes(collapsingWhitespace(lowercased(trimmed(text))));
}

// The key takes the name the resolver gives for the title, with the app name passed in, and then
// folds it. Two titles that resolve to one name therefore give one title field.
std::string titleField(std::string_view title, std::string_view appName) {
    return foldedField(QelCore::MenuBarItemDisplayNameResolver::resolve(
        title, std::optional<std::string>(), appName, std::nullopt));
}

// Example: {"v1", "a", "b"} gives "v1|a|b". There is no leading or trailing separator, and an
// empty list gives "".
std::string joined(const std::vector<std::string_view>& pieces) {
    std::string result;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index > 0) {
            result += separator;
        }
        result += pieces[index];
    }
    return result;
}

} // namespace

MenuBarItemStableIdentity
MenuBarItemStableIdentity::makeV2(const std::optional<std::string>& bundleIdentifier,
                                  std::string_view appName, std::string_view title,
                                  std::string_view role, std::string_view subrole,
                                  QelCore::FixtureMenuBarItemSourceHint sourceHint) {
    // A missing bundle id becomes "" and then "-", so missing and empty ids give one key. The
    // seven pieces here are the count legacyV1Equivalent checks for.
    return {joined({"v2", exactField(bundleIdentifier.value_or(std::string())),
                    QelCore::toString(sourceHint), foldedField(appName), titleField(title, appName),
                    exactField(role), exactField(subrole)})};
}

MenuBarItemStableIdentity
MenuBarItemStableIdentity::makeV1(std::string_view appName, std::string_view title,
                                  std::string_view role, std::string_view subrole,
                                  QelCore::FixtureMenuBarItemSourceHint sourceHint) {
    // The v2 pieces without the bundle id, in the same order, so it equals what legacyV1Equivalent
    // derives.
    return {joined({"v1", QelCore::toString(sourceHint), foldedField(appName),
                    titleField(title, appName), exactField(role), exactField(subrole)})};
}

MenuBarItemStableIdentity MenuBarItemStableIdentity::of(const AXMenuBarItemRecord& record) {
    return makeV2(record.bundleIdentifier, record.appName, record.title, record.role,
                  record.subrole, record.sourceHint);
}

bool MenuBarItemStableIdentity::same(const AXMenuBarItemRecord& first,
                                     const AXMenuBarItemRecord& second) {
    const auto fields = [](const AXMenuBarItemRecord& record) {
        return std::tie(record.bundleIdentifier, record.appName, record.title, record.role,
                        record.subrole, record.sourceHint);
    };
    // The tuple check is cheap and needs no folding. Records whose raw fields differ only in case
    // or spacing still fold to one key, so the full key comparison follows.
    return fields(first) == fields(second) || of(first) == of(second);
}

std::string MenuBarItemStableIdentity::version() const {
    // The first piece with empty pieces dropped, so a key starting with "|" still has one.
    for (const std::string_view piece : QelCore::TextFolding::components(rawValue, separator)) {
        if (!piece.empty()) {
            return std::string(piece);
        }
    }
    return "unknown";
}

std::optional<MenuBarItemStableIdentity> MenuBarItemStableIdentity::legacyV1Equivalent() const {
    std::vector<std::string_view> fields = QelCore::TextFolding::components(rawValue, separator);
    // Any key whose piece count is not seven, or whose first piece is not "v2", has no v1 form.
    if (fields.size() != 7 || fields.front() != "v2") {
        return std::nullopt;
    }
    // "v1" takes the place of the version and bundle fields.
    fields.erase(fields.begin());
    // Example: "v2|id|src|app|t|role|-" loses "v2", and "id" is overwritten, giving
    // "v1|src|app|t|role|-".
    fields.front() = "v1";
    return MenuBarItemStableIdentity{joined(fields)};
}

bool MenuBarItemStableIdentity::matches(const MenuBarItemStableIdentity& itemKey) const {
    if (*this == itemKey) {
        return true;
    }
    // One direction only: a stored v1 key matches a live v2 key, but a stored v2 key never matches
    // a v1 argument.
    const auto legacy = itemKey.legacyV1Equivalent();
    return legacy && *this == *legacy;
}

bool MenuBarItemStableIdentity::matches(const AXMenuBarItemRecord& record) const {
    return matches(of(record));
}

nlohmann::json MenuBarItemStableIdentity::toJson() const {
    return nlohmann::json{{"rawValue", rawValue}};
}

std::optional<MenuBarItemStableIdentity>
MenuBarItemStableIdentity::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto member = json.find("rawValue");
    // A missing member and a non-string member both give no identity.
    if (member == json.end() || !member->is_string()) {
        return std::nullopt;
    }
    return MenuBarItemStableIdentity{member->get<std::string>()};
}

} // namespace Parlowen
