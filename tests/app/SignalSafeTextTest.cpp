#include "app/SignalSafeText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {
using Parlowen::SignalSafeText;

std::string readBack(const SignalSafeText& text) {
    std::array<char, SignalSafeText::capacity> buffer{};
    const auto length = text.read(buffer);
    return length ? std::string(buffer.data(), *length) : "(none)";
}

// "k0, k1, …" up to `count` keys.
std::string keyList(int count) {
    std::string list;
    for (int key = 0; key < count; ++key) {
        list += (key == 0 ? "key" : ", key") + std::to_string(key);
    }
    return list;
}

// What is read is what was last published; a text too long for the buffer keeps the whole keys
// of a list that fit with ", …" after them, and anything else keeps whole characters.
TEST(SignalSafeText, ReadsTheLastTextPublishedCutToItsCapacity) {
    const std::string keys = keyList(400);
    // The longest run of whole keys that fits with ", …" (five bytes) after it.
    const std::string keptKeys =
        keys.substr(0, keys.rfind(", ", SignalSafeText::capacity - 5)) + ", …";
    const std::string fullBuffer(SignalSafeText::capacity, 'k');
    // 'é' is two bytes: one of them would stand at the last place of the buffer.
    const std::string accents = std::string(SignalSafeText::capacity - 1, 'k') + "é";
    const struct {
        const char* name;
        std::vector<std::string> published;
        std::string read;
    } rows[] = {
        {"nothing published", {}, ""},
        {"one key", {"general.launchAtLogin"}, "general.launchAtLogin"},
        {"keys, then none", {"a, b", ""}, ""},
        {"a shorter text after a longer one", {"first, second", "k"}, "k"},
        {"a text that fills the buffer", {fullBuffer}, fullBuffer},
        {"a list too long", {keys}, keptKeys},
        {"a list whose first key leaves no room for \", …\"",
         {std::string(SignalSafeText::capacity - 3, 'k') + ", second"},
         std::string(SignalSafeText::capacity - 5, 'k') + ", …"},
        {"one key too long, cut before a character",
         {accents},
         std::string(SignalSafeText::capacity - 1, 'k')},
    };
    for (const auto& row : rows) {
        SignalSafeText text;
        for (const auto& published : row.published) {
            text.publish(published);
        }
        EXPECT_EQ(readBack(text), row.read) << row.name;
    }
}

// A reader on another thread never gets a mix of two texts, however their publishes interleave
// with its reads: each copy it gets is one text whole. A reader that shares a busy processor
// with the publisher may find a publish half done for a whole turn, and get none: it then gives
// its turn away, so that the publish goes on, and reads on until a copy came.
TEST(SignalSafeText, AReaderGetsOnlyWholeTexts) {
    SignalSafeText text;
    const std::string shortText = "a, b";
    const std::string longText = keyList(100);
    text.publish(shortText);
    std::atomic<bool> done{false};
    std::thread publisher([&] {
        for (int round = 0; !done; ++round) {
            text.publish(round % 2 == 0 ? longText : shortText);
        }
    });
    int whole = 0;
    int mixed = 0;
    for (int read = 0; read < 20000 || (whole == 0 && read < 2'000'000); ++read) {
        const std::string copy = readBack(text);
        if (copy == shortText || copy == longText) {
            ++whole;
        } else if (copy == "(none)") {
            std::this_thread::yield();
        } else {
            ++mixed;
        }
    }
    done = true;
    publisher.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(whole, 0);
}

} // namespace
