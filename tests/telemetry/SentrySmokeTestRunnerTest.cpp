/*
 * Tests the smoke-test runner, which takes command-line arguments, a crash reporter and an output
 * stream, sends one test event, prints a one-line summary and answers an exit status. The
 * fixture's server receives the event, so tests compare the printed summary with what arrived.
 * Plain smoke mode sends a fixed message without the user. The Quick Open telemetry mode sends a
 * synthetic event and includes the install ID only when asked. Failures print a single line naming
 * the cause, with a status for each kind, and the helpers reading the flush timeout and target
 * bundle ID are checked on their own.
 */
#include "Parlowen/Telemetry/SentrySmokeTestRunner.h"
#include "tests/telemetry/TelemetryReporterFixture.h"

#include <sstream>

namespace {

namespace Runner = Parlowen::SentrySmokeTestRunner;
using Arguments = std::vector<std::string>;

class SentrySmokeTestRunnerTest : public TelemetryReporterFixture {
protected:
    // Runs the smoke test with a fresh reporter; answers the status and the printed text.
    std::pair<int, std::string> run(const Arguments& arguments) {
        // Each call builds its reporter from the fixture's environment as it is then, so a row's
        // changes to it take effect.
        auto reporter = makeReporter();
        std::ostringstream output;
        const int status = Runner::run(arguments, *reporter, output);
        return {status, output.str()};
    }
};

// In plain smoke mode the target bundle ID is accepted but appears neither in the summary nor in
// the event's tags.
TEST_F(SentrySmokeTestRunnerTest, MessageModePrintsTheSummaryOfADeliveredEvent) {
    const auto [status, output] =
        run({"tessaline", "--sentry-smoke", "--target-bundle-id", "com.example.Ignored"});
    EXPECT_EQ(status, 0);
    const auto events = server.events();
    ASSERT_EQ(events.size(), 1u);
    const auto& event = events[0];
    // The summary is compact JSON with keys in alphabetical order and a final newline. Its event
    // ID is taken from the received event, and the flush timeout is the default of 5 seconds.
    const std::string expected =
        R"({"appBundleID":"app.tessaline.Tessaline","diagnosticsUserIncluded":false,)"
        R"("environment":"release","eventID":")" +
        event.at("event_id").get<std::string>() +
        R"(","flushTimeout":5.0,"message":"tessaline_sentry_smoke",)"
        R"("release":"tessaline@1.4+77","status":"sent"})"
        "\n";
    EXPECT_EQ(output, expected);
    EXPECT_EQ(event.at("message").at("formatted"), "tessaline_sentry_smoke");
    EXPECT_EQ(event.at("tags"), (nlohmann::json{{"sentrySmoke", "true"},
                                                {"appBundleID", "app.tessaline.Tessaline"},
                                                {"diagnosticsUserIncluded", "false"},
                                                {"tessaline.sentrySmoke", "true"},
                                                {"tessaline.version", "1.4"},
                                                {"tessaline.build", "77"}}));
    EXPECT_EQ(event.at("extra"),
              (nlohmann::json{{"tessalineVerification", "manual-sentry-smoke"}}));
    // Without --include-diagnostics-user no user is sent, and no install ID is made.
    EXPECT_FALSE(event.contains("user"));
    EXPECT_FALSE(preferences.installID()) << "no install ID is made without the user";
}

// The first argument need not be a program name. The target bundle ID is trimmed and the flush
// timeout read as 2.5.
TEST_F(SentrySmokeTestRunnerTest, TelemetryModeSendsTheSyntheticEventWithTheUserWhenAsked) {
    const auto [status, output] =
        run({"--sentry-smoke", "--quick-open-telemetry-smoke", "--include-diagnostics-user",
             "--target-bundle-id", " com.example.Target ", "--flush-timeout", "2.5"});
    EXPECT_EQ(status, 0) << output;
    const auto summary = nlohmann::json::parse(output);
    EXPECT_EQ(summary.at("message"), "quick_open_attempt");
    EXPECT_EQ(summary.at("targetAppBundleID"), "com.example.Target");
    EXPECT_EQ(summary.at("flushTimeout"), 2.5);
    EXPECT_EQ(summary.at("diagnosticsUserIncluded"), true);

    const auto events = server.events();
    ASSERT_EQ(events.size(), 1u);
    const auto& event = events[0];
    EXPECT_EQ(event.at("event_id"), summary.at("eventID"));
    EXPECT_EQ(event.at("tags").at("action"), "QAQuickOpenTelemetrySmoke");
    EXPECT_EQ(event.at("tags").at("targetAppBundleID"), "com.example.Target");
    EXPECT_EQ(event.at("tags").at("appVersion"), "1.4");
    EXPECT_EQ(event.at("tags").at("diagnosticsUserIncluded"), "true");
    EXPECT_EQ(event.at("extra").at("tessalineVerification"), "quick-open-telemetry-smoke");
    // Asking for the user makes an install ID and sends it as the user's ID.
    EXPECT_EQ(event.at("user").at("id"), *preferences.installID());
}

