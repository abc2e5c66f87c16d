#pragma once

#include "Services/Store/ClipRecordBackgroundWorkLimiter.h"
#include "Utils/Notifications/Notifications.h"

#include <chrono>
#include <functional>

// The background jobs of every clip store of the process (file measurements,
// video covers, link enrichments): each runs on a thread of its own at a low
// priority, and the process can wait for the ones still running.
namespace ClipRecordBackgroundJobs {

// Runs `job` on a thread of its own; the thread ends with it. The first call
// hooks the wait for running jobs into the application's exit.
void run(std::function<void()> job);

// Waits until no job runs. False when the time ran out.
bool waitForAll(std::chrono::milliseconds timeout);

// The one limiter of file measurements and video extractions of the process.
ClipRecordBackgroundWorkLimiter& fileWorkLimiter();

// Posts on the GUI thread (directly when there is no application object);
// nothing once the application object is being destroyed.
void postOnMainThread(const Notifications::VideoThumbnailUpdated& message);

}  // namespace ClipRecordBackgroundJobs
