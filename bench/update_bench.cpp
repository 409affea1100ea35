// Release notes of an update on the offscreen platform: whatever a 2 MiB download holds is read
// within 100 ms on the updater's worker and shown within 100 ms on the main thread. Each case is
// timed three times, as processor time of the thread: reading the download ("read"), the main
// thread's part ("shown"), building the update window's document from the notes read, laying it
// out and painting the view, and a reading cancelled before it begins ("cancelled"), which
// returns within 1 ms. A case whose first round (its first showing in a new window) or 95th
// percentile passes its budget is an error, and the program then exits with 1.
#include "bench/AttributeTag.h"
#include "bench/OffscreenBenchmarkMain.h"
#include "ui/Updates/UpdateFoundWindow.h"
#include "update/ReleaseNotes.h"
#include "update/UpdateCycle.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBrowser>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double budgetMilliseconds = 100;
constexpr double cancelledBudgetMilliseconds = 1;
bool overBudget = false;

// `piece` over and over, as much as the largest notes hold.
std::string filled(std::string_view piece, std::string_view start = "") {
    std::string notes(start);
    while (notes.size() + piece.size() <= update::UpdateCycle::maxReleaseNotesBytes) {
        notes += piece;
    }
    return notes;
}

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int time = 0; time < times; ++time) {
        text += piece;
    }
    return text;
}

double threadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Records each round's time; the first round and the 95th percentile are held against the
// budget.
class Rounds {
public:
    explicit Rounds(benchmark::State& state, double budget = budgetMilliseconds)
        : state(state), budget(budget) {}
    ~Rounds() {
        std::sort(samples.begin(), samples.end());
        const auto p95 = samples.empty() ? 0 : samples[(samples.size() - 1) * 95 / 100];
        state.counters["p95_ms"] = p95;
        state.counters["first_ms"] = first;
        if (std::max(first, p95) > budget) {
            overBudget = true;
            state.SkipWithError(
                ("took " + std::to_string(std::max(first, p95)) + " ms, over the budget").c_str());
        }
    }
    void start() { started = threadMilliseconds(); }
    void stop() {
        samples.push_back(threadMilliseconds() - started);
        first = samples.size() == 1 ? samples.back() : first;
        state.SetIterationTime(samples.back() / 1e3);
    }

private:
    benchmark::State& state;
    const double budget;
    std::vector<double> samples;
    double started = 0;
    double first = 0;
};

