/*
 * Waiting changes sit in `byKey`, one entry per key in the order of its first change, and
 * `indexOfKey` maps each key to its position there. `add` appends to a key's list, or replaces the
 * list for a set or removal. `applied` answers reads from a cached result per stored value.
 * `applyAll` runs the lists against the file's contents and drops refused changes, then rebuilds
 * the index because erasing shifts positions.
 */
#include "platform/PendingDefaultsChanges.h"

namespace platform {

namespace {

void appendKey(std::string& text, std::string_view key) {
    text += text.empty() ? "" : ", ";
    text += key;
}

} // namespace

void PendingDefaultsChanges::add(std::string_view key, DefaultsChange change, Kind kind,
                                 DefaultsCondition applies) {
    // Only a new key gets the next index; a known key keeps its slot, so the first-change order
    // holds.
    auto [found, added] = indexOfKey.try_emplace(std::string(key), byKey.size());
    if (added) {
        byKey.push_back({std::string(key), {}, std::nullopt});
    }
    auto& ofKey = byKey[found->second];
    if (kind == Kind::replacement) {
        ofKey.changes.clear();
    }
    ofKey.changes.push_back({std::move(change), std::move(applies)});
    // Only the new change runs on the cached result: with a cached 3 and an added increment, the
    // answer becomes 4 without rerunning earlier changes.
    if (ofKey.lastAnswer) {
        ofKey.lastAnswer->result = ofKey.changes.back()(ofKey.lastAnswer->result);
    }
}

void PendingDefaultsChanges::clear() {
    byKey.clear();
    indexOfKey.clear();
}

std::optional<DefaultsValue>
PendingDefaultsChanges::applied(std::string_view key, const std::optional<DefaultsValue>& stored) {
    const auto found = indexOfKey.find(key);
    if (found == indexOfKey.end()) {
        return stored;
    }
    auto& ofKey = byKey[found->second];
    // A different stored value, such as a file read anew, reruns the whole list from it.
    if (!ofKey.lastAnswer || ofKey.lastAnswer->stored != stored) {
        auto result = stored;
        for (const auto& change : ofKey.changes) {
            result = change(result);
        }
        ofKey.lastAnswer = Answer{stored, std::move(result)};
    }
    return ofKey.lastAnswer->result;
}

PendingDefaultsChanges::Outcome
PendingDefaultsChanges::applyAll(UserDefaultsFileContents& contents) {
    Outcome outcome;
    for (auto& ofKey : byKey) {
        std::vector<Change> kept;
        for (auto& change : ofKey.changes) {
            // Each change reads what the previous change of the key put, so they chain in order.
            const auto stored = contents.value(ofKey.key);
            if (!change.applies(stored)) {
                continue;
            }
            auto value = change.change(stored);
            if (value != stored) {
                contents.put(ofKey.key, std::move(value));
                outcome.changed = true;
            }
            kept.push_back(std::move(change));
        }
        const bool refused = kept.size() != ofKey.changes.size();
        ofKey.changes = std::move(kept);
        if (refused) {
            appendKey(outcome.refusedKeys, ofKey.key);
            // The cached answer still counts the dropped change, so it is discarded.
            ofKey.lastAnswer.reset();
        }
    }
    if (!outcome.refusedKeys.empty()) {
        // Only a refusal can empty a key's list, so removal and reindexing are needed only then.
        std::erase_if(byKey, [](const KeyChanges& ofKey) { return ofKey.changes.empty(); });
        indexOfKey.clear();
        for (std::size_t index = 0; index < byKey.size(); ++index) {
            indexOfKey.emplace(byKey[index].key, index);
        }
    }
    return outcome;
}

std::string PendingDefaultsChanges::keys() const {
    std::string text;
    for (const auto& ofKey : byKey) {
        appendKey(text, ofKey.key);
    }
    return text;
}

} // namespace platform
