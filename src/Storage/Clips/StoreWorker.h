#pragma once

#include "Storage/Clips/ModelContainer.h"
#include "Storage/Clips/StoreContext.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One worker thread with a FIFO queue: the serialised executor of a store
// service. Jobs run one at a time in the order submitted, each to its end, on
// the worker's own connection. Destroying the worker runs what is queued, then
// joins the thread.
class StoreWorker {
public:
    StoreWorker(std::shared_ptr<ModelContainer> container, const char* name);
    // Calls shutDown().
    ~StoreWorker();

    // Runs what is queued (and what those jobs queue), then ends the thread.
    // The worker stays usable from its jobs meanwhile, so owners call this in
    // their destructor before their members go. Idempotent.
    void shutDown();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // Queues fn and returns a future of its result. fn must not throw.
    template <typename R, typename F>
    QFuture<R> submit(F&& fn) {
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        enqueue([promise, fn = std::forward<F>(fn)]() mutable {
            if constexpr (std::is_void_v<R>) {
                fn();
            } else {
                promise->addResult(fn());
            }
            promise->finish();
            releaseOnMainThread(std::move(promise));
        });
        return future;
    }

    // The worker's connection (opened on first use). Only valid on the worker
    // thread, inside a job. Throws StoreError when it cannot be opened.
    StoreDatabase& connection();

    // The frame of one operation, run inside a job: a fresh StoreContext on the
    // worker's connection. A StoreError thrown by the body is logged at error
    // level under `category` with `failure` and the error's description, and
    // `fallback` is returned.
    template <typename R, typename F>
    R inFrame(const QLoggingCategory& (*category)(), const char* failure, R fallback, F&& body) {
        try {
            StoreContext context(connection());
            return body(context);
        } catch (const StoreError& error) {
            qCCritical(category).noquote() << QString::fromUtf8(failure) << error.message();
            return fallback;
        }
    }

    // Whether no worker of the process has a job queued or running. A job's
    // continuation attached with a context has been handed to the context's
    // thread by then; the stop waits for this before the services go.
    static bool allIdle();
    // How many jobs the process's workers were given so far. Work moves
    // between a worker and other threads (a job's result to a worker, a
    // worker's follow-up to a thread of its own): whoever checks the worker
    // and those threads one after the other sees them idle together only when
    // nothing was given to either meanwhile.
    static std::uint64_t queuedCount();

    bool isWorkerThread() const { return std::this_thread::get_id() == m_threadId; }
    const std::shared_ptr<ModelContainer>& container() const { return m_state->container; }

private:
    // Shared with the thread, so that a worker released from inside one of its
    // own jobs can let the thread finish the queue on its own.
    struct State {
        std::shared_ptr<ModelContainer> container;
        std::unique_ptr<StoreDatabase> db;
        int generation = 0;  // of the container when db was opened
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool running = false;  // a job taken from the queue has not ended yet
        bool stopping = false;
    };
    // The states of the process's workers, for allIdle().
    struct Registry;

    void enqueue(std::function<void()> job);
    // Lets go of a finished job's promise on the main thread, as a marked call
    // (QueuedCall), or here when there is no application. The result goes with
    // the future's last holder, which Qt decides by a count of references that
    // ThreadSanitizer does not see: were that this thread, after the main
    // thread read the result and dropped its future, the freeing would look
    // unordered with the reading. On the main thread, it follows the reads
    // made there. Only for ThreadSanitizer: elsewhere that count orders them
    // soundly, and the promise goes here, with no call posted for it.
    static void releaseOnMainThread(std::shared_ptr<void> held);
    static void loop(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    std::thread::id m_threadId;
};