// The line says what happened: a delivery that failed says why at once, and only a delivery
// still under way when the time runs out is said not to have come in time.
TEST_F(SentrySmokeTestRunnerTest, FailuresHaveTheirOwnLineAndStatus) {
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* flushTimeout;
        int status;
        std::string says; // in the one line, after "Sentry smoke failed: "
    };
    // Read before any row stops the server, for the connection-refused message.
    const std::string port = std::to_string(server.http.port());
    const std::vector<Row> rows{
        {"no DSN", [&] { environment.erase("SENTRY_DSN"); }, "3", Runner::missingDSNStatus,
         "missing Sentry DSN. Set SENTRY_DSN or embed SentryDSN in Info.plist.\n"},
        {"server answering 500",
         [&] {
             // The envelope endpoint answers with status 500 and an empty body.
             server.http.respond(SentryTestServer::envelopePath, {500, {}, ""});
         },
         "3", Runner::notDeliveredStatus,
         " could not be delivered: the server answered with status 500.\n"},
        {"server answering too slowly",
         [&] {
             // A response that takes longer than the row's 0.2-second timeout, so the delivery is
             // still under way when time runs out.
             const testsupport::HttpResponse slow{
                 200, {}, std::string(1000, ' '), std::chrono::milliseconds(50)};
             server.http.respond(SentryTestServer::envelopePath, slow);
         },
         "0.2", Runner::notDeliveredStatus, " was not delivered within 0.2 seconds.\n"},
        {"connection refused", [&] { server.http.stop(); }, "3", Runner::notDeliveredStatus,
         " could not be delivered: Failed to connect to 127.0.0.1 port " + port + " "},
    };
    for (const auto& row : rows) {
        // Restores the DSN the "no DSN" row erased; the server's changed responses are not undone.
        environment["SENTRY_DSN"] = server.dsn();
        row.arrange();
        const auto [status, output] = run({"--sentry-smoke", "--flush-timeout", row.flushTimeout});
        EXPECT_EQ(status, row.status) << row.name;
        // The output must start with the failure prefix, contain the row's text and hold exactly
        // one newline, that is, one line.
        const bool says = output.starts_with("Sentry smoke failed: ") &&
                          output.find(row.says) != std::string::npos &&
                          std::count(output.begin(), output.end(), '\n') == 1;
        EXPECT_TRUE(says) << row.name << ": " << output;
    }
}

// A bundle with no identifier and no versions still sends and succeeds, reporting "unknown" and
// the 0.0.0+0 release.
TEST_F(SentrySmokeTestRunnerTest, BundleWithoutIdentifierReportsUnknown) {
    platform::InMemoryBundleInfo anonymous(std::nullopt, "/");
    Parlowen::CrashReporter reporter(preferences, {anonymous, log, clock, environment, {}});
    std::ostringstream output;
    EXPECT_EQ(Runner::run({"--sentry-smoke"}, reporter, output), 0);
    EXPECT_EQ(nlohmann::json::parse(output.str()).at("appBundleID"), "unknown");
    EXPECT_EQ(nlohmann::json::parse(output.str()).at("release"), "tessaline@0.0.0+0");
}

// The default of 5 seconds covers a missing value, zero, negatives, words, NaN, infinity and a
// leading space (not trimmed here, unlike the environment variable). Large values are capped at
// longestFlushTimeout, and the first --flush-timeout wins.
TEST(SentrySmokeTestRunnerArguments, FlushTimeoutFallsBackOrIsCapped) {
    const std::vector<std::pair<Arguments, double>> rows{
        {{}, 5.0},
        {{"--flush-timeout"}, 5.0},
        {{"--flush-timeout", "0"}, 5.0},
        {{"--flush-timeout", "-1"}, 5.0},
        {{"--flush-timeout", "abc"}, 5.0},
        {{"--flush-timeout", " 2"}, 5.0},
        {{"--flush-timeout", "nan"}, 5.0},
        {{"--flush-timeout", "inf"}, 5.0},
        {{"--flush-timeout", "2.5"}, 2.5},
        {{"--flush-timeout", "1e9"}, Runner::longestFlushTimeout},
        {{"--flush-timeout", "7", "--flush-timeout", "8"}, 7.0},
    };
    for (const auto& [arguments, timeout] : rows) {
        EXPECT_EQ(Runner::flushTimeout(arguments), timeout)
            << (arguments.size() > 1 ? arguments[1] : "(none)");
    }
}

// Surrounding whitespace, newlines and tabs included, is trimmed. A blank or missing value gives
// the default target.
TEST(SentrySmokeTestRunnerArguments, TargetBundleIDIsTrimmedWithADefault) {
    EXPECT_EQ(Runner::targetBundleID({}), "app.tessaline.qa-target");
    EXPECT_EQ(Runner::targetBundleID({"--target-bundle-id", " \n"}), "app.tessaline.qa-target");
    EXPECT_EQ(Runner::targetBundleID({"--target-bundle-id"}), "app.tessaline.qa-target");
    EXPECT_EQ(Runner::targetBundleID({"--target-bundle-id", " com.a\t"}), "com.a");
}

} // namespace