void readNotes(benchmark::State& state, const std::string& downloaded) {
    Rounds rounds(state);
    std::size_t blocks = 0;
    for (auto _ : state) {
        rounds.start();
        const auto notes = update::ReleaseNotes::read(downloaded);
        rounds.stop();
        blocks = notes.blocks().size();
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}

void readCancelledNotes(benchmark::State& state, const std::string& downloaded) {
    const std::atomic<bool> cancelled{true};
    Rounds rounds(state, cancelledBudgetMilliseconds);
    for (auto _ : state) {
        rounds.start();
        benchmark::DoNotOptimize(update::ReleaseNotes::read(downloaded, cancelled));
        rounds.stop();
    }
}

void showNotes(benchmark::State& state, const std::string& downloaded) {
    const auto notes = update::ReleaseNotes::read(downloaded);
    update::SUAppcastItem item;
    item.versionString = "2.0";
    item.releaseNotesURL = "https://example.test/notes.html";
    Parlowen::UpdateFoundWindow window(item, {}, "1.0", [](update::SPUUserUpdateChoice) {});
    window.show();
    auto* view = window.findChild<QTextBrowser*>("update.found.releaseNotes");
    QImage shown(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    Rounds rounds(state);
    for (auto _ : state) {
        rounds.start();
        window.showReleaseNotes(notes);
        benchmark::DoNotOptimize(view->document()->documentLayout()->documentSize());
        view->viewport()->render(&shown);
        rounds.stop();
    }
    state.counters["characters"] = view->document()->characterCount();
}

// The worst notes found: hostile markup, floods of what counts least, and words whose every
// character changes style, font or direction.
void registerCases() {
    const std::string alef = "\xD8\xA7";
    const std::string kasra = "\xD9\x90";
    const std::string smuggledTable = "\xC0&lt;table \xC0&gt;\xC0&lt;tr\xC0&gt;\xC0&lt;td\xC0&gt;";
    const std::string scripts = "Latin \xD0\xBA\xD0\xB8\xD1\x80 \xCE\xB5\xCE\xBB "
                                "\xD8\xB9\xD8\xB1\xD8\xA8 \xD7\xA2\xD7\x91 "
                                "\xE0\xA4\xB9\xE0\xA4\xBF \xE0\xB9\x84\xE0\xB8\x97 "
                                "\xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C \xF0\x9F\x98\x80 ";
    const std::string mixedWord = "a\xD0\xBA\xCE\xB5\xD8\xB9\xD7\xA2\xE0\xA4\xB9\xE0\xB9\x84"
                                  "\xE4\xB8\xAD\xED\x95\x9C\xF0\x9F\x98\x80";
    const std::pair<const char*, std::string> cases[] = {
        {"smuggled tables", filled(smuggledTable, "<p>")},
        {"line break flood", filled("<br>")},
        {"unbroken word", filled("x")},
        {"unbroken word of tiny styles", filled("<b>x</b><i>y</i>")},
        {"unbroken word of code and Hebrew", filled("<code>a</code>\xD7\x90")},
        {"10,000 nested tables", repeated("<table><tr><td>", 10000) + "Faster scans." +
                                     repeated("</td></tr></table>", 10000)},
        {"nested lists", filled("<ul><li><b>x ")},
        {"text of the deepest list", filled("x ", repeated("<ul><li>", 16))},
        {"tiny paragraphs", filled("<p>x")},
        {"tiny lists", filled("<ol><li>x</ol>")},
        {"tiny links", filled("<a href=\"https://example.test/\">x</a> ")},
        {"largest paragraphs", filled("<p>Scans of crowded menu bars are <b>faster</b>; see <a "
                                      "href=\"https://example.test/notes\">the notes</a>.</p>\n")},
        {"one tag of 2 MiB of attributes",
         attributeTag(update::UpdateCycle::maxReleaseNotesBytes - 8) + "x"},
        {"tags of 15 KiB of attributes", filled(attributeTag(15 * 1024))},
        {"tags of 7 KiB of attributes", filled(attributeTag(7 * 1024))},
        {"misplaced html tags of 2,200 attributes", filled(attributeTag(7900, "html"))},
        {"misplaced head tags of 2,200 attributes", filled(attributeTag(7900, "head"))},
        {"misplaced body tags of 2,200 attributes", filled(attributeTag(7900, "body"))},
        {"images of 20 KiB data addresses",
         filled("<p>x<img src=\"data:image/png;base64," + std::string(20 * 1024, 'Q') + "\">")},
        {"one comment of 2 MiB", "<!--" + filled("x") + "-->"},
        // Markup read on past where a slice ends: doctypes, looked through for their end from
        // their start each slice until skipped; comments the parser takes for ended at their
        // "<!-->", skipped to their end; a style's text beginning with "</".
        {"one doctype of a 2 MiB literal", "<!DOCTYPE html PUBLIC \"" + filled("x") + "\">"},
        {"doctypes of 9 KiB literals",
         filled("<!DOCTYPE html PUBLIC \"" + std::string(9 * 1024, 'x') + "\">")},
        {"comments taken for ended, past a slice each",
         filled("<!-->" + std::string(1100, 'x') + "-->")},
        {"styles of stray end tags, past a slice each",
         filled("<style></" + std::string(1100, 'x') + "</style>")},
        // Long tags whose values hold a '>' in every slice, looked through for their end
        // each slice.
        {"tags of 9 KiB quoted values of '>'", filled("<b a='" + repeated("x>", 4600) + "'>")},
        {"a '<' in every other byte", filled("<1")},
        {"list item flood", filled("<li>")},
        {"paragraph and strong flood", filled("<p><b>")},
        {"link flood", filled("<a href=x>")},
        {"empty strong flood", filled("<b></b>")},
        {"unknown elements", filled("<x>")},
        {"comments", filled("<!---->")},
        {"stray end tags", filled("</p>")},
        {"text after the end of the document", filled("</html>x")},
        {"unknown entities in a title", filled("&bogus;", "<title>")},
        // References in attribute values, each of which the parser looks up in its table of
        // entities without a report.
        {"values of 4 KiB of references", filled("<p title=\"" + repeated("&zz;", 1024) + "\">")},
        {"values of 4 KiB of one-letter references",
         filled("<p title=\"" + repeated("&z;", 1365) + "\">")},
        {"values of 1 KiB of references", filled("<p title=\"" + repeated("&zz;", 256) + "\">")},
        {"unquoted values of references", filled("<p title=" + repeated("&zz;", 1024) + ">")},
        {"small images of references", filled("<img alt=\"&zz;&zz;&zz;&zz;\">")},
        {"bad character references", filled("&#1;", "<p>")},
        {"ill-formed bytes", filled("\xC0\xFF", "<p>")},
        {"a script mix", filled(scripts, "<p>")},
        {"preformatted code of links",
         filled("<a href=\"https://example.test/\">x</a> ", "<pre><code>")},
        {"combining marks", filled("\xCC\x81", "<p>a")},
        {"a style change per character", filled("<b>x</b> <i>y</i> <code>z</code> ")},
        {"headings", filled("<h1>x</h1>")},
        {"list items", filled("<li>x", "<ul>")},
        {"6000 numbered items", "<ol>" + repeated("<li>x", 6000)},
        {"alternating directions", filled("a \xD7\x90 ")},
        {"a long mixed word", filled(mixedWord, "<p>")},
        {"lists 16 deep", filled(repeated("<ul><li>", 16) + "x" + repeated("</ul>", 16))},
        {"a list item of 5000 paragraph separators", "<ul><li>x" + repeated("\xE2\x80\xA9", 5000)},
        {"a list item of block separators",
         filled("\xE2\x80\xA9\xEF\xB7\x90\xEF\xB7\x91", "<ul><li>x")},
        // Arabic letters, whose marks the shaper positions one by one against all those before
        // them in a cluster: one cluster of the 10,000 marks the notes hold at most, and 600 of
        // 16 marks each, shorter than the runs that the notes break up.
        {"one letter with 10,000 combining marks", "<p>" + alef + repeated(kasra, 10000)},
        {"600 letters with 16 marks each", "<p>" + repeated(alef + repeated(kasra, 16), 600)},
    };
    for (const auto& [name, notes] : cases) {
        benchmark::RegisterBenchmark((std::string("BM_ReleaseNotes/read/") + name).c_str(),
                                     [notes](benchmark::State& state) { readNotes(state, notes); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(10);
        benchmark::RegisterBenchmark(
            (std::string("BM_ReleaseNotes/cancelled/") + name).c_str(),
            [notes](benchmark::State& state) { readCancelledNotes(state, notes); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(10);
        benchmark::RegisterBenchmark((std::string("BM_ReleaseNotes/shown/") + name).c_str(),
                                     [notes](benchmark::State& state) { showNotes(state, notes); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(10);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int status = runOffscreenBenchmarks(argc, argv, registerCases);
    return overBudget ? 1 : status;
}
