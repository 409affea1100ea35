/*
 * Reduces a menu-bar item's title, descriptions and owner name to one display name. resolve caps
 * and cleans the title and the owner name, and takes the title's first non-empty line as its
 * primary title. It then tries, in order: a description for a generic Control Center title, the
 * owner's name for a badge or a name-plus-status title, the primary title itself, the best of the
 * descriptions, and finally the owner's name or "(untitled)". bestDescription turns each
 * description into a candidate through the multi-line rule, the separator rule and the table of
 * system menu-extra identifiers. The descriptions are cleaned at most once per call, and only when
 * a step reads them.
 */
#include "core/MenuBarItemDisplayNameResolver.h"

#include "core/TextFolding.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <span>

namespace QelCore::MenuBarItemDisplayNameResolver {

namespace {

using TextFolding::cleaned;
using TextFolding::lowercased;

// Compared whole: only an owner named exactly this gets the Chinese names, and any other owner
// gets the English ones.
constexpr std::string_view chineseControlCenter = "控制中心";
constexpr std::string_view englishControlCenter = "Control Center";
// Both the last resort of resolve and a title that counts as no title at all.
constexpr std::string_view untitled = "(untitled)";
// A lowercased candidate must contain this before the table of system identifiers is searched.
constexpr std::string_view systemIdentifierMarker = "com.apple.menuextra.";
// Lowercased candidates with this prefix that the table does not name are skipped rather than
// shown.
constexpr std::string_view appleIdentifierPrefix = "com.apple.";

// Owner names whose items count as Control Center's, matched exactly and case-sensitively.
constexpr std::array<std::string_view, 3> controlCenterOwnerNames{
    "ControlCenter",
    "Control Center",
    "控制中心",
};

// Titles that say nothing about which Control Center item this is; the empty and "(untitled)"
// entries make a missing title generic too.
constexpr std::array<std::string_view, 4> genericControlCenterTitles{
    "Control Center",
    "控制中心",
    "",
    "(untitled)",
};

// For a Control Center owner these texts name the owner rather than the item, so they serve only
// as a fallback.
constexpr std::array<std::string_view, 4> genericDescriptions{
    "Status Menu",
    "状态菜单",
    "Control Center",
    "控制中心",
};

// Lower case already, so they are their own folded forms.
constexpr std::array<std::string_view, 5> collapsibleStatusPhrases{
    "up to date", "unread notification", "syncing", "正在同步", "已是最新",
};

// Tried in this order, not by where they occur: in "A - B, C" the comma is tried before " - " and
// gives "A - B".
constexpr std::array<std::string_view, 5> shortDescriptionSeparators{
    "，", ",", " - ", " – ", " — ",
};

// fragment is searched for in the lowercased text; chineseName is used only for the owner "控制中心".
struct SystemIdentifierName {
    std::string_view fragment;
    std::string_view englishName;
    std::string_view chineseName;
};

// Tested in this order; the first fragment found in the identifier names it.
constexpr std::array<SystemIdentifierName, 11> systemIdentifierNames{{
    {"menuextra.battery", "Battery", "电池"},
    {"menuextra.clock", "Clock", "时钟"},
    {"menuextra.airport", "Wi-Fi", "Wi-Fi"},
    {"menuextra.wifi", "Wi-Fi", "Wi-Fi"},
    {"menuextra.bluetooth", "Bluetooth", "蓝牙"},
    {"menuextra.volume", "Sound", "声音"},
    {"menuextra.nowplaying", "Now Playing", "播放中"},
    {"menuextra.vpn", "VPN", "VPN"},
    {"menuextra.displays", "Displays", "显示器"},
    {"menuextra.focus", "Focus", "专注模式"},
    {"menuextra.controlcenter", "Control Center", "控制中心"},
}};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& list) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool isControlCenterOwner(std::string_view appName) {
    return isOneOf(appName, controlCenterOwnerNames);
}

// Chinese only for the exact Chinese owner name; "ControlCenter" and every other name give
// "Control Center".
std::string controlCenterName(std::string_view appName) {
    return std::string(appName == chineseControlCenter ? chineseControlCenter
                                                       : englishControlCenter);
}

// The non-empty lines of a text, trimmed, in order.
std::vector<std::string> lineFragments(std::string_view text) {
    std::vector<std::string> fragments;
    for (const std::string& line : TextFolding::lines(text)) {
        std::string fragment = cleaned(line);
        if (!fragment.empty()) {
            fragments.push_back(std::move(fragment));
        }
    }
    return fragments;
}

bool isGenericControlCenterTitle(std::string_view title, std::string_view appName) {
    return isControlCenterOwner(appName) && isOneOf(title, genericControlCenterTitles);
}

// An application's name line followed by a status line ("App 42%", "Up to date") names the
// application, however the status reads at the moment.
bool shouldCollapseMultilineStatusTitle(std::string_view primaryTitle,
                                        std::span<const std::string> remainingLines,
                                        std::string_view appName) {
    // A lone line never collapses, and neither does an item with no owner name.
    if (appName.empty() || remainingLines.empty()) {
        return false;
    }
    // The owner's name must be followed by a space, so "Dropbox 42%" collapses for "Dropbox" but
    // "Dropboxer 42%" does not.
    if (primaryTitle.size() <= appName.size() || !primaryTitle.starts_with(appName) ||
        primaryTitle[appName.size()] != ' ') {
        return false;
    }
    // The later lines are joined with spaces, so a phrase split over two lines, "up to" then
    // "date", still matches.
    std::string joined;
    for (const std::string& line : remainingLines) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += line;
    }
    // Lowercasing lets "Up to Date" match the lower-case phrases.
    const std::string folded = lowercased(TextFolding::folded(joined));
    return std::any_of(collapsibleStatusPhrases.begin(), collapsibleStatusPhrases.end(),
                       [&](std::string_view phrase) { return contains(folded, phrase); });
}

