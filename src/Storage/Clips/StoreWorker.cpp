#include "Storage/Clips/StoreWorker.h"

#include "Base/QueuedCall.h"

#include <QCoreApplication>

#include <pthread.h>

#include <atomic>
#include <vector>

namespace {
std::atomic<std::uint64_t> queuedJobs{0};
}  // namespace

struct StoreWorker::Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<State>> states;

    // Never destroyed: a worker released from its own job ends on its own,
    // possibly after the statics.
    static Registry& shared() {
        static auto* registry = new Registry();
        return *registry;
    }
};

StoreWorker::StoreWorker(std::shared_ptr<ModelContainer> container, const char* name)
    : m_state(std::make_shared<State>()) {
    m_state->container = std::move(container);
    m_thread = std::thread([state = m_state] { loop(state); });
    m_threadId = m_thread.get_id();
    pthread_setname_np(m_thread.native_handle(), name);
    Registry& registry = Registry::shared();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.states, [](const std::weak_ptr<State>& state) { return state.expired(); });
    registry.states.push_back(m_state);
}

bool StoreWorker::allIdle() {
    Registry& registry = Registry::shared();
    std::lock_guard lock(registry.mutex);
    for (const std::weak_ptr<State>& weak : registry.states) {
        if (const std::shared_ptr<State> state = weak.lock()) {
            std::lock_guard stateLock(state->mutex);
            if (state->running || !state->jobs.empty()) return false;
        }
    }
    return true;
}

std::uint64_t StoreWorker::queuedCount() { return queuedJobs.load(); }

StoreWorker::~StoreWorker() { shutDown(); }

void StoreWorker::shutDown() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    if (!m_thread.joinable()) return;
    if (isWorkerThread()) {
        // Released from inside one of its own jobs: the thread drains the queue
        // and ends by itself; joining here would wait for ourselves.
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void StoreWorker::enqueue(std::function<void()> job) {
    // Counted before the job shows as queued, and so before the job or thread
    // that queues it can end.
    queuedJobs.fetch_add(1);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

void StoreWorker::releaseOnMainThread([[maybe_unused]] std::shared_ptr<void> held) {
#if defined(PELU_THREAD_SANITIZER)
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return;
    // Let go of inside the call, on the main thread: Qt may destroy the call
    // itself on this thread once it ran. Should the application go before the
    // call ran, it goes unrun with the application, on the main thread too.
    QueuedCall::post(app, [held = std::move(held)]() mutable { held.reset(); });
#endif
}

StoreDatabase& StoreWorker::connection() {
    if (m_state->db && m_state->generation != m_state->container->generation()) {
        // The store moved to memory: the file is left as it is.
        m_state->db->leaveFileUntouchedOnClose();
        m_state->db.reset();
    }
    if (!m_state->db) {
        m_state->generation = m_state->container->generation();
        m_state->db = m_state->container->openConnection(StoreDatabase::Mode::ReadWrite);
    }
    return *m_state->db;
}

void StoreWorker::loop(const std::shared_ptr<State>& state) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            if (state->jobs.empty()) break;  // stopping and drained
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
            state->running = true;
        }
        job();
        job = nullptr;  // what it holds goes before the worker counts as idle
        std::lock_guard lock(state->mutex);
        state->running = false;
    }
    state->db.reset();
}
