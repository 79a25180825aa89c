#pragma once

#include <functional>
#include <utility>

// An event property of the client objects: it holds at most one handler, and
// whether a handler is assigned matters (the client does not even parse a
// message whose event nobody listens to). Raising an unassigned event does
// nothing.
template <typename... Args> class TEvent {
public:
    using Handler = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    TEvent& operator=(Handler handler) {
        FHandler = std::move(handler);
        return *this;
    }
    TEvent& operator=(std::nullptr_t) {
        FHandler = nullptr;
        return *this;
    }

    bool Assigned() const { return static_cast<bool>(FHandler); }

    template <typename... CallArgs> void operator()(CallArgs&&... args) const {
        if (FHandler) {
            // A handler may reassign the event while it runs; keep it alive.
            Handler current = FHandler;
            current(std::forward<CallArgs>(args)...);
        }
    }

private:
    Handler FHandler;
};
