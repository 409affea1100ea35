/*
 * Runs the menu bar scanner against simulated desktops described in JSON and checks the snapshots
 * it returns. Helpers map each record back to the fixture's status item id by comparing
 * accessibility elements, so tests can look up records by the names used in the fixture. Tests
 * cover golden text for sample desktops, which apps are skipped or folded into a parent, and
 * fallbacks for odd or missing attributes. They also cover how an untitled item gets a title, the
 * rendered-frame assist, screens for items pushed off a display, fresh ids across rescans,
 * ordering, and scanning without trust.
 */
#include "Parlowen/Scanning/MenuBarScanner.h"
#include "Parlowen/Items/MenuBarItemStableIdentity.h"
#include "ScanTestSupport.h"
#include "core/StableMergeSort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <algorithm>
#include <map>
#include <set>

namespace {

using Parlowen::AXMenuBarItemRecord;
using Parlowen::ScanSnapshot;
using QelCore::VisibilityClassification;
using ScanTestSupport::Desktop;
using ScanTestSupport::notchedDesktopJson;

// assist turns on the rendered-frame assist, which lets menu extras take their frame from the
// window server. Tests that need Accessibility's frame alone pass false.
ScanSnapshot scan(Desktop& desktop, bool assist = true) {
    return Parlowen::MenuBarScanner::scan(desktop.desktop.services(), std::nullopt, assist);
}

// The desktop's name of the item behind a record, or "menu" for an application menu.
std::string itemId(const Desktop& desktop, const AXMenuBarItemRecord& record) {
    // Linear search over the fixture's status items by element; a record that matches none, such
    // as an application menu entry, falls through to "menu".
    for (const auto& item : desktop.desktop.initialDescription().statusItems) {
        if (desktop.desktop.statusItemElement(item.id) == record.element) {
            return item.id;
        }
    }
    return "menu";
}

// Records are keyed by itemId, so all application menu records share the key "menu" and only the
// last of them is kept.
std::map<std::string, const AXMenuBarItemRecord*> recordsById(const Desktop& desktop,
                                                              const ScanSnapshot& snapshot) {
    std::map<std::string, const AXMenuBarItemRecord*> records;
    for (const auto& record : snapshot.items) {
        records[itemId(desktop, record)] = &record;
    }
    return records;
}

// One golden line: item id, app name, title, classification, "candidate" or "-", then the stable
// identity's raw text, joined by " | ".
std::string goldenLine(const Desktop& desktop, const AXMenuBarItemRecord& record) {
    return itemId(desktop, record) + " | " + record.appName + " | " + record.title + " | " +
           QelCore::toString(record.classification) + " | " +
           (record.isStatusCandidate ? "candidate" : "-") + " | " +
           Parlowen::MenuBarItemStableIdentity::of(record).rawValue;
}

// Each sample desktop's scan, reviewed item by item and kept under golden/: classification,
// candidate status, display name and identity of every record, in the scan's order.
TEST(MenuBarScanner, SampleDesktopsGiveTheReviewedRecords) {
    // Each name picks both a sample desktop JSON and the golden file of the same name.
    for (const std::string name : {"notched-crowded", "external-plain", "dual-display"}) {
        Desktop desktop(ScanTestSupport::sampleDesktopJson(name));
        desktop.desktop.setTrusted(true); // external-plain starts untrusted
        const ScanSnapshot snapshot = scan(desktop);
        ASSERT_FALSE(snapshot.items.empty()) << name;
        std::string actual;
        for (const auto& record : snapshot.items) {
            actual += goldenLine(desktop, record) + "\n";
        }
        const std::string goldenPath = std::string(TESSALINE_SCAN_GOLDEN_DIR) + "/" + name + ".txt";
        // With TESSALINE_UPDATE_GOLDEN set, the file is rewritten from this run before the
        // comparison, so the comparison below then passes by construction.
        if (std::getenv("TESSALINE_UPDATE_GOLDEN") != nullptr) {
            std::ofstream(goldenPath, std::ios::binary) << actual;
        }
        EXPECT_EQ(actual, ScanTestSupport::readFile(goldenPath)) << name;

        // Independent of the golden text: the items the layout hides behind the notch or pushes
        // past a screen edge are all listed as such.
        const auto records = recordsById(desktop, snapshot);
        const auto& description = desktop.desktop.initialDescription();
        // Pairs each list of ids the fixture expects with the classification its items must carry.
        // Every such item must also be a status candidate.
        const std::pair<const std::vector<std::string>&, VisibilityClassification> expectations[] =
            {
                {description.expectedHiddenBehindNotch,
                 VisibilityClassification::hiddenBehindNotch},
                {description.expectedPushedOffscreen, VisibilityClassification::pushedOffscreen},
            };
        for (const auto& [ids, classification] : expectations) {
            for (const auto& id : ids) {
                ASSERT_TRUE(records.contains(id)) << name << " " << id;
                EXPECT_EQ(records.at(id)->classification, classification) << name << " " << id;
                EXPECT_TRUE(records.at(id)->isStatusCandidate) << name << " " << id;
            }
        }
    }
}

TEST(MenuBarScanner, SkipsProhibitedNamelessAndOwnAppsButResolvesHelpersToParents) {
    Desktop desktop(notchedDesktopJson(
        R"([{"pid": 200, "name": "Vault", "bundleIdentifier": "com.vendor.vault",
             "activationPolicy": "prohibited"},
            {"pid": 201, "name": "Vault Agent",
             "bundleIdentifier": "com.vendor.vault.helper.agent",
             "activationPolicy": "accessory", "parentPid": 200},
            {"pid": 202, "activationPolicy": "accessory"},
            {"pid": 203, "name": "Plain", "bundleIdentifier": "com.vendor.plain",
             "activationPolicy": "accessory", "menus": ["File"]}])",
        R"([{"id": "helper", "pid": 201, "width": 30, "attributes": {"AXTitle": "Vault Agent"}},
            {"id": "prohibited", "pid": 200, "width": 30, "attributes": {"AXTitle": "Vault"}},
            {"id": "nameless", "pid": 202, "width": 30, "attributes": {"AXTitle": "Ghost"}},
            {"id": "own", "pid": 100, "width": 30, "attributes": {"AXTitle": "Tessaline"}},
            {"id": "plain", "pid": 203, "width": 30, "attributes": {"AXTitle": "Plain"}}])",
        R"(, "frontmostPid": 203)"));
    const ScanSnapshot snapshot = scan(desktop);
    const auto records = recordsById(desktop, snapshot);
    // Three records remain: the helper's item, Plain's item, and Plain's "File" application menu
    // (Plain is the frontmost app here), which recordsById files under "menu".
    EXPECT_EQ(records.size(), 3u);
    for (const char* skipped : {"prohibited", "nameless", "own"}) {
        EXPECT_FALSE(records.contains(skipped)) << skipped;
    }
    ASSERT_TRUE(records.contains("helper"));
    const AXMenuBarItemRecord& helper = *records.at("helper");
    // The helper's record keeps its own pid but takes its parent's name and bundle identifier,
    // with a note naming the bundle identifier it came from, even though the parent's own item is
    // skipped as prohibited.
    EXPECT_EQ(helper.appName, "Vault") << "the prohibited parent still names the owner";
    EXPECT_EQ(helper.bundleIdentifier, "com.vendor.vault");
    EXPECT_EQ(helper.pid, 201);
    EXPECT_EQ(helper.notes.back(), "ownerCanonicalizedFrom=com.vendor.vault.helper.agent");
    // One line per menu bar with children: the application menus first, then the extras.
    EXPECT_EQ(snapshot.summary, "scanStartedAt=2025-01-01T00:00:00Z\nscreenCount=1\nitemCount=3\n"
                                "Vault Agent pid=201 source=AXExtrasMenuBar children=1\n"
                                "Plain pid=203 source=AXMenuBar children=1\n"
                                "Plain pid=203 source=AXExtrasMenuBar children=1");
}

