// Events and listeners.
//
// A listener is registered under a key: for a member function the key is the
// object together with the member, so adding the same handler twice keeps one
// and removing it needs no handle. A listener whose object is a display
// object hears nothing while that object is off the stage or gone: a clip
// that the timeline removed can never be called back by a stray timer, tween
// or stage listener.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zx {

class DisplayObject;

struct Event {
    std::string type;
    DisplayObject* target = nullptr;         // where the event happened
    DisplayObject* currentTarget = nullptr;  // whose listener is running
    double stageX = 0, stageY = 0;           // pointer position in stage units
    int keyCode = 0;                         // key events
    std::string text;                        // key events: the character, if any
    bool bubbles = false;
    bool stopped = false;

    explicit Event(std::string t, bool b = false) : type(std::move(t)), bubbles(b) {}
    void stopPropagation() { stopped = true; }
};

struct MouseEvent {
    static inline const std::string MOUSE_DOWN = "mouseDown";
    static inline const std::string MOUSE_UP = "mouseUp";
    static inline const std::string MOUSE_OVER = "mouseOver";
    static inline const std::string MOUSE_OUT = "mouseOut";
    static inline const std::string MOUSE_MOVE = "mouseMove";
};

struct KeyboardEvent {
    static inline const std::string KEY_DOWN = "keyDown";
};

struct EventType {
    static inline const std::string ENTER_FRAME = "enterFrame";
    static inline const std::string COMPLETE = "complete";
    static inline const std::string IO_ERROR = "ioError";
};

struct TimerEvent {
    static inline const std::string TIMER = "timer";
    static inline const std::string TIMER_COMPLETE = "timerComplete";
};

// The life token of an owner: listeners keep a weak reference to it, so they
// can tell a destroyed owner without touching it.
using LifeToken = std::shared_ptr<int>;

// Whether an owner may hear events now (alive and, for display objects, on
// the stage). Defined with the display list.
bool ownerMayHear(const DisplayObject* owner);

class EventDispatcher {
public:
    using Handler = std::function<void(Event&)>;

    EventDispatcher() : life_(std::make_shared<int>(0)) {}
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    // Member handlers, with or without the event.
    template <class T>
    void addEventListener(const std::string& type, T* obj, void (T::*m)(Event&)) {
        add(type, keyOf(obj, m), [obj, m](Event& e) { (obj->*m)(e); }, ownerOf(obj), tokenOf(obj));
    }
    template <class T>
    void addEventListener(const std::string& type, T* obj, void (T::*m)()) {
        add(type, keyOf(obj, m), [obj, m](Event&) { (obj->*m)(); }, ownerOf(obj), tokenOf(obj));
    }
    template <class T>
    void removeEventListener(const std::string& type, T* obj, void (T::*m)(Event&)) {
        remove(type, keyOf(obj, m));
    }
    template <class T>
    void removeEventListener(const std::string& type, T* obj, void (T::*m)()) {
        remove(type, keyOf(obj, m));
    }

    // A handler under an explicit key, optionally owned by a display object.
    void addEventListener(const std::string& type, const std::string& key, Handler fn,
                          const DisplayObject* owner = nullptr);
    void removeEventListener(const std::string& type, const std::string& key) { remove(type, key); }

    bool hasEventListener(const std::string& type) const;
    // Calls this object's own listeners for e.type, with currentTarget = this.
    void dispatchEvent(Event& e);
    void removeAllListeners() { listeners_.clear(); }

    std::weak_ptr<int> lifeToken() const { return life_; }

protected:
    // Which display object this dispatcher is, for currentTarget.
    virtual DisplayObject* asDisplayObject() { return nullptr; }

private:
    struct Listener {
        std::string type;
        std::string key;
        Handler fn;
        const DisplayObject* owner = nullptr;  // checked through ownerMayHear
        bool hasToken = false;
        std::weak_ptr<int> token;
        bool removed = false;
    };

    template <class T, class M>
    static std::string keyOf(T* obj, M m) {
        std::string k(reinterpret_cast<const char*>(&obj), sizeof obj);
        k.append(reinterpret_cast<const char*>(&m), sizeof m);
        return k;
    }
    template <class T>
    static const DisplayObject* ownerOf(T* obj) {
        if constexpr (std::is_base_of_v<DisplayObject, T>)
            return static_cast<const DisplayObject*>(obj);
        else
            return nullptr;
    }
    template <class T>
    static std::weak_ptr<int> tokenOf(T* obj) {
        if constexpr (std::is_base_of_v<EventDispatcher, T>)
            return static_cast<const EventDispatcher*>(obj)->lifeToken();
        else
            return {};
    }

    void add(const std::string& type, std::string key, Handler fn, const DisplayObject* owner,
             std::weak_ptr<int> token);
    void remove(const std::string& type, const std::string& key);

    std::vector<std::shared_ptr<Listener>> listeners_;
    LifeToken life_;
};

}  // namespace zx
