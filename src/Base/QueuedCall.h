#pragma once

// A call that one thread builds and posts and another runs, through Qt's
// event queue.
//
// The posting thread builds the call (Qt's holder of the function object,
// the function object and all it captured); the receiving thread runs it,
// and whichever of the two lets go of it last destroys it. Qt orders these
// with the lock of the receiver's posted-event list and the holder's count
// of references, inside libQt6Core, where ThreadSanitizer cannot see them:
// to it, the building, the running and the destroying look unordered, data
// races on the holder.
// QueuedCall tells it of the hand-over. A call marks a release on its own
// address once it is built, the last thing the posting thread writes of it,
// an acquire on that address before it runs, a release once it has run, and
// an acquire before it goes, on whichever thread that is. In other builds
// the marks are nothing.

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define PELU_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELU_THREAD_SANITIZER 1
#endif
#endif

#if defined(PELU_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace QueuedCall {

// The marks themselves: what one thread wrote before `released(a)` is seen
// as written before what another does after a later `acquired(a)`.
inline void released([[maybe_unused]] const void* address) {
#if defined(PELU_THREAD_SANITIZER)
    __tsan_release(const_cast<void*>(address));
#endif
}

inline void acquired([[maybe_unused]] const void* address) {
#if defined(PELU_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void*>(address));
#endif
}

// Ends the marks on `address`, whose object goes: a later object at the same
// place starts with none. Else a call built on the stack would leave its
// mark behind, and another thread given the same stack later, marking a call
// of its own there, would take the marks of the first as its own.
inline void forgotten([[maybe_unused]] const void* address) {
#if defined(PELU_THREAD_SANITIZER)
    __tsan_mutex_destroy(const_cast<void*>(address), 0);
#endif
}

// A function object that carries the marks. Qt moves it into the holder it
// posts; every copy or move marks its own address, so the final one, inside
// the holder, is marked after the holder's other fields were written.
template <typename Function>
class Marked {
public:
    explicit Marked(Function function) : function_(std::move(function)) { released(this); }
    Marked(Marked&& other) noexcept(std::is_nothrow_move_constructible_v<Function>)
        : function_(std::move(other.function_)) {
        released(this);
    }
    Marked(const Marked& other) : function_(other.function_) { released(this); }
    Marked& operator=(const Marked&) = delete;
    Marked& operator=(Marked&&) = delete;
    // Also when the call never ran (its receiver went first).
    ~Marked() {
        acquired(this);
        forgotten(this);
    }

    // Qt's holder of the call is shared by the posting thread until its post
    // returns: when the call ran first, the poster may be the one that
    // destroys it, after the run.
    void operator()() {
        acquired(this);
        function_();
        released(this);
    }

private:
    Function function_;
};

// Runs `function` later on `context`'s thread, from its event loop, as
// QMetaObject::invokeMethod with Qt::QueuedConnection does: never at once,
// and not at all when `context` is gone by then. For calls posted from
// another thread; `function` takes no arguments and returns nothing.
template <typename Function>
bool post(QObject* context, Function&& function) {
    return QMetaObject::invokeMethod(context, Marked<std::decay_t<Function>>(std::forward<Function>(function)),
                                     Qt::QueuedConnection);
}

// Runs `function` on `context`'s thread: at once when that is this thread,
// posted as above otherwise.
template <typename Function>
void onThreadOf(QObject* context, Function&& function) {
    if (QThread::currentThread() == context->thread()) {
        function();
    } else {
        post(context, std::forward<Function>(function));
    }
}

}  // namespace QueuedCall