TEST(MenuBarScanner, QuirkyAttributesGiveTheirEmptyValues) {
    Desktop desktop(notchedDesktopJson(
        R"([{"pid": 200, "name": "Quirks", "bundleIdentifier": "com.vendor.quirks",
             "activationPolicy": "accessory"}])",
        R"([{"id": "missing-value", "pid": 200, "width": 30,
             "attributes": {"AXTitle": "missing value", "AXDescription": "Sync"}},
            {"id": "wrong-types", "pid": 200, "width": 30,
             "attributes": {"AXTitle": 42, "AXDescription": true, "AXRole": 7,
                            "AXSubrole": {"x": 1, "y": 2}, "AXPosition": "top",
                            "AXSize": {"x": 1, "y": 2}}},
            {"id": "no-values", "pid": 200, "width": 30, "actions": [],
             "attributes": {"AXTitle": null, "AXRole": null, "AXSubrole": "",
                            "AXPosition": null}},
            {"id": "size-as-point", "pid": 200, "width": 30,
             "attributes": {"AXTitle": "Odd", "AXPosition": {"width": 3, "height": 4}}}])"));
    struct Row {
        std::string id;
        std::string title;
        std::string role;
        std::string subrole;
        bool hasFrame;
        std::vector<std::string> notes;
    };
    // A title of "missing value" counts as no title, so the description names the item. A title of
    // the wrong type, or null, falls back to the app name. Role and subrole fall back to
    // "(unknown)" and "(none)", with a note for the missing role. An empty action list adds its
    // own note, and a position that is not a point leaves no frame.
    const std::vector<Row> rows = {
        {"missing-value", "Sync", "AXMenuBarItem", "AXMenuExtra", true, {"source=menuExtra"}},
        {"wrong-types",
         "Quirks",
         "(unknown)",
         "(none)",
         false,
         {"source=menuExtra", "missing role", "missing AXPosition/AXSize"}},
        {"no-values",
         "Quirks",
         "(unknown)",
         "(none)",
         false,
         {"source=menuExtra", "missing role", "no advertised AX actions",
          "missing AXPosition/AXSize"}},
        {"size-as-point",
         "Odd",
         "AXMenuBarItem",
         "AXMenuExtra",
         false,
         {"source=menuExtra", "missing AXPosition/AXSize"}},
    };
    // Without the rendered-frame assist, so that the frame is Accessibility's alone.
    const ScanSnapshot snapshot = scan(desktop, false);
    const auto records = recordsById(desktop, snapshot);
    for (const Row& row : rows) {
        ASSERT_TRUE(records.contains(row.id)) << row.id;
        const AXMenuBarItemRecord& record = *records.at(row.id);
        EXPECT_EQ(record.title, row.title) << row.id;
        EXPECT_EQ(record.role, row.role) << row.id;
        EXPECT_EQ(record.subrole, row.subrole) << row.id;
        EXPECT_EQ(record.frame.has_value(), row.hasFrame) << row.id;
        EXPECT_EQ(record.notes, row.notes) << row.id;
        // Without a frame, an item has no screen, stays unknown, and is not a status candidate.
        if (!row.hasFrame) {
            EXPECT_EQ(record.classification, VisibilityClassification::unknown) << row.id;
            EXPECT_FALSE(record.isStatusCandidate) << row.id;
            EXPECT_FALSE(record.screenID.has_value()) << row.id;
        }
    }
}

