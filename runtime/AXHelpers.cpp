/*
 * Turns accessibility attribute reads into optionals of the wanted type, instead of an error code
 * and a loosely typed value. Every read goes through `copyAttributeValue`, and then through
 * `answered`, which turns a failed call or an absent value into null. Each specialization then
 * asks that value for its own kind. The point and size readers add a finiteness check on top of
 * the generic `platform::Value` read. `actions` reads the list of action names and gives an empty
 * list on any failure.
 */
#include "runtime/AXHelpers.h"

namespace QelRuntime::AXHelpers {

namespace {

// The value the call answered; null when it failed or answered no value.
const platform::Value* answered(const platform::AXCopyResult& result) {
    // Both tests are needed, because a successful call can still carry an absent value, and
    // callers must treat that like a failure.
    return result.error == platform::kAXErrorSuccess && !result.value.isAbsent() ? &result.value
                                                                                 : nullptr;
}

} // namespace

template <>
std::optional<std::string> attribute(platform::Accessibility& accessibility,
                                     const platform::AXUIElement& element, std::string_view name) {
    const auto result = accessibility.copyAttributeValue(element, name);
    const platform::Value* value = answered(result);
    // When the value offers no string pointer, the result is none, the same as a failed call.
    const std::string* text = value ? value->string() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

template <>
std::optional<platform::AXUIElement> attribute(platform::Accessibility& accessibility,
                                               const platform::AXUIElement& element,
                                               std::string_view name) {
    const auto result = accessibility.copyAttributeValue(element, name);
    const platform::Value* value = answered(result);
    return value ? value->element() : std::nullopt;
}

template <>
std::optional<std::vector<platform::AXUIElement>> attribute(platform::Accessibility& accessibility,
                                                            const platform::AXUIElement& element,
                                                            std::string_view name) {
    const auto result = accessibility.copyAttributeValue(element, name);
    const platform::Value* value = answered(result);
    return value ? value->elements() : std::nullopt;
}

template <>
std::optional<platform::Value> attribute(platform::Accessibility& accessibility,
                                         const platform::AXUIElement& element,
                                         std::string_view name) {
    // Not const, unlike the other readers, because the kept value is moved out of it at the end
    // rather than copied.
    auto result = accessibility.copyAttributeValue(element, name);
    const platform::Value* value = answered(result);
    if (!value) {
        return std::nullopt;
    }
    const auto kind = value->kind();
    // Only the point and size kinds pass, so `cgPointAttribute` and `cgSizeAttribute` never
    // receive any other kind of value.
    if (kind != platform::Value::Kind::point && kind != platform::Value::Kind::size) {
        return std::nullopt;
    }
    return std::move(result.value);
}

std::optional<platform::CGPoint> cgPointAttribute(platform::Accessibility& accessibility,
                                                  const platform::AXUIElement& element,
                                                  std::string_view name) {
    const auto value = attribute<platform::Value>(accessibility, element, name);
    const auto point = value ? value->point() : std::nullopt;
    // A point with a non-finite coordinate is reported as missing, just like an unreadable one.
    return point && point->isFinite() ? point : std::nullopt;
}

std::optional<platform::CGSize> cgSizeAttribute(platform::Accessibility& accessibility,
                                                const platform::AXUIElement& element,
                                                std::string_view name) {
    const auto value = attribute<platform::Value>(accessibility, element, name);
    const auto size = value ? value->size() : std::nullopt;
    return size && size->isFinite() ? size : std::nullopt;
}

std::vector<std::string> actions(platform::Accessibility& accessibility,
                                 const platform::AXUIElement& element) {
    const platform::AXCopyResult result = accessibility.copyActionNames(element);
    // A failed call yields an empty list, which is the same result as an element that advertises
    // no actions.
    if (result.error != platform::kAXErrorSuccess) {
        return {};
    }
    return result.value.strings().value_or(std::vector<std::string>());
}

} // namespace QelRuntime::AXHelpers
