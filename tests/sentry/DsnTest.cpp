#include "sentry/Dsn.h"

#include <gtest/gtest.h>

namespace {

using sentry::Dsn;

TEST(Dsn, ParsesTheFormsInUse) {
    struct Row {
        const char* text;
        const char* envelopeUrl;
        const char* publicKey;
        const char* secretKey;
    };
    const std::vector<Row> rows{
        {"https://abc123@o1.ingest.sentry.io/42", "https://o1.ingest.sentry.io/api/42/envelope/",
         "abc123", ""},
        {"http://key@127.0.0.1:9000/7", "http://127.0.0.1:9000/api/7/envelope/", "key", ""},
        {"https://key:secret@example.com/base/path/12/",
         "https://example.com/base/path/api/12/envelope/", "key", "secret"},
        {"https://key@[::1]:8443/3", "https://[::1]:8443/api/3/envelope/", "key", ""},
        {"https://key@example.com/5?timeout=2", "https://example.com/api/5/envelope/", "key", ""},
    };
    for (const auto& row : rows) {
        const auto dsn = Dsn::parse(row.text);
        ASSERT_TRUE(dsn) << row.text;
        EXPECT_EQ(dsn->envelopeUrl(), row.envelopeUrl) << row.text;
        EXPECT_EQ(dsn->publicKey, row.publicKey) << row.text;
        EXPECT_EQ(dsn->secretKey, row.secretKey) << row.text;
    }
}

TEST(Dsn, RejectsTextsThatAreNoDsn) {
    const std::vector<std::string> rows{
        "",
        "   ",
        "https://REPLACE_WITH_DSN",
        "not a dsn",
        "ftp://key@example.com/1",
        "https://example.com/1",             // no key
        "https://@example.com/1",            // empty key
        "https://key@example.com",           // no project
        "https://key@example.com/",          // empty project
        "https://key@example.com/project",   // project not numeric
        "https://key@example.com:0/1",       // port out of range
        "https://key@example.com:99999/1",   // port out of range
        "https://key@example.com:http/1",    // port not numeric
        "https://key@exa mple.com/1",        // blank in host
        "https://key@example.com/a b/1",     // blank in path
        "https://key@example.com//1",        // empty path segment
        "https://ke\"y@example.com/1",       // quote in key, would break the header
        " https://key@example.com/1",        // surrounding blanks are the caller's to trim
        "https://key@example.com/1\r\nX: y", // header injection
    };
    for (const auto& text : rows) {
        EXPECT_FALSE(Dsn::parse(text)) << text;
    }
}

TEST(Dsn, AuthHeaderNamesProtocolClientAndKeys) {
    EXPECT_EQ(Dsn::parse("https://pub@example.com/1")->authHeader("client/1.0"),
              "Sentry sentry_version=7, sentry_client=client/1.0, sentry_key=pub");
    EXPECT_EQ(Dsn::parse("https://pub:sec@example.com/1")->authHeader("c"),
              "Sentry sentry_version=7, sentry_client=c, sentry_key=pub, sentry_secret=sec");
}

} // namespace
