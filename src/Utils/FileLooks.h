#pragma once

// Looks at the files of a clip (a path's canonical form, its kind, its size,
// its icon) that may wait on a file system that does not answer: a network
// mount whose server went away holds every look under it for as long as it
// stays so, and no thread that capture, the store, the panel or the stop
// needs may wait on it.
//
// Each look runs on a thread of its own. Whoever asked waits for it at most a
// bound (or not at all, and is called back), and goes on with what it knows
// without the answer. A look past its bound is left to end alone: while it
// has not, every other look at a path under the same mount is answered with
// nothing at once, so a mount that hangs costs one bound, not one per look.
// A look that ends late is forgotten, and its mount is looked at again.

#include "Base/PoolCall.h"
#include "Base/QueuedCall.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace FileLooks {

namespace detail {

struct Look;

// Starts `run` on a thread of its own; none when a path is under a mount that
// a look past its bound still holds, when too many looks are unfinished, or
// when no thread could be started.
std::shared_ptr<Look> start(const QString& what, const QStringList& paths, std::function<void()> run);
// Waits at most `bound` for the look; whether it ended. One that did not is
// past its bound from then on.
bool wait(const std::shared_ptr<Look>& look, std::chrono::milliseconds bound);
// Whether it ended; one that did not is past its bound from then on.
bool endedOrOverdue(const std::shared_ptr<Look>& look);

}  // namespace detail

// Runs `look` on a thread of its own and waits at most `bound` for its
// answer: none when it did not answer by then, or was not started (see
// above). `paths` are the absolute paths the look touches; `what` names it in
// the log and in the stop's list of work left.
template <typename T>
std::optional<T> within(const QString& what, const QStringList& paths, std::chrono::milliseconds bound,
                        std::function<T()> look) {
    auto answer = std::make_shared<std::optional<T>>();
    const std::shared_ptr<detail::Look> started =
        detail::start(what, paths, [answer, look = std::move(look)] { *answer = look(); });
    if (!started || !detail::wait(started, bound)) return std::nullopt;
    return std::move(*answer);  // written before the look ended, which wait() saw under its lock
}

// The same without waiting: `done` is called later on the main thread with
// the answer, or with none once `bound` passed or when the look was not
// started; never when `context` (an object of the main thread) is gone by
// then. Called from the main thread.
template <typename T>
void later(QObject* context, const QString& what, const QStringList& paths, std::chrono::milliseconds bound,
           std::function<T()> look, std::function<void(std::optional<T>)> done) {
    // Both the answer and the bound's end are delivered on the main thread;
    // the first of them calls `done`, the other finds `called` set.
    struct Delivery {
        QPointer<QObject> context;
        std::function<void(std::optional<T>)> done;
        bool called = false;
        void deliver(std::optional<T> answer) {
            if (called) return;
            called = true;
            if (context) done(std::move(answer));
            done = nullptr;  // what it holds goes with the first delivery
        }
    };
    auto delivery = std::make_shared<Delivery>();
    delivery->context = context;
    delivery->done = std::move(done);
    QObject* receiver = PoolCall::mainThreadReceiver();
    const std::shared_ptr<detail::Look> started =
        detail::start(what, paths, [receiver, delivery, look = std::move(look)]() mutable {
            std::optional<T> answer = look();
            QueuedCall::post(receiver, [delivery, answer = std::move(answer)]() mutable {
                delivery->deliver(std::move(answer));
            });
        });
    if (!started) {
        QueuedCall::post(receiver, [delivery] { delivery->deliver(std::nullopt); });
        return;
    }
    // An answer that came first was posted before its look ended.
    QTimer::singleShot(bound, receiver, [delivery, started] {
        if (!detail::endedOrOverdue(started)) delivery->deliver(std::nullopt);
    });
}

// What the looks that have not answered yet are looking at (their `what`),
// for the stop's line of the work it left.
QStringList waiting();

}  // namespace FileLooks
