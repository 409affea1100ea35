/*
 * Pins down the text form of menu bar item stable identities and how they compare. Version-two
 * keys join bundle identifier, source, app name, title, role and subrole with bars. App name and
 * title are folded: trimmed, with white space collapsed and letters lower-cased. Bundle
 * identifier, role and subrole keep their case. Further tests check that records compare through
 * their keys, that version and legacy v1 equivalent are read from any raw text, that stored keys
 * of either version match a record, and that the JSON form round-trips.
 */
#include "Parlowen/Items/MenuBarItemStableIdentity.h"
#include "Parlowen/Items/AXMenuBarItemRecord.h"
#include "tests/quickopen/RecordBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Parlowen::MenuBarItemStableIdentity;
using QelCore::FixtureMenuBarItemSourceHint;

// One table row: the six inputs to makeV2 and the raw key text they must give. The same inputs,
// minus the bundle identifier, also go to makeV1.
struct KeyRow {
    std::string name;
    std::optional<std::string> bundleIdentifier;
    std::string appName;
    std::string title;
    std::string role;
    std::string subrole;
    FixtureMenuBarItemSourceHint source;
    std::string expected;
};

TEST(StableIdentity, VersionTwoKeysNormalizeTheirFields) {
    using enum FixtureMenuBarItemSourceHint;
    // Expected order is version, bundle id, source, app name, title, role, subrole. A missing or
    // blank bundle id, role or subrole becomes "-", and a bar inside any field becomes "/", so
    // each of these keys splits into exactly seven bar-separated parts.
    const std::vector<KeyRow> rows = {
        {"no bundle id, empty subrole", std::nullopt, "Dropbox", "Dropbox", "AXMenuBarItem", "",
         menuExtra, "v2|-|menuExtra|dropbox|dropbox|AXMenuBarItem|-"},
        {"blank bundle id and role", "  \t", "Arq", "Backup", " ", "AXMenuExtra", statusItem,
         "v2|-|statusItem|arq|backup|-|AXMenuExtra"},
        {"app name trimmed, lowered, collapsed", "com.Vendor.App", "  My \t  Great\nApp  ",
         "Status", "AXMenuBarItem", "AXMenuExtra", menuExtra,
         "v2|com.Vendor.App|menuExtra|my great app|status|AXMenuBarItem|AXMenuExtra"},
        {"bars become slashes in every field", "com.a|b", "A|B", "Up|Down", "AX|Role", "Sub|Role",
         applicationMenu, "v2|com.a/b|applicationMenu|a/b|up/down|AX/Role|Sub/Role"},
        {"accents lower-cased, kept", "fr.cafe", "Café ÉCLAIR", "ÉTÉ", "AXMenuBarItem", "", unknown,
         "v2|fr.cafe|unknown|café éclair|été|AXMenuBarItem|-"},
        {"full-width letters lower-cased, kept", std::nullopt, "ＡＢＣ", "Ｗｉｆｉ",
         "AXMenuBarItem", "AXMenuExtra", menuExtra,
         "v2|-|menuExtra|ａｂｃ|ｗｉｆｉ|AXMenuBarItem|AXMenuExtra"},
        {"unicode white space collapsed", std::nullopt, "Time\u00A0\u2003Machine",
         "\u3000Back\t\u2003up\u3000", "AXMenuBarItem", "", menuExtra,
         "v2|-|menuExtra|time machine|back up|AXMenuBarItem|-"},
        {"German sharp s lowered fully", std::nullopt, "STRASSE", "Straße", "r", "s", menuExtra,
         "v2|-|menuExtra|strasse|straße|r|s"},
        {"missing title takes the app name", std::nullopt, "Dropbox", "missing value", "r", "s",
         menuExtra, "v2|-|menuExtra|dropbox|dropbox|r|s"},
        {"case of bundle id, role, subrole kept", "COM.X", "x", "t", "AXMENUBARITEM", "axmenuextra",
         menuExtra, "v2|COM.X|menuExtra|x|t|AXMENUBARITEM|axmenuextra"},
    };
    for (const auto& row : rows) {
        const auto key = MenuBarItemStableIdentity::makeV2(
            row.bundleIdentifier, row.appName, row.title, row.role, row.subrole, row.source);
        EXPECT_EQ(key.rawValue, row.expected) << row.name;
        const auto legacy = MenuBarItemStableIdentity::makeV1(row.appName, row.title, row.role,
                                                              row.subrole, row.source);
        // For every row, the legacy equivalent of the v2 key must equal the v1 key made from the
        // same fields without the bundle id, which is what later lets a stored v1 key be matched
        // against a v2 key.
        EXPECT_EQ(key.legacyV1Equivalent(), legacy) << row.name;
        EXPECT_EQ(legacy.version(), "v1") << row.name;
    }
}

