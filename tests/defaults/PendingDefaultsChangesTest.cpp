#include "platform/PendingDefaultsChanges.h"

#include <gtest/gtest.h>

#include <string>

// Changes that wait after a write refused one of them and then failed: what reads give and
// where later changes go.
namespace {

using namespace platform;
using Kind = PendingDefaultsChanges::Kind;

std::optional<DefaultsValue> text(std::string value) {
    return DefaultsValue(std::move(value));
}

bool isText(const std::optional<DefaultsValue>& stored) {
    return stored && std::holds_alternative<std::string>(*stored);
}

bool anyValue(const std::optional<DefaultsValue>&) {
    return true;
}

// Adds `tail` to a text; makes anything else `tail`.
DefaultsChange appending(std::string tail) {
    return [tail](const std::optional<DefaultsValue>& stored) {
        return text(isText(stored) ? std::get<std::string>(*stored) + tail : tail);
    };
}

// What the file holds when the waiting changes are written at last: a number that another
// process stored, which a change for texts refuses.
UserDefaultsFileContents numberUnder(std::string_view key) {
    UserDefaultsFileContents contents;
    contents.put(key, std::int64_t{5});
    return contents;
}

// The refused change is dropped; when the file holds the text again, reads give what the
// changes still waiting make of it, not the answer kept from before, which the dropped change
// was part of.
TEST(PendingDefaultsChanges, AfterARefusalReadsGiveWhatStillWaits) {
    PendingDefaultsChanges pending;
    pending.add("key", appending(",more"), Kind::update, isText);
    pending.add("key", appending("!"), Kind::update, anyValue);
    const auto before = pending.applied("key", text("text"));
    auto contents = numberUnder("key");
    const auto written = pending.applyAll(contents); // and the write fails

    EXPECT_EQ(before, text("text,more!"));
    EXPECT_EQ(written.refusedKeys, "key");
    EXPECT_EQ(pending.applied("key", text("text")), text("text!"));
}

// A key whose changes were all refused leaves what waits; a change made after that lands on
// its own key, not on the key that now stands where it stood.
TEST(PendingDefaultsChanges, AChangeAfterARefusedKeyLeftLandsOnItsOwnKey) {
    PendingDefaultsChanges pending;
    pending.add("refused", appending(",more"), Kind::update, isText);
    pending.add("other", appending("o"), Kind::replacement, anyValue);
    auto contents = numberUnder("refused");
    pending.applyAll(contents); // and the write fails
    pending.add("refused", appending("r"), Kind::replacement, anyValue);

    ASSERT_EQ(pending.keys(), "other, refused");
    EXPECT_EQ(pending.applied("other", std::nullopt), text("o"));
    EXPECT_EQ(pending.applied("refused", std::nullopt), text("r"));
}

} // namespace
