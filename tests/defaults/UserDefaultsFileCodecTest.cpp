#include "platform/UserDefaultsFileCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Codec = platform::UserDefaultsFileCodec;

// A number beyond a double's range reads as the largest double of its sign and costs no other
// member; a member of an unknown type keeps its text as it stood.
TEST(UserDefaultsFileCodec, NumbersBeyondADoubleReadAsTheNearestOne) {
    const struct {
        const char* name;
        std::string member;    // the value of "a", beside "b": true
        const char* writtenAs; // what "a" is written back as; none when the file is refused
    } rows[] = {
        {"beyond the largest double", "1e400", "1.7976931348623157e+308"},
        {"beyond the lowest double", "-1E+400", "-1.7976931348623157e+308"},
        {"an integer of 400 digits", "1" + std::string(400, '0'), "1.7976931348623157e+308"},
        {"below the smallest double", "1e-400", "0.0"},
        // A clamp inside the string would break its escape ("\u1e40" then "0").
        {"in a string", R"(["\u1e400", 1e400])", R"(["\u1e400", 1e400])"},
        {"in a member of an unknown type", R"([1e400, {"x": -1e400}])",
         R"([1e400, {"x": -1e400}])"},
        {"with a leading zero", "01e400", nullptr},
        {"with a point and no digits", "1.e400", nullptr},
        {"with a second exponent", "1e400e5", nullptr},
    };
    for (const auto& row : rows) {
        const auto contents = Codec::decode("{\"a\": " + row.member + ", \"b\": true}");
        const std::string expected =
            row.writtenAs ? std::string("{\n  \"a\": ") + row.writtenAs + ",\n  \"b\": true\n}\n"
                          : "refused";
        EXPECT_EQ(contents ? Codec::encode(*contents) : "refused", expected) << row.name;
    }
}

} // namespace
