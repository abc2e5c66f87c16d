#include "Services/Store/ClipRecordBackgroundJobs.h"

#include "Base/QueuedCall.h"
#include "Storage/Clips/StoreWorker.h"
#include "Utils/InterruptibleDevice.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace ClipRecordBackgroundJobs {
namespace {

// The jobs still running.
struct RunningJobs {
    std::mutex mutex;
    std::condition_variable finished;
    std::list<QString> what;  // one entry per job running
    std::uint64_t started = 0;  // jobs run so far
};

RunningJobs& runningJobs() {
    static auto* jobs = new RunningJobs;  // never destroyed: jobs may outlive main()
    return *jobs;
}

std::atomic<bool> applicationEnding{false};
std::atomic<bool> jobsStopped{false};

// Called while the application object is destroyed: the jobs still running get
// a few seconds to end before the process tears down what they use. The files
// they read stop answering first, so a decoding ends at its next read.
void waitForJobsAtExit() {
    applicationEnding = true;
    stopAll();
    std::unique_lock lock(runningJobs().mutex);
    runningJobs().finished.wait_for(lock, std::chrono::seconds(5), [] { return runningJobs().what.empty(); });
}

}  // namespace

void run(QString what, std::function<void()> job, Priority priority) {
    static std::once_flag exitHook;
    std::call_once(exitHook, [] {
        if (QCoreApplication::instance()) qAddPostRoutine(waitForJobsAtExit);
    });
    std::list<QString>::iterator entry;
    {
        std::lock_guard lock(runningJobs().mutex);
        entry = runningJobs().what.insert(runningJobs().what.end(), std::move(what));
        ++runningJobs().started;
    }
    std::thread([job = std::move(job), priority, entry]() mutable {
        if (priority == Priority::background) {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        }
        job();
        // What the job holds (a promise it reported on, a clip's mark, image
        // bytes) goes while the job still counts as running: a stop that
        // waited for every job tears down what that state refers to.
        job = nullptr;
        std::lock_guard lock(runningJobs().mutex);
        runningJobs().what.erase(entry);
        if (runningJobs().what.empty()) runningJobs().finished.notify_all();
    }).detach();
}

bool waitForAll(std::chrono::milliseconds timeout) {
    std::unique_lock lock(runningJobs().mutex);
    return runningJobs().finished.wait_for(lock, timeout, [] { return runningJobs().what.empty(); });
}

bool allEndedWithStoreWork() {
    const auto startedJobs = [] {
        std::lock_guard lock(runningJobs().mutex);
        return runningJobs().started;
    };
    const std::uint64_t jobsBefore = startedJobs();
    const std::uint64_t storeBefore = StoreWorker::queuedCount();
    // A job that started after this saw none running was started by a store
    // job that ended before the workers are seen idle, or by this thread: it
    // was counted before that, and shows below.
    if (!waitForAll(std::chrono::milliseconds(0)) || !StoreWorker::allIdle()) return false;
    return startedJobs() == jobsBefore && StoreWorker::queuedCount() == storeBefore;
}

int runningCount() {
    std::lock_guard lock(runningJobs().mutex);
    return int(runningJobs().what.size());
}

QStringList running() {
    std::lock_guard lock(runningJobs().mutex);
    return QStringList(runningJobs().what.begin(), runningJobs().what.end());
}

void stopAll() {
    jobsStopped = true;
    InterruptibleDevice::stopAll();
}

bool stopped() { return jobsStopped.load(std::memory_order_relaxed); }

ClipRecordBackgroundWorkLimiter& fileWorkLimiter() {
    // Never destroyed: detached jobs may still hold permits while the process exits.
    static auto* limiter = new ClipRecordBackgroundWorkLimiter(ClipRecordBackgroundWorkLimiter::defaultPermits);
    return *limiter;
}

void postOnMainThread(const Notifications::VideoThumbnailUpdated& message) {
    if (applicationEnding) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        Notifications::post(message);
        return;
    }
    QueuedCall::post(app, [message] { Notifications::post(message); });
}

}  // namespace ClipRecordBackgroundJobs
