/*
 * Runs a one-shot crash-reporting smoke test driven by command-line flags. It starts the reporter,
 * then captures either a plain smoke message or a synthetic quick-open telemetry event, waiting up
 * to a flush timeout for delivery. It ends by printing either one failure line with its own status
 * or the result as JSON with status 0. flushTimeout and targetBundleID read their flags through
 * valueAfter and fall back to defaults, and quickOpenSmokeEvent builds the fixed event for
 * telemetry mode. The reporter must start before any capture, and lastFlush is read only after the
 * capture call.
 */
#include "Parlowen/Telemetry/SentrySmokeTestRunner.h"

#include "Parlowen/Telemetry/SentrySmokeTestResult.h"
#include "core/CommandLineArguments.h"
#include "core/NumberText.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace Parlowen::SentrySmokeTestRunner {

namespace {

bool contains(const std::vector<std::string>& arguments, std::string_view flag) {
    return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

using QelCore::CommandLineArguments::valueAfter;

// "%g" drops trailing zeros, so a timeout of 5.0 prints as "5" and 2.5 as "2.5" in the failure
// line.
std::string secondsText(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

} // namespace

std::int32_t run(const std::vector<std::string>& arguments, CrashReporter& reporter,
                 std::ostream& output) {
    const bool includeDiagnosticsUser = contains(arguments, "--include-diagnostics-user");
    // A refused start is reported as a missing DSN, and the run ends before anything is captured.
    if (!reporter.startForSmokeTest(includeDiagnosticsUser)) {
        output << "Sentry smoke failed: missing Sentry DSN. Set SENTRY_DSN or embed SentryDSN in "
                  "Info.plist."
               << std::endl;
        return missingDSNStatus;
    }
    const double timeout = flushTimeout(arguments);
    const bool telemetryMode = contains(arguments, "--quick-open-telemetry-smoke");
    const auto target = targetBundleID(arguments);
    const auto appBundleID = reporter.appBundleID();

    SentrySmokeTestResult result;
    // In telemetry mode the event's name becomes the message and the target is recorded; otherwise
    // a fixed message goes through captureSmokeTest.
    if (telemetryMode) {
        const auto event = quickOpenSmokeEvent(target, includeDiagnosticsUser,
                                               reporter.bundleShortVersion(), appBundleID);
        result.message = event.name;
        result.eventID = reporter.captureDiagnosticEvent(event.diagnosticEvent(), timeout);
        result.targetAppBundleID = target;
    } else {
        result.message = "tessaline_sentry_smoke";
        result.eventID = reporter.captureSmokeTest(result.message, timeout, includeDiagnosticsUser);
    }
    // Both an empty string and the SDK's own empty id count as no event captured.
    if (result.eventID.empty() || result.eventID == sentry::SentryId::empty().sentryIdString()) {
        output << "Sentry smoke failed: SDK returned an empty event id." << std::endl;
        return emptyEventIDStatus;
    }
    // No flush record, or one not delivered, fails the run; the flush's failure text is used when
    // present, else the timeout, e.g. 2.5 gives "was not delivered within 2.5 seconds."
    if (const auto flush = reporter.lastFlush(); !flush || !flush->delivered()) {
        output << "Sentry smoke failed: event " << result.eventID
               << (flush && flush->failure
                       ? " could not be delivered: " + *flush->failure
                       : " was not delivered within " + secondsText(timeout) + " seconds")
               << "." << std::endl;
        return notDeliveredStatus;
    }
    // These fields are set only after delivery succeeded, just before the JSON is printed.
    result.release = reporter.releaseName();
    result.appBundleID = appBundleID;
    result.flushTimeout = timeout;
    result.diagnosticsUserIncluded = includeDiagnosticsUser;
    output << result.json() << std::endl;
    return 0;
}

// A missing flag, an unparsable value, infinity, NaN, zero or a negative number gives
// defaultFlushTimeout, and larger values are capped: "--flush-timeout 0" gives the default, while
// "--flush-timeout 1e9" gives longestFlushTimeout.
double flushTimeout(const std::vector<std::string>& arguments) {
    const auto value = valueAfter(arguments, "--flush-timeout");
    const auto seconds = value ? QelCore::parsedDecimal(*value) : std::nullopt;
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) {
        return defaultFlushTimeout;
    }
    return std::min(*seconds, longestFlushTimeout);
}

// The value is trimmed, and a missing or blank value gives defaultTargetBundleID.
std::string targetBundleID(const std::vector<std::string>& arguments) {
    const auto value = valueAfter(arguments, "--target-bundle-id");
    const auto trimmed = value ? QelCore::TextFolding::trimmed(*value) : std::string();
    return trimmed.empty() ? defaultTargetBundleID : trimmed;
}

// The tags describe an attempt whose action was sent but whose open was not observed, carry the
// app's version, bundle id and target, and mark the smoke and user choice; the last group zeroes
// the duration and counts and names this verification.
QuickOpenTelemetryEvent quickOpenSmokeEvent(const std::string& targetBundleID,
                                            bool includeDiagnosticsUser,
                                            const std::string& appVersion,
                                            const std::string& appBundleID) {
    return {"quick_open_attempt",
            {
                {"outcome", "actionSent"},
                {"openObserved", "false"},
                {"keyboardNavigable", "unknown"},
                {"evidenceSource", "none"},
                {"classification", "visible"},
                {"action", "QAQuickOpenTelemetrySmoke"},
                {"openedByAction", "none"},
                {"accessibility", "granted"},
                {"appVersion", appVersion},
                {"appBundleID", appBundleID},
                {"targetAppBundleID", targetBundleID},
                {"sentrySmoke", "true"},
                {"diagnosticsUserIncluded", includeDiagnosticsUser ? "true" : "false"},
            },
            {
                {"durationMs", 0},
                {"attemptCount", 0},
                {"successAttemptCount", 0},
                {"supportedActionCount", 0},
                {"tessalineVerification", "quick-open-telemetry-smoke"},
            }};
}

} // namespace Parlowen::SentrySmokeTestRunner
