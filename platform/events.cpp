/*
 * Keeps a dispatcher's listeners in registration order and calls those of an event's type on
 * dispatch. add refuses a second listener with the same type and key. remove marks the match as
 * removed and erases it, so a dispatch already in progress skips it. dispatchEvent calls handlers
 * from a copy of the list, passing over listeners whose token has expired or whose owner may not
 * hear now.
 */
#include "platform/events.h"

#include "platform/display.h"

namespace zx {

void EventDispatcher::add(const std::string& type, std::string key, Handler fn,
                          const DisplayObject* owner, std::weak_ptr<int> token) {
    for (auto& l : listeners_)
        if (!l->removed && l->type == type && l->key == key) return;  // already registered
    auto l = std::make_shared<Listener>();
    l->type = type;
    l->key = std::move(key);
    l->fn = std::move(fn);
    l->owner = owner;
    // hasToken records that a live token was given; without it an empty weak_ptr would read as
    // expired and silence a listener that has no owner.
    l->hasToken = !token.expired();
    l->token = std::move(token);
    listeners_.push_back(std::move(l));
}

void EventDispatcher::addEventListener(const std::string& type, const std::string& key, Handler fn,
                                       const DisplayObject* owner) {
    add(type, key, std::move(fn), owner, owner ? owner->lifeToken() : std::weak_ptr<int>());
}

void EventDispatcher::remove(const std::string& type, const std::string& key) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if ((*it)->type == type && (*it)->key == key) {
            (*it)->removed = true;
            listeners_.erase(it);
            return;
        }
    }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    for (const auto& l : listeners_)
        if (l->type == type) return true;
    return false;
}

void EventDispatcher::dispatchEvent(Event& e) {
    if (listeners_.empty()) return;
    // Work on a snapshot: handlers may add or remove listeners, or destroy
    // other objects; a listener removed meanwhile is skipped.
    std::vector<std::shared_ptr<Listener>> snapshot;
    for (const auto& l : listeners_)
        if (l->type == e.type) snapshot.push_back(l);
    // Copies the life token so listeners tied to this dispatcher do not read as expired while this
    // dispatch runs.
    auto keepAlive = life_;
    DisplayObject* self = asDisplayObject();
    for (const auto& l : snapshot) {
        if (l->removed) continue;
        if (l->hasToken && l->token.expired()) continue;
        if (l->owner && !ownerMayHear(l->owner)) continue;
        e.currentTarget = self;
        auto fn = l->fn;  // the handler may remove its own listener
        fn(e);
    }
}

}  // namespace zx
