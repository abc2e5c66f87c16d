#pragma once

// Work run on a thread pool whose result is handed to the main thread, as
// QtConcurrent::run(...).then(context, ...) or a QFutureWatcher does, but in
// our code, marked for ThreadSanitizer.
//
// Through a future, the result is made on the pool's thread and read on the
// main thread, and it goes with whichever holder of the future lets go last:
// that may be the pool's thread, after the main thread read it, ordered only
// by the future's count of references inside libQt6Core, which
// ThreadSanitizer does not see. Here the task is handed to the pool as a
// marked call, and posts its result to the main thread itself, as a marked
// call again (QueuedCall), which runs the continuation and then lets go of
// the result: made, handed over and freed with the marks.

#include "Base/QueuedCall.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <type_traits>
#include <utility>

namespace PoolCall {

// What the results are posted to: an object of the main thread that is never
// destroyed, so that a task ending while the context goes, or even after the
// application went, never posts to an object that is gone. Whether the
// context still is, is asked on the main thread, where it goes.
inline QObject* mainThreadReceiver() {
    static QObject* const receiver = [] {
        auto* made = new QObject();
        if (QCoreApplication* app = QCoreApplication::instance()) {
            made->moveToThread(app->thread());
        }
        return made;
    }();
    return receiver;
}

// Runs `work` on `pool`, then `then(result)` on the main thread from its event
// loop, unless `context` (an object of the main thread) is gone by then. A
// task the pool drops before it ran (QThreadPool::clear) calls nothing.
// `work` and `then`, and all they capture, must be copyable (the pool keeps
// the task as a std::function).
template <typename Work, typename Then>
void run(QThreadPool* pool, QObject* context, Work work, Then then) {
    QObject* receiver = mainThreadReceiver();
    pool->start(QueuedCall::Marked([receiver, context = QPointer<QObject>(context), work = std::move(work),
                                    then = std::move(then)]() mutable {
        auto result = work();
        QueuedCall::post(receiver, [context = std::move(context), then = std::move(then),
                                    result = std::move(result)]() mutable {
            if (context) {
                then(std::move(result));
            }
        });
    }));
}

// The same on the global pool, where QtConcurrent::run puts its tasks.
template <typename Work, typename Then>
void run(QObject* context, Work work, Then then) {
    run(QThreadPool::globalInstance(), context, std::move(work), std::move(then));
}

}  // namespace PoolCall
