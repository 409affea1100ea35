#include "app/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A store whose changes wait to be written: it tells its observer the keys in `told`, one
// report after the other, and stores nothing.
class StoreWithWaitingChanges final : public platform::UserDefaults {
public:
    explicit StoreWithWaitingChanges(std::vector<std::string> told) : told_(std::move(told)) {}

    void set(std::string_view, platform::DefaultsValue) override {}
    void removeObject(std::string_view) override {}
    std::optional<platform::DefaultsValue> update(std::string_view,
                                                  const platform::DefaultsChange&) override {
        return std::nullopt;
    }
    void observeWaitingKeys(WaitingKeysObserver observer) override {
        for (const auto& keys : told_) {
            observer(keys);
        }
    }

protected:
    std::optional<platform::DefaultsValue> storedObject(std::string_view) const override {
        return std::nullopt;
    }

private:
    std::vector<std::string> told_;
};

// The program's signals caught with `told` coming from the store, then `signal` sent twice, a
// person's pause apart.
void askTwice(int signal, const std::vector<std::string>& told) {
    int argc = 1;
    char name[] = "tessaline";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // Caught whatever this test process inherited.
    ::signal(signal, SIG_DFL);
    StoreWithWaitingChanges store(told);
    Parlowen::TerminationSignals::quitApplicationOnSignal(store);
    ::raise(signal);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::raise(signal);
}

// A person's second SIGTERM or Ctrl-C ends the program at once, by that signal, and says so in
// one line that names the settings changes still waiting to be written, as the store last told
// them: those are lost.
TEST(TerminationSignals, ARepeatThatEndsAtOnceNamesTheChangesItLoses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        int signal;
        std::vector<std::string> told;
        std::string line;
    } rows[] = {
        {"SIGTERM while changes wait",
         SIGTERM,
         {"firstRun.defaultsApplied", "firstRun.defaultsApplied, general.launchAtLogin"},
         "Tessaline: settings not saved: ended at once by a repeated SIGTERM; lost: "
         "firstRun.defaultsApplied, general.launchAtLogin\n"},
        {"SIGINT once the changes were saved",
         SIGINT,
         {"general.launchAtLogin", ""},
         "Tessaline: ended at once by a repeated SIGINT\n"},
        {"SIGINT from a store where nothing waits",
         SIGINT,
         {},
         "Tessaline: ended at once by a repeated SIGINT\n"},
    };
    for (const auto& row : rows) {
        EXPECT_EXIT(askTwice(row.signal, row.told), testing::KilledBySignal(row.signal),
                    testing::Eq(row.line))
            << row.name;
    }
}

// A repeat of SIGTERM or SIGINT within a quarter second is the request sent again (`timeout`
// on a loaded machine sends its second SIGTERM up to hundreds of milliseconds after the first);
// a later one is a person asking again. A SIGHUP is never a person asking again.
TEST(TerminationSignals, ARepeatIsTheSameRequestWithinAQuarterSecond) {
    using std::chrono::milliseconds;
    const struct {
        int signal;
        milliseconds since;
        bool same;
    } rows[] = {
        {SIGTERM, milliseconds(5), true},    {SIGTERM, milliseconds(60), true},
        {SIGTERM, milliseconds(120), true},  {SIGINT, milliseconds(200), true},
        {SIGTERM, milliseconds(250), true},  {SIGTERM, milliseconds(251), false},
        {SIGINT, milliseconds(500), false},  {SIGHUP, milliseconds(500), true},
        {SIGHUP, milliseconds(60000), true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Parlowen::TerminationSignals::isSameRequest(row.signal, row.since), row.same)
            << ::strsignal(row.signal) << " " << row.since.count() << " ms";
    }
}

} // namespace
