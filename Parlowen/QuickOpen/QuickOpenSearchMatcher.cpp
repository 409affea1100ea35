/*
 * Turns names into comparable search text and ranks a query against a record's fields. foldedForm
 * caps, trims, folds, lower-cases and composes text. searchVariants adds a Latin transliteration,
 * and that form without blanks, for non-ASCII names. searchableFields gathers the variants of the
 * app name, title and display name, removes duplicates and folds them again. matchQuality tries
 * equality, prefix, substring and then the alias table, and returns the first quality that holds.
 * The transliterator is one shared object behind a mutex, and warmUp can build it before the first
 * search.
 */
#include "Parlowen/QuickOpen/QuickOpenSearchMatcher.h"

#include "core/TextFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace Parlowen::QuickOpenSearchMatcher {

namespace {

namespace TextFolding = QelCore::TextFolding;

// Plain ASCII needs no normalization and is Latin script already.
bool isAscii(std::string_view text) {
    // Every byte of a multi-byte UTF-8 sequence has its high bit set, so a single such byte means
    // the text is not ASCII.
    return std::none_of(text.begin(), text.end(), [](char byte) { return (byte & 0x80) != 0; });
}

icu::UnicodeString fromUTF8(std::string_view text) {
    // ICU takes lengths as int32_t, hence the cast.
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string result;
    return text.toUTF8String(result);
}

std::string composed(const std::string& text) {
    // ASCII text is already in NFC, so ICU is skipped.
    if (isAscii(text)) {
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // On any ICU failure the input comes back unchanged, so folding never fails outright.
    if (U_FAILURE(status)) {
        return text;
    }
    const icu::UnicodeString result = nfc->normalize(fromUTF8(text), status);
    return U_SUCCESS(status) ? toUTF8(result) : text;
}

// Any script to Latin, then combining marks removed; false when ICU cannot. Building the
// transliterator takes a large part of a second, so the process makes one, on first use, and
// shares it: one instance must not run on two threads at once, hence the lock. It is never
// destroyed: an exit() from inside the event loop (the display gone) runs the destructors of
// statics made after start-up while the warm-up may still use it on its own thread.
bool transliterateToLatin(icu::UnicodeString& text) {
    static std::mutex mutex;
    // The static initializer runs once, even with several threads. A failed build stores null, and
    // every later call then returns false without trying again.
    static icu::Transliterator* const transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? made.release() : nullptr;
    }();
    if (!transliterator) {
        return false;
    }
    // The lock covers only the transliteration; construction is already serialized by the static
    // initialization.
    const std::lock_guard lock(mutex);
    transliterator->transliterate(text);
    return true;
}

std::string withoutBlanks(std::string text) {
    // Removes only the ASCII space, not tabs or other blanks.
    std::erase(text, ' ');
    return text;
}

} // namespace

std::string foldedForm(std::string_view text) {
    // Capping comes first, so the later steps work on bounded text; composition comes last, on the
    // final characters.
    return composed(TextFolding::lowercased(
        TextFolding::folded(TextFolding::trimmed(TextFolding::capped(text)))));
}

void warmUp() {
    // A single Greek capital omega is not ASCII, so the call goes through transliterateToLatin and
    // builds the shared instance.
    icu::UnicodeString sample = fromUTF8("\u03A9");
    transliterateToLatin(sample);
}

std::vector<std::string> searchVariants(std::string_view text) {
    std::string folded = foldedForm(text);
    // Blank input gives no variants and so adds no field.
    if (folded.empty()) {
        return {};
    }
    // ASCII text is Latin already: its transliteration folds to the same form.
    icu::UnicodeString latin = fromUTF8(TextFolding::capped(text));
    if (isAscii(text) || !transliterateToLatin(latin)) {
        return {folded};
    }
    std::string latinFolded = foldedForm(toUTF8(latin));
    if (latinFolded.empty() || latinFolded == folded) {
        return {folded};
    }
    // Example: if the Latin form folds to "ab cd", the result is the folded original, "ab cd" and
    // "abcd".
    std::string runTogether = withoutBlanks(latinFolded);
    if (runTogether == latinFolded) {
        return {std::move(folded), std::move(latinFolded)};
    }
    return {std::move(folded), std::move(latinFolded), std::move(runTogether)};
}

// Keeps the first copy of each string, in the original order.
std::vector<std::string> uniqued(std::vector<std::string> strings) {
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    for (auto& text : strings) {
        if (seen.insert(text).second) {
            result.push_back(std::move(text));
        }
    }
    return result;
}

std::vector<std::string> searchableFields(std::string_view appName, std::string_view title,
                                          std::string_view displayName) {
    std::vector<std::string> variants;
    for (const std::string_view text : {appName, title, displayName}) {
        for (auto& variant : searchVariants(text)) {
            variants.push_back(std::move(variant));
        }
    }
    std::vector<std::string> fields;
    for (const auto& variant : uniqued(std::move(variants))) {
        // Duplicates are removed before this second fold, so two variants that fold to the same
        // text can both be kept. Empty results are skipped.
        if (std::string field = foldedForm(variant); !field.empty()) {
            fields.push_back(std::move(field));
        }
    }
    return fields;
}

// The query is compared exactly as given, so it must already be folded to meet the fields. An
// empty query is a prefix of any field and gets prefixQuality whenever a field exists.
std::optional<int> matchQuality(const std::vector<std::string>& fields, std::string_view query) {
    const auto any = [&](auto&& test) { return std::any_of(fields.begin(), fields.end(), test); };
    if (any([&](const std::string& field) { return field == query; })) {
        return equalQuality;
    }
    if (any([&](const std::string& field) { return field.starts_with(query); })) {
        return prefixQuality;
    }
    if (any([&](const std::string& field) { return field.find(query) != std::string::npos; })) {
        return containsQuality;
    }
    // Aliases come last: "vpn" against a field "tailscale" gets aliasQuality, but a field that
    // contains "vpn" itself gets containsQuality first.
    if (matchesBuiltInAlias(query, fields)) {
        return aliasQuality;
    }
    return std::nullopt;
}

bool matchesBuiltInAlias(std::string_view query, const std::vector<std::string>& fields) {
    const auto& table = builtInAliasTargets();
    // The lookup needs the exact query text. std::less<> lets a string_view search the table
    // without building a std::string.
    const auto entry = table.find(query);
    if (entry == table.end()) {
        return false;
    }
    for (const auto& target : entry->second) {
        for (const auto& field : fields) {
            // A target anywhere inside a field counts; "sync", for example, hits a field "dropbox
            // sync".
            if (field.find(target) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

const std::map<std::string, std::vector<std::string>, std::less<>>& builtInAliasTargets() {
    // Keys and targets are lower-case ASCII, so they can equal or sit inside folded fields.
    static const std::map<std::string, std::vector<std::string>, std::less<>> table{
        {"clip", {"maccy", "paste"}},
        {"screenshot", {"cleanshot", "shottr"}},
        {"shot", {"cleanshot", "shottr"}},
        {"sync", {"dropbox", "google drive", "onedrive", "one drive"}},
        {"vpn", {"tailscale", "wireguard", "little snitch", "clash", "cato"}},
    };
    return table;
}

} // namespace Parlowen::QuickOpenSearchMatcher
