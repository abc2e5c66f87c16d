#include "Services/Store/ClipRecordBackgroundJobs.h"

#include "Base/QueuedCall.h"
#include "Utils/InterruptibleDevice.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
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
    int count = 0;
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
    runningJobs().finished.wait_for(lock, std::chrono::seconds(5), [] { return runningJobs().count == 0; });
}

}  // namespace

void run(std::function<void()> job, Priority priority) {
    static std::once_flag exitHook;
    std::call_once(exitHook, [] {
        if (QCoreApplication::instance()) qAddPostRoutine(waitForJobsAtExit);
    });
    {
        std::lock_guard lock(runningJobs().mutex);
        ++runningJobs().count;
    }
    std::thread([job = std::move(job), priority] {
        if (priority == Priority::background) {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
        }
        job();
        std::lock_guard lock(runningJobs().mutex);
        if (--runningJobs().count == 0) runningJobs().finished.notify_all();
    }).detach();
}

bool waitForAll(std::chrono::milliseconds timeout) {
    std::unique_lock lock(runningJobs().mutex);
    return runningJobs().finished.wait_for(lock, timeout, [] { return runningJobs().count == 0; });
}

int runningCount() {
    std::lock_guard lock(runningJobs().mutex);
    return runningJobs().count;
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