// Returns none for fewer than two non-empty lines, so the caller falls back to shortDescription.
// E.g. "Dropbox 42%\nUp to date" with owner "Dropbox" gives "Dropbox", and "Wi-Fi\nConnected"
// gives "Wi-Fi".
std::optional<std::string> stableMultilineDescription(std::string_view text,
                                                      std::string_view appName) {
    const std::vector<std::string> fragments = lineFragments(text);
    if (fragments.size() < 2) {
        return std::nullopt;
    }
    const std::span<const std::string> rest(fragments.begin() + 1, fragments.end());
    if (shouldCollapseMultilineStatusTitle(fragments.front(), rest, appName)) {
        return std::string(appName);
    }
    return fragments.front();
}

// Called for a text of fewer than two lines, which no multi-line rule applies to.
std::string shortDescription(std::string_view text) {
    // A separator at the very start leaves an empty head, so the next separator is tried; text
    // with none of them comes back whole.
    for (std::string_view separator : shortDescriptionSeparators) {
        const std::size_t position = text.find(separator);
        if (position == std::string_view::npos) {
            continue;
        }
        std::string head = TextFolding::trimmed(text.substr(0, position));
        if (!head.empty()) {
            return head;
        }
    }
    return std::string(text);
}

// E.g. "COM.APPLE.MENUEXTRA.BATTERY" lowercases to contain both the marker and
// "menuextra.battery", giving "Battery", or "电池" for the owner "控制中心". A marked identifier with no
// known fragment gives none.
std::optional<std::string> displayNameForSystemIdentifier(std::string_view text,
                                                          std::string_view appName) {
    const std::string identifier = lowercased(text);
    if (!contains(identifier, systemIdentifierMarker)) {
        return std::nullopt;
    }
    for (const auto& row : systemIdentifierNames) {
        if (contains(identifier, row.fragment)) {
            return std::string(appName == chineseControlCenter ? row.chineseName : row.englishName);
        }
    }
    return std::nullopt;
}

// Returns the first usable description in the caller's order. For a Control Center owner, a
// generic candidate does not end the search; the first one seen becomes the fallback, which is
// returned only when allowsGenericFallback is set.
std::optional<std::string> bestDescription(const std::vector<std::string>& descriptions,
                                           std::string_view appName, bool allowsGenericFallback) {
    const bool controlCenterOwner = isControlCenterOwner(appName);
    std::optional<std::string> fallback;
    for (const std::string& description : descriptions) {
        auto multiline = stableMultilineDescription(description, appName);
        std::string candidate = multiline ? std::move(*multiline) : shortDescription(description);
        if (candidate.empty()) {
            continue;
        }
        // A recognised system identifier is shown by its name, never as the raw identifier text.
        if (auto systemName = displayNameForSystemIdentifier(candidate, appName)) {
            if (!controlCenterOwner || !isOneOf(*systemName, genericDescriptions)) {
                return systemName;
            }
            if (!fallback) {
                fallback = std::move(systemName);
            }
            continue;
        }
        // An Apple identifier that the table does not name is dropped rather than shown.
        if (lowercased(candidate).starts_with(appleIdentifierPrefix)) {
            continue;
        }
        if (!controlCenterOwner || !isOneOf(candidate, genericDescriptions)) {
            return candidate;
        }
        if (!fallback) {
            // A generic text description falls back to the owner's Control Center name, not to the
            // text itself.
            fallback = controlCenterName(appName);
        }
    }
    return allowsGenericFallback ? fallback : std::nullopt;
}

bool isDecimalDigit(char32_t scalar) {
    // Uses ICU's general category, so decimal digits of other scripts count as well as ASCII ones.
    return u_charType(static_cast<UChar32>(scalar)) == U_DECIMAL_DIGIT_NUMBER;
}