// An untitled item is named by the first of its descriptions that names anything, weighed as
// "AXDescription", "AXValueDescription", "AXHelp", "AXValue", "AXIdentifier", whatever order the
// attributes are read in.
TEST(MenuBarScanner, DescriptionsNameAnUntitledItemInTheirOrder) {
    Desktop desktop(notchedDesktopJson(
        R"([{"pid": 200, "name": "Described", "bundleIdentifier": "com.vendor.described",
             "activationPolicy": "accessory"}])",
        R"([{"id": "all", "pid": 200, "width": 30,
             "attributes": {"AXTitle": "", "AXDescription": "Description",
                            "AXValueDescription": "Value description", "AXHelp": "Help",
                            "AXValue": "Value", "AXIdentifier": "identifier"}},
            {"id": "from-value-description", "pid": 200, "width": 30,
             "attributes": {"AXTitle": "", "AXValueDescription": "Value description",
                            "AXHelp": "Help", "AXValue": "Value", "AXIdentifier": "identifier"}},
            {"id": "from-help", "pid": 200, "width": 30,
             "attributes": {"AXTitle": "", "AXHelp": "Help", "AXValue": "Value",
                            "AXIdentifier": "identifier"}},
            {"id": "from-value", "pid": 200, "width": 30,
             "attributes": {"AXTitle": "", "AXValue": "Value", "AXIdentifier": "identifier"}},
            {"id": "from-identifier", "pid": 200, "width": 30,
             "attributes": {"AXTitle": "", "AXIdentifier": "identifier"}}])"));
    // Each item lacks one more of the higher-ranked descriptions than the one before it, so each
    // title is the highest-ranked description present; the empty AXTitle counts as none.
    const std::pair<std::string, std::string> rows[] = {
        {"all", "Description"},
        {"from-value-description", "Value description"},
        {"from-help", "Help"},
        {"from-value", "Value"},
        {"from-identifier", "identifier"},
    };
    const ScanSnapshot snapshot = scan(desktop);
    const auto records = recordsById(desktop, snapshot);
    for (const auto& [id, title] : rows) {
        ASSERT_TRUE(records.contains(id)) << id;
        EXPECT_EQ(records.at(id)->title, title) << id;
    }
}

