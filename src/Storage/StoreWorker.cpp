/*
 * Runs queued jobs one at a time, in the order they were enqueued, on one dedicated thread. The
 * mutex covers the queue and the stop flag but not the connection, so connection() belongs inside
 * a job.
 */
#include "Storage/StoreWorker.h"

#include <pthread.h>

StoreWorker::StoreWorker(std::shared_ptr<ModelContainer> container, const char* name)
    : m_container(std::move(container)) {
    m_thread = std::thread([this] { loop(); });
    pthread_setname_np(m_thread.native_handle(), name);
}

StoreWorker::~StoreWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void StoreWorker::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

StoreDatabase& StoreWorker::connection() {
    if (!m_db) m_db = m_container->openConnection(StoreDatabase::Mode::ReadWrite);
    return *m_db;
}

void StoreWorker::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Jobs still queued at destruction run first, so the destructor blocks until they
            // finish.
            if (m_jobs.empty()) break;  // stopping and drained
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The lock is released by now, so a job can enqueue another.
        job();
    }
    m_db.reset();
}
