/*
 * Answers accessibility queries and actions against a simulated desktop; the accessibility calls
 * take the desktop's mutex, so its apps, status items and trust state hold still while an answer
 * is built. An element's identifier says what it is. Identifier 0 is the application, and a value
 * with no bits at or above serialShift is the menu bar, the extras menu bar or an app menu.
 * Otherwise the high bits are a status item's serial and the low bits its part: the item itself,
 * its open menu or a menu item. copyAttributeValue checks trust and the element, then hands the
 * element to one helper per kind. Observers keep (identifier, name) registrations and schedule
 * callbacks on their own source when the desktop delivers a notification.
 */
#include "platform/sim/SimAccessibility.h"

#include <algorithm>
#include <utility>

namespace platform::sim {

namespace {
using Desktop = SimulatedDesktop;

// The answer is made in place: no value is copied or moved on its way out.
template <typename Answer> AXCopyResult found(Answer&& value) {
    return {kAXErrorSuccess, Value(std::forward<Answer>(value))};
}

AXCopyResult failed(AXError error) {
    return {error, {}};
}

Value elementList(const std::vector<AXUIElement>& elements) {
    Value::List list(elements.begin(), elements.end());
    return list;
}

// Which part of a status item an element is: the item, its menu or one of the menu's items.
std::uint64_t partOf(const AXUIElement& element) {
    // Keeps the bits below serialShift. For example, if serialShift were 8, identifier 0x503 would
    // be part 0x03 of status item 5, matching how identifiers are built as serial << serialShift |
    // part.
    return element.identifier() & ((std::uint64_t{1} << Desktop::serialShift) - 1);
}

bool contains(const std::vector<std::string>& list, std::string_view entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}
} // namespace

// Observer.

SimAXObserver::SimAXObserver(SimulatedDesktop& desktop, pid_t pid, Callback callback)
    : desktop_(desktop), pid_(pid), callback_(std::move(callback)) {}

SimAXObserver::~SimAXObserver() {
    // Cancels everything still scheduled, so no callback runs after the observer is gone.
    source_->cancelAll();
}

AXError SimAXObserver::addNotification(const AXUIElement& element, std::string_view name) {
    std::lock_guard lock(desktop_.mutex_);
    // Registering requires that the element belongs to this observer's process and that the
    // process still exists on the desktop.
    if (element.pid() != pid_ || desktop_.findApp(pid_) == nullptr) {
        return kAXErrorInvalidUIElement;
    }
    // The same element and name registered a second time is refused, not counted twice.
    if (!registrations_.emplace(element.identifier(), std::string(name)).second) {
        return kAXErrorNotificationAlreadyRegistered;
    }
    return kAXErrorSuccess;
}

AXError SimAXObserver::removeNotification(const AXUIElement& element, std::string_view name) {
    std::lock_guard lock(desktop_.mutex_);
    auto registration = registrations_.find(std::pair(element.identifier(), std::string(name)));
    // The process check is folded into the lookup test, so an element of another process gets
    // NotRegistered rather than the InvalidUIElement that addNotification returns.
    if (element.pid() != pid_ || registration == registrations_.end()) {
        return kAXErrorNotificationNotRegistered;
    }
    registrations_.erase(registration);
    return kAXErrorSuccess;
}

void SimAXObserver::deliver(const std::string& name, const AXUIElement& element,
                            MonotonicTime due) {
    // Delivery matches the name only. A registration of that name on any element of the process is
    // enough for the notification to be delivered for whatever element the desktop passes.
    const bool registered =
        std::any_of(registrations_.begin(), registrations_.end(),
                    [&](const auto& registration) { return registration.second == name; });
    if (registered && callback_) {
        // The callback, element and name are copied into the task, which runs at due on this
        // observer's source.
        source_->schedule(due, [callback = callback_, element, name] { callback(element, name); });
    }
}

// Trust and observers.

bool SimAccessibility::isProcessTrusted(bool prompt) {
    std::lock_guard lock(desktop_.mutex_);
    const bool trusted = desktop_.trustedNow();
    // Each untrusted call with prompt counts one prompt, but only the first one arms the grant:
    // while trustGrantAt_ is set, later prompts do not move it. For example, with
    // grantOnPromptAfterMs 500, a prompt at 1000 ms sets the grant time to 1500 ms and schedules a
    // change notice 500 ms later.
    if (prompt && !trusted) {
        ++desktop_.record_.trustPrompts;
        const auto& delay = desktop_.initial_.trust.grantOnPromptAfterMs;
        if (delay && !desktop_.trustGrantAt_) {
            const Duration wait = SimulatedDesktop::milliseconds(*delay);
            desktop_.trustGrantAt_ = desktop_.mainLoop_.clock().now() + wait;
            desktop_.changedAfter(wait);
        }
    }
    return trusted;
}

std::shared_ptr<AXObserver> SimAccessibility::createObserver(pid_t pid,
                                                             AXObserver::Callback callback) {
    std::lock_guard lock(desktop_.mutex_);
    // Without trust, or for a process the desktop does not know, no observer is made. The desktop
    // keeps its own reference in observers_.
    if (!desktop_.trustedNow() || desktop_.findApp(pid) == nullptr) {
        return nullptr;
    }
    auto observer = std::make_shared<SimAXObserver>(desktop_, pid, std::move(callback));
    desktop_.observers_.push_back(observer);
    return observer;
}

// Reading.

AXError SimAccessibility::check(const AXUIElement& element) const {
    // The order of checks matters: without trust every element gets APIDisabled, even a null one,
    // and a null element is refused before the process lookup.
    if (!desktop_.trustedNow()) {
        return kAXErrorAPIDisabled;
    }
    if (element.isNull()) {
        return kAXErrorIllegalArgument;
    }
    if (desktop_.findApp(element.pid()) == nullptr) {
        return kAXErrorInvalidUIElement;
    }
    return kAXErrorSuccess;
}

AXCopyResult SimAccessibility::copyAttributeValue(const AXUIElement& element,
                                                  std::string_view attribute) {
    std::lock_guard lock(desktop_.mutex_);
    if (AXError error = check(element)) {
        return failed(error);
    }
    const std::uint64_t id = element.identifier();
    if (id == 0) {
        return applicationAttribute(element, attribute);
    }
    // An identifier below 1 << serialShift is a fixed menu bar element or an app menu, never a
    // status item.
    if ((id >> Desktop::serialShift) == 0) {
        return menuBarAttribute(element, attribute);
    }
    const StatusItem* item = desktop_.findItem(id >> Desktop::serialShift);
    // A status item owned by a process other than the element's is invalid.
    if (item == nullptr || item->description.pid != element.pid()) {
        return failed(kAXErrorInvalidUIElement);
    }
    const std::uint64_t part = partOf(element);
    if (part == Desktop::statusItemPart) {
        return statusItemAttribute(*item, attribute);
    }
    return menuAttribute(*item, part, attribute);
}

AXCopyResult SimAccessibility::applicationAttribute(const AXUIElement& element,
                                                    std::string_view attribute) {
    const pid_t pid = element.pid();
    if (attribute == kAXRoleAttribute) {
        return found(std::string(kAXApplicationRole));
    }
    if (attribute == kAXTitleAttribute) {
        // findApp cannot be null here, because check has already refused unknown processes under
        // the same lock. An app without a name has no title and gets NoValue.
        const auto& name = desktop_.findApp(pid)->name;
        return name ? found(*name) : failed(kAXErrorNoValue);
    }
    if (attribute == kAXMenuBarAttribute) {
        return found(AXUIElement(pid, Desktop::menuBarElement));
    }
    if (attribute == kAXExtrasMenuBarAttribute) {
        // The extras menu bar exists only while the app owns at least one status item.
        const bool hasItems = !desktop_.itemPositionsOf(pid).empty();
        return hasItems ? found(AXUIElement(pid, Desktop::extrasMenuBarElement))
                        : failed(kAXErrorNoValue);
    }
    return failed(kAXErrorAttributeUnsupported);
}

AXCopyResult SimAccessibility::menuBarAttribute(const AXUIElement& element,
                                                std::string_view attribute) {
    const pid_t pid = element.pid();
    const std::uint64_t id = element.identifier();
    // Being frontmost decides both whether the menu bar lists the app's menus and whether an app
    // menu element is valid at all.
    const bool frontmost = desktop_.frontmost_ == pid;
    const std::vector<std::string>& menus = desktop_.findApp(pid)->menus;
    if (id == Desktop::menuBarElement || id == Desktop::extrasMenuBarElement) {
        if (attribute == kAXRoleAttribute) {
            return found(std::string(kAXMenuBarRole));
        }
        if (attribute != kAXChildrenAttribute) {
            return failed(kAXErrorAttributeUnsupported);
        }
        std::vector<AXUIElement> children;
        if (id == Desktop::extrasMenuBarElement) {
            for (const std::size_t position : desktop_.itemPositionsOf(pid)) {
                // The extras bar's children are the app's status items, each identified as its
                // serial << serialShift | statusItemPart.
                children.emplace_back(pid,
                                      desktop_.items_[position].serial << Desktop::serialShift |
                                          Desktop::statusItemPart);
            }
        } else if (frontmost) {
            // Only the frontmost application shows its menus in the menu bar.
            for (std::size_t i = 0; i < menus.size(); ++i) {
                children.emplace_back(pid, Desktop::firstAppMenuElement + i);
            }
        }
        return found(elementList(children));
    }
    // For ids below firstAppMenuElement the unsigned subtraction wraps, but the first test in the
    // condition below refuses those ids before index is used.
    const std::size_t index = id - Desktop::firstAppMenuElement;
    if (id < Desktop::firstAppMenuElement || index >= menus.size() || !frontmost) {
        return failed(kAXErrorInvalidUIElement);
    }
    if (attribute == kAXRoleAttribute) {
        return found(std::string(kAXMenuBarItemRole));
    }
    if (attribute == kAXTitleAttribute) {
        return found(menus[index]);
    }
    if (attribute == kAXChildrenAttribute) {
        return found(Value::List{});
    }
    if (attribute != kAXPositionAttribute && attribute != kAXSizeAttribute) {
        return failed(kAXErrorAttributeUnsupported);
    }
    // All of the app's menus are laid out together on the primary display, and this menu's frame
    // is picked from that layout by index.
    const CGRect frame = StatusBarLayout::layOutMenus(menus, desktop_.primary())[index];
    return attribute == kAXPositionAttribute ? found(frame.origin) : found(frame.size);
}

AXCopyResult SimAccessibility::statusItemAttribute(const StatusItem& item,
                                                   std::string_view attribute) {
    const auto& attributes = item.description.attributes;
    // An attribute given in the item's description overrides the defaults below, role and position
    // included. A value given as absent there means NoValue, even for an attribute that would
    // otherwise have a default.
    if (auto given = attributes.find(attribute); given != attributes.end()) {
        return given->second.isAbsent() ? failed(kAXErrorNoValue) : found(given->second);
    }
    if (attribute == kAXRoleAttribute) {
        return found(std::string(kAXMenuBarItemRole));
    }
    if (attribute == kAXSubroleAttribute) {
        return found(std::string(kAXMenuExtraSubrole));
    }
    if (attribute == kAXPositionAttribute) {
        return found(item.axFrame.origin);
    }
    if (attribute == kAXSizeAttribute) {
        return found(item.axFrame.size);
    }
    if (attribute == kAXChildrenAttribute) {
        std::vector<AXUIElement> children;
        // The item's only child is its menu, and only while that menu is open.
        if (item.menuOpen) {
            children.emplace_back(item.description.pid,
                                  item.serial << Desktop::serialShift | Desktop::menuPart);
        }
        return found(elementList(children));
    }
    return failed(kAXErrorAttributeUnsupported);
}

AXCopyResult SimAccessibility::menuAttribute(const StatusItem& item, std::uint64_t part,
                                             std::string_view attribute) {
    // Binding the const reference to the temporary empty vector extends the temporary's life to
    // the end of the function, so an item without a menu simply has no titles.
    const std::vector<std::string>& titles =
        item.description.menu ? item.description.menu->items : std::vector<std::string>{};
    const bool isMenu = part == Desktop::menuPart;
    const std::size_t index = part - Desktop::firstMenuItemPart;
    // A closed menu makes every part invalid. Any part other than the menu itself must name an
    // existing title; for example, with three titles only parts firstMenuItemPart to
    // firstMenuItemPart + 2 are valid. The wrapped index is never used, because the part <
    // firstMenuItemPart test comes first.
    if (!item.menuOpen ||
        (!isMenu && (part < Desktop::firstMenuItemPart || index >= titles.size()))) {
        return failed(kAXErrorInvalidUIElement);
    }
    if (attribute == kAXRoleAttribute) {
        return found(std::string(isMenu ? kAXMenuRole : kAXMenuItemRole));
    }
    if (attribute == kAXTitleAttribute) {
        // The menu itself has an empty title.
        return found(isMenu ? std::string() : titles[index]);
    }
    if (attribute == kAXChildrenAttribute) {
        std::vector<AXUIElement> children;
        // Only the menu has children; a menu item's child list is empty.
        for (std::size_t i = 0; isMenu && i < titles.size(); ++i) {
            children.emplace_back(item.description.pid, item.serial << Desktop::serialShift |
                                                            (Desktop::firstMenuItemPart + i));
        }
        return found(elementList(children));
    }
    return failed(kAXErrorAttributeUnsupported);
}

// Actions.

AXCopyResult SimAccessibility::copyActionNames(const AXUIElement& element) {
    std::lock_guard lock(desktop_.mutex_);
    if (AXError error = check(element)) {
        return failed(error);
    }
    const StatusItem* item = desktop_.findItem(element.identifier() >> Desktop::serialShift);
    // Anything that is not the item part of a status item owned by this process has no actions. It
    // gets an empty list, not an error.
    const bool isStatusItem = item != nullptr && item->description.pid == element.pid() &&
                              partOf(element) == Desktop::statusItemPart;
    if (!isStatusItem) {
        return found(Value::List{});
    }
    return found(Value::List(item->description.actions.begin(), item->description.actions.end()));
}

AXError SimAccessibility::performAction(const AXUIElement& element, std::string_view action) {
    std::lock_guard lock(desktop_.mutex_);
    if (AXError error = check(element)) {
        return error;
    }
    StatusItem* item = desktop_.findItem(element.identifier() >> Desktop::serialShift);
    // Unlike copyActionNames, which answers an empty list, an element that is not a status item
    // gets ActionUnsupported here.
    if (item == nullptr || item->description.pid != element.pid() ||
        partOf(element) != Desktop::statusItemPart) {
        return kAXErrorActionUnsupported;
    }
    return performOnStatusItem(*item, action);
}

AXError SimAccessibility::performOnStatusItem(StatusItem& item, std::string_view action) {
    const StatusItemDescription& description = item.description;
    // Quirks apply only to actions the item lists; an action it does not list fails before any
    // quirk is looked at.
    if (!contains(description.actions, action)) {
        return kAXErrorActionUnsupported;
    }
    if (auto quirk = description.actionQuirks.find(action);
        quirk != description.actionQuirks.end()) {
        switch (quirk->second.kind) {
        case ActionQuirk::Kind::unsupported:
            return kAXErrorActionUnsupported;
        case ActionQuirk::Kind::acceptedWithoutEffect:
            return kAXErrorSuccess;
        case ActionQuirk::Kind::transientFailures:
            // failuresLeft is keyed by action name, and operator[] starts a missing count at 0.
            // With 2 left, for example, the first two calls fail with CannotComplete and the third
            // goes on to run normally.
            if (int& left = item.failuresLeft[std::string(action)]; left > 0) {
                --left;
                return kAXErrorCannotComplete;
            }
            break;
        case ActionQuirk::Kind::normal:
            break;
        }
    }
    // Cancel marks the desktop as changed and closes the menu. An action listed in the menu's
    // opensOn opens the menu through the desktop, and any other listed action succeeds without
    // effect.
    if (action == kAXCancelAction) {
        desktop_.changed();
        item.menuOpen = false;
    } else if (description.menu && contains(description.menu->opensOn, action)) {
        desktop_.openMenu(item);
    }
    return kAXErrorSuccess;
}

} // namespace platform::sim