TEST(MenuBarScanner, RenderedFrameAssistFramesMenuExtrasOnly) {
    Desktop desktop(ScanTestSupport::sampleDesktopJson("notched-crowded"));
    // Tailscale reports no position; its status window still shows where it is drawn.
    const auto withAssist = scan(desktop, true);
    const auto assisted = recordsById(desktop, withAssist).at("tailscale-19");
    ASSERT_TRUE(assisted->frame.has_value());
    EXPECT_FALSE(assisted->position.has_value());
    EXPECT_EQ(assisted->classification, VisibilityClassification::hiddenBehindNotch);
    EXPECT_EQ(assisted->screenID, "Built-in Retina Display#0");
    EXPECT_EQ(assisted->notes,
              (std::vector<std::string>{"source=menuExtra", "frameSource=windowServer"}));
    // The assist touches menu extras only, so no application menu record may carry that note.
    for (const auto& record : withAssist.items) {
        if (record.sourceHint == QelCore::FixtureMenuBarItemSourceHint::applicationMenu) {
            EXPECT_EQ(
                std::count(record.notes.begin(), record.notes.end(), "frameSource=windowServer"), 0)
                << record.title;
        }
    }

    // Without the assist, the same item has no frame, stays unknown, and carries the
    // missing-position note instead.
    const auto withoutAssist = scan(desktop, false);
    const auto unassisted = recordsById(desktop, withoutAssist).at("tailscale-19");
    EXPECT_FALSE(unassisted->frame.has_value());
    EXPECT_EQ(unassisted->classification, VisibilityClassification::unknown);
    EXPECT_EQ(unassisted->notes,
              (std::vector<std::string>{"source=menuExtra", "missing AXPosition/AXSize"}));
}

TEST(MenuBarScanner, ItemsPushedOffADisplayStayWithIt) {
    // An extra display to the right of the built-in one, listed first and as tall: the items
    // pushed past the built-in display's left edge meet no screen but share both heights.
    auto description = SampleDesktops::sampleDesktop("notched-crowded");
    const nlohmann::json extra = {
        {"id", 2},
        {"name", "LG UltraFine"},
        {"frame", {{"x", 1512}, {"y", 0}, {"width", 2560}, {"height", 1440}}}};
    // Inserting at the front puts the extra display first in the list. Its frame starts at x 1512,
    // on the built-in display's right.
    description["displays"].insert(description["displays"].begin(), extra);
    Desktop desktop(description.dump());
    const auto snapshot = scan(desktop);
    const auto records = recordsById(desktop, snapshot);
    const auto offscreen =
        desktop.desktop.statusItemIds(platform::sim::StatusBarLayout::Placement::pushedOffscreen);
    // The sample layout pushes seven items off the built-in display.
    ASSERT_EQ(offscreen.size(), 7u);
    for (const auto& id : offscreen) {
        const AXMenuBarItemRecord& record = *records.at(id);
        // The screen id ends in the display's place in the list: alone, the built-in display is
        // "#0", and here it is "#1". The pushed items meet no screen, yet they are still given the
        // built-in display.
        EXPECT_EQ(record.screenID, "Built-in Retina Display#1") << id;
        EXPECT_EQ(record.classification, VisibilityClassification::pushedOffscreen) << id;
    }
    // Items that meet a screen keep it.
    EXPECT_EQ(records.at("clock")->screenID, "Built-in Retina Display#1");
    EXPECT_EQ(records.at("amphetamine-14")->classification,
              VisibilityClassification::hiddenBehindNotch);
}