// Counts such as "3", "12" and "99+".
bool isMutableBadgeTitle(std::string_view text) {
    // "+" alone fails for want of a digit; "3a" fails on the letter.
    const std::u32string scalars = TextFolding::scalars(text);
    return std::any_of(scalars.begin(), scalars.end(), isDecimalDigit) &&
           std::all_of(scalars.begin(), scalars.end(),
                       [](char32_t scalar) { return isDecimalDigit(scalar) || scalar == U'+'; });
}

// Short marks such as "+1" or "1/2": digits with punctuation or symbols, no letters.
bool isShortSymbolicBadgeTitle(std::string_view text) {
    // "1/2" passes because "/" is punctuation, and "+1" passes because "+" is a math symbol. "10
    // %" fails on the space, and anything over four scalars fails.
    const std::u32string scalars = TextFolding::scalars(text);
    if (scalars.empty() || scalars.size() > 4) {
        return false;
    }
    const auto isLetter = [](char32_t scalar) {
        return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
    };
    const auto isBadgeScalar = [](char32_t scalar) {
        return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) &
                (U_GC_ND_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
    };
    return std::any_of(scalars.begin(), scalars.end(), isDecimalDigit) &&
           std::none_of(scalars.begin(), scalars.end(), isLetter) &&
           std::all_of(scalars.begin(), scalars.end(), isBadgeScalar);
}

} // namespace

std::string resolve(std::string_view rawTitle, std::span<const std::string> rawDescriptions,
                    std::string_view rawAppName, std::optional<std::int64_t> genericOrdinal) {
    // Capped before cleaning; every step below works on the cleaned text.
    const std::string title = cleaned(TextFolding::capped(rawTitle));
    const std::vector<std::string> fragments = lineFragments(title);
    // A title with no non-empty line falls back to the whole cleaned title.
    const std::string& primaryTitle = fragments.empty() ? title : fragments.front();
    const std::string appName = cleaned(TextFolding::capped(rawAppName));

    // Most items are named by their titles, so the descriptions are cleaned only when asked for.
    std::optional<std::vector<std::string>> cleanedDescriptions;
    // Fills cleanedDescriptions on the first call and returns the same vector afterwards;
    // descriptions that clean to nothing are dropped.
    const auto descriptions = [&]() -> const std::vector<std::string>& {
        if (!cleanedDescriptions) {
            cleanedDescriptions.emplace();
            for (const std::string& rawDescription : rawDescriptions) {
                std::string description = cleaned(TextFolding::capped(rawDescription));
                if (!description.empty()) {
                    cleanedDescriptions->push_back(std::move(description));
                }
            }
        }
        return *cleanedDescriptions;
    };

    if (isGenericControlCenterTitle(primaryTitle, appName)) {
        // The generic fallback is withheld here, so a generic description cannot replace the
        // title; the ordinal or the later steps decide instead.
        if (auto described = bestDescription(descriptions(), appName, false)) {
            return *described;
        }
        // With no usable description and an ordinal given, the generic Control Center name is
        // returned. Otherwise the title goes through the ordinary rules below: "Control Center"
        // stays as it is, and an empty title falls through to the descriptions.
        if (genericOrdinal) {
            return controlCenterName(appName);
        }
    }

    if (!primaryTitle.empty() && primaryTitle != untitled) {
        // A badge gives way only when there is an owner name to show instead; otherwise the badge
        // text itself is returned below.
        if ((isMutableBadgeTitle(primaryTitle) || isShortSymbolicBadgeTitle(primaryTitle)) &&
            !appName.empty()) {
            return appName;
        }
        // The lines after the primary title; there are none when the title had no non-empty line.
        const std::span<const std::string> remainingLines =
            fragments.empty() ? std::span<const std::string>()
                              : std::span<const std::string>(fragments).subspan(1);
        if (shouldCollapseMultilineStatusTitle(primaryTitle, remainingLines, appName)) {
            return appName;
        }
        return primaryTitle;
    }

    // Reached for an empty or "(untitled)" primary title; here a generic Control Center
    // description is acceptable.
    if (auto described = bestDescription(descriptions(), appName, true)) {
        return *described;
    }
    return appName.empty() ? std::string(untitled) : appName;
}

std::string resolve(std::string_view title, const std::optional<std::string>& description,
                    std::string_view appName, std::optional<std::int64_t> genericOrdinal) {
    // A one-element span over the optional's string, used only within this call; an absent
    // description gives an empty span.
    const auto descriptions = description ? std::span<const std::string>(&*description, 1)
                                          : std::span<const std::string>();
    return resolve(title, descriptions, appName, genericOrdinal);
}

} // namespace QelCore::MenuBarItemDisplayNameResolver