TEST(StableIdentity, ItemsDifferingOnlyInFoldedFieldsShareAKey) {
    using enum FixtureMenuBarItemSourceHint;
    const auto base = MenuBarItemStableIdentity::makeV2("com.x", "Acme App", "Sync Status",
                                                        "AXMenuBarItem", "AXMenuExtra", menuExtra);
    // Folding makes this key equal to base: " acme   APP " trims and collapses to "acme app", and
    // "SYNC\tstatus" becomes "sync status".
    EXPECT_EQ(MenuBarItemStableIdentity::makeV2("com.x", " acme   APP ", "SYNC\tstatus",
                                                "AXMenuBarItem", "AXMenuExtra", menuExtra),
              base);
    // Each of these differs from base only in a field that is not folded, or in the source, so
    // each must give a different key.
    const std::vector<std::pair<std::string, MenuBarItemStableIdentity>> different = {
        {"bundle id case",
         MenuBarItemStableIdentity::makeV2("com.X", "Acme App", "Sync Status", "AXMenuBarItem",
                                           "AXMenuExtra", menuExtra)},
        {"role case", MenuBarItemStableIdentity::makeV2("com.x", "Acme App", "Sync Status",
                                                        "axmenubaritem", "AXMenuExtra", menuExtra)},
        {"subrole case",
         MenuBarItemStableIdentity::makeV2("com.x", "Acme App", "Sync Status", "AXMenuBarItem",
                                           "AXMENUEXTRA", menuExtra)},
        {"source", MenuBarItemStableIdentity::makeV2("com.x", "Acme App", "Sync Status",
                                                     "AXMenuBarItem", "AXMenuExtra", statusItem)},
    };
    for (const auto& [name, key] : different) {
        EXPECT_NE(key, base) << name;
    }
}

// Two records have one key when their keys are equal, whether or not their fields are.
TEST(StableIdentity, SameAnswersAsTheKeysDo) {
    using enum FixtureMenuBarItemSourceHint;
    // The record as last shown; each row copies it, gives the copy a fresh id and changes one
    // thing, the way a later rescan of the same item would.
    Parlowen::AXMenuBarItemRecord shown =
        QuickOpenTesting::record("Acme App", "Sync Status",
                                 QelCore::VisibilityClassification::visible, std::nullopt, "com.x");
    shown.pid = 40;
    const struct {
        const char* name;
        std::function<void(Parlowen::AXMenuBarItemRecord&)> change;
        bool same;
    } rows[] = {
        {"rescanned as it was", [](auto&) {}, true},
        {"another process and place",
         [](auto& r) {
             // Neither pid nor frame enters the key, so a new process at another place still
             // counts as the same item.
             r.pid = 41;
             r.frame = {{5, 0}, {22, 24}};
         },
         true},
        {"title folded alike", [](auto& r) { r.title = " SYNC\tstatus"; }, true},
        {"app name folded alike", [](auto& r) { r.appName = "acme  app"; }, true},
        {"another title", [](auto& r) { r.title = "Paused"; }, false},
        {"another bundle id", [](auto& r) { r.bundleIdentifier = "com.y"; }, false},
        {"no bundle id", [](auto& r) { r.bundleIdentifier.reset(); }, false},
        {"another role", [](auto& r) { r.role = "AXButton"; }, false},
        {"another subrole", [](auto& r) { r.subrole = ""; }, false},
        {"another source", [](auto& r) { r.sourceHint = statusItem; }, false},
    };
    for (const auto& row : rows) {
        Parlowen::AXMenuBarItemRecord rescanned = shown;
        rescanned.id = Parlowen::UUID::random();
        row.change(rescanned);
        EXPECT_EQ(MenuBarItemStableIdentity::same(shown, rescanned), row.same) << row.name;
        // In every row, same() must agree with comparing the two records' keys, and not only with
        // the expected answer.
        EXPECT_EQ(MenuBarItemStableIdentity::same(shown, rescanned),
                  MenuBarItemStableIdentity::of(shown) == MenuBarItemStableIdentity::of(rescanned))
            << row.name;
    }
}