TEST(MenuBarScanner, RescansGiveFreshIdsButTheSameIdentitiesAndOrder) {
    Desktop desktop(ScanTestSupport::sampleDesktopJson("dual-display"));
    const auto first = scan(desktop);
    const auto second = scan(desktop);
    ASSERT_EQ(first.items.size(), second.items.size());
    std::set<std::string> ids;
    for (std::size_t index = 0; index < first.items.size(); ++index) {
        EXPECT_EQ(Parlowen::MenuBarItemStableIdentity::of(first.items[index]),
                  Parlowen::MenuBarItemStableIdentity::of(second.items[index]));
        ids.insert(first.items[index].id.uuidString());
        ids.insert(second.items[index].id.uuidString());
    }
    // All 2n uuid strings from the two scans are distinct, so ids are fresh per scan and per item.
    // Identities still match index by index, which also shows the order is unchanged.
    EXPECT_EQ(ids.size(), 2 * first.items.size());
}

TEST(MenuBarScanner, OrdersCandidatesRightToLeftAndOthersByNameAndTitle) {
    const std::string apps =
        R"([{"pid": 200, "name": "Beta", "bundleIdentifier": "com.b", "activationPolicy": "accessory"},
            {"pid": 201, "name": "Alpha", "bundleIdentifier": "com.a", "activationPolicy": "accessory"},
            {"pid": 202, "name": "alpha", "bundleIdentifier": "com.c", "activationPolicy": "accessory"}])";
    const std::string items =
        R"([{"id": "b1", "pid": 200, "width": 30, "attributes": {"AXTitle": "Zed"}},
            {"id": "a1", "pid": 201, "width": 30, "attributes": {"AXTitle": "Yak"}},
            {"id": "c1", "pid": 202, "width": 30, "attributes": {"AXTitle": "Ant"}},
            {"id": "a2", "pid": 201, "width": 30, "attributes": {"AXTitle": "Ape"}}])";
    Desktop framed(notchedDesktopJson(apps, items));
    std::vector<std::string> order;
    for (const auto& record : scan(framed).items) {
        order.push_back(itemId(framed, record));
    }
    // As status candidates, the items come out in their right-to-left order, here b1, a1, c1, a2,
    // whatever their names.
    EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "c1", "a2"})) << "right to left";

    // Once they are not candidates, names decide, byte-wise: "A" < "B" < "a".
    order.clear();
    std::vector<AXMenuBarItemRecord> records = scan(framed).items;
    for (auto& record : records) {
        record.isStatusCandidate = false;
    }
    // For non-candidates, comesBefore orders by app name, then title, byte by byte. The stable
    // sort keeps ties in input order. Upper-case bytes sort lower, so "Alpha" < "Beta" < "alpha".
    QelCore::stableMergeSort(records, Parlowen::MenuBarScanner::comesBefore);
    for (const auto& record : records) {
        order.push_back(record.appName + "/" + record.title);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha/Ape", "Alpha/Yak", "Beta/Zed", "alpha/Ant"}));
}

TEST(MenuBarScanner, WithoutTrustReturnsTheScreensAndNoItems) {
    Desktop desktop(ScanTestSupport::sampleDesktopJson("external-plain"));
    desktop.desktop.setTrusted(false);
    const auto snapshot = scan(desktop);
    EXPECT_TRUE(snapshot.items.empty());
    EXPECT_EQ(snapshot.screens.size(), 1u);
    // Without trust, the summary still gives the screen count, reports itemCount=0, and has no
    // per-menu-bar lines.
    EXPECT_EQ(snapshot.summary, "scanStartedAt=2025-01-01T00:00:00Z\nscreenCount=1\nitemCount=0\n");
}

} // namespace
