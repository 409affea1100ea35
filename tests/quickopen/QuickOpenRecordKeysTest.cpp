/*
 * Checks that the quick-open keys built for a batch of records are each record's own version-two
 * stable identity, so that records differing in one field never share a key. Each row copies a
 * base record, changes one field of the copy, and keys both records in one call.
 */
#include "Parlowen/QuickOpen/QuickOpenRecordKeys.h"
#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Parlowen::AXMenuBarItemRecord;
using Parlowen::MenuBarItemStableIdentity;
using Parlowen::QuickOpenRecordKeys;
using QuickOpenTesting::FixtureMenuBarItemSourceHint;

// The keys are kept per set of names. Two records that differ in any one name, or whose names
// only join to the same text, each get the keys of their own names, not the other's.
TEST(QuickOpenRecordKeys, EveryNameSeparatesTwoRecords) {
    const AXMenuBarItemRecord base = QuickOpenTesting::record(
        "Clock", "12:00", QuickOpenTesting::VisibilityClassification::visible, std::nullopt,
        "com.example.clock");
    const struct {
        const char* name;
        std::function<void(AXMenuBarItemRecord&)> change;
    } rows[] = {
        {"another bundle identifier",
         [](AXMenuBarItemRecord& record) { record.bundleIdentifier = "com.example.watch"; }},
        {"no bundle identifier",
         [](AXMenuBarItemRecord& record) { record.bundleIdentifier.reset(); }},
        {"app name", [](AXMenuBarItemRecord& record) { record.appName = "Clocks"; }},
        {"title", [](AXMenuBarItemRecord& record) { record.title = "12:01"; }},
        {"role", [](AXMenuBarItemRecord& record) { record.role = "AXButton"; }},
        {"subrole", [](AXMenuBarItemRecord& record) { record.subrole = "AXMenuExtraItem"; }},
        {"source",
         [](AXMenuBarItemRecord& record) {
             record.sourceHint = FixtureMenuBarItemSourceHint::statusItem;
         }},
        {"a letter moved from the app name to the title",
         [](AXMenuBarItemRecord& record) {
             // "Clock" with "12:00" and "Cloc" with "k12:00" join to the same text, so only keys
             // that keep the fields apart can tell these two records apart.
             record.appName = "Cloc";
             record.title = "k12:00";
         }},
    };
    for (const auto& row : rows) {
        AXMenuBarItemRecord changed = base;
        row.change(changed);
        // Both records go into one call, base first, and the keys come back in that order: index 0
        // for the base record, index 1 for the changed copy.
        const auto keys = QuickOpenRecordKeys::of({&base, &changed});
        ASSERT_EQ(keys.size(), 2U);
        EXPECT_EQ(keys[0]->v2.rawValue, MenuBarItemStableIdentity::of(base).rawValue) << row.name;
        EXPECT_EQ(keys[1]->v2.rawValue, MenuBarItemStableIdentity::of(changed).rawValue)
            << row.name;
        // This check, together with the two above, shows that the changed field reaches the
        // identity itself rather than being lost when the keys are built.
        EXPECT_NE(keys[0]->v2.rawValue, keys[1]->v2.rawValue) << row.name;
    }
}

} // namespace