TEST(StableIdentity, VersionAndLegacyEquivalentOfArbitraryKeys) {
    struct Row {
        std::string name;
        std::string key;
        std::string version;
        std::optional<std::string> legacy;
    };
    // version() gives the first non-empty bar-separated part, or "unknown" when there is none:
    // "|v2|x" gives "v2", while "" and "||" give "unknown". In these rows a legacy equivalent
    // exists only for seven parts led by "v2". It drops the second part and renames the version to
    // v1, so "v2|b|menuExtra|a|t|r|s" becomes "v1|menuExtra|a|t|r|s".
    const std::vector<Row> rows = {
        {"version 2", "v2|b|menuExtra|a|t|r|s", "v2", "v1|menuExtra|a|t|r|s"},
        {"version 2 with empty fields", "v2||||||", "v2", "v1|||||"},
        {"six fields", "v2|b|menuExtra|a|t|r", "v2", std::nullopt},
        {"eight fields", "v2|b|menuExtra|a|t|r|s|x", "v2", std::nullopt},
        {"version 1", "v1|menuExtra|a|t|r|s", "v1", std::nullopt},
        {"seven fields, not v2", "v3|b|menuExtra|a|t|r|s", "v3", std::nullopt},
        {"no bar", "favourite", "favourite", std::nullopt},
        {"empty", "", "unknown", std::nullopt},
        {"leading bar", "|v2|x", "v2", std::nullopt},
        {"only bars", "||", "unknown", std::nullopt},
    };
    for (const auto& row : rows) {
        const MenuBarItemStableIdentity key{row.key};
        EXPECT_EQ(key.version(), row.version) << row.name;
        const auto legacy = key.legacyV1Equivalent();
        EXPECT_EQ(legacy ? std::optional(legacy->rawValue) : std::nullopt, row.legacy) << row.name;
    }
}

TEST(StableIdentity, StoredKeysOfEitherVersionMatchTheItem) {
    using enum FixtureMenuBarItemSourceHint;
    const Parlowen::AXMenuBarItemRecord record =
        QuickOpenTesting::record("Dropbox", "Dropbox", QelCore::VisibilityClassification::visible,
                                 std::nullopt, "com.getdropbox.dropbox");
    // The stored v2 key uses an app name and title that are cased and spaced differently and fold
    // to the record's own. The v1 key uses the record's fields as they are.
    const auto v2 = MenuBarItemStableIdentity::makeV2(
        record.bundleIdentifier, "DROPBOX", " dropbox", "AXMenuBarItem", "AXMenuExtra", menuExtra);
    const auto v1 = MenuBarItemStableIdentity::makeV1("Dropbox", "Dropbox", "AXMenuBarItem",
                                                      "AXMenuExtra", menuExtra);
    const std::vector<std::pair<std::string, MenuBarItemStableIdentity>> matching = {
        {"stored v2", v2}, {"stored legacy v1", v1}};
    for (const auto& [name, stored] : matching) {
        // Both stored forms must match the record itself and the record's current key.
        EXPECT_TRUE(stored.matches(record)) << name;
        EXPECT_TRUE(stored.matches(MenuBarItemStableIdentity::of(record))) << name;
    }
    const std::vector<std::pair<std::string, MenuBarItemStableIdentity>> other = {
        {"other bundle id",
         MenuBarItemStableIdentity::makeV2("com.other", "Dropbox", "Dropbox", "AXMenuBarItem",
                                           "AXMenuExtra", menuExtra)},
        {"v1 of another source",
         MenuBarItemStableIdentity::makeV1("Dropbox", "Dropbox", "AXMenuBarItem", "AXMenuExtra",
                                           statusItem)},
        {"empty", MenuBarItemStableIdentity{}},
    };
    for (const auto& [name, stored] : other) {
        EXPECT_FALSE(stored.matches(record)) << name;
    }
    EXPECT_FALSE(v2.matches(v1)) << "a v2 stored key does not name a v1 item key";
}

TEST(StableIdentity, JsonFormRoundTripsAndRejectsBadShapes) {
    const MenuBarItemStableIdentity key{"v2|-|menuExtra|a|t|r|s"};
    // The JSON form is an object whose single member rawValue holds the raw text. fromJson gives
    // back an equal key, and for each bad shape below it returns an empty optional.
    EXPECT_EQ(key.toJson().dump(), R"({"rawValue":"v2|-|menuExtra|a|t|r|s"})");
    EXPECT_EQ(MenuBarItemStableIdentity::fromJson(key.toJson()), key);
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"missing member", R"({"raw":"x"})"}, {"number", R"({"rawValue":3})"},
        {"null", R"({"rawValue":null})"},     {"bare string", R"("v2|x")"},
        {"array", R"([{"rawValue":"x"}])"},
    };
    for (const auto& [name, text] : bad) {
        EXPECT_FALSE(MenuBarItemStableIdentity::fromJson(nlohmann::json::parse(text)).has_value())
            << name;
    }
}

} // namespace
