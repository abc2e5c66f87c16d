#pragma once

#include "Services/Store/ClipRecordBackgroundWorkLimiter.h"
#include "Utils/Notifications/Notifications.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// The background jobs of every clip store of the process (file measurements,
// video covers, image thumbnails, link enrichments, and the reading of copied
// files that a capture does before its clip is inserted): each runs on a
// thread of its own, and the process can wait for the ones still running.
namespace ClipRecordBackgroundJobs {

// Background work runs below the interface and the store's worker; a
// capture's own reading runs as they do, since the capture waits for it.
enum class Priority { background, capture };

// Runs `job` on a thread of its own; the thread ends with it. The first call
// hooks the wait for running jobs into the application's exit. `what` says
// what the job does and to which clip or file ("image read: /path/a.png"),
// for whoever reads why a stop did not end in time.
void run(QString what, std::function<void()> job, Priority priority = Priority::background);

// Waits until no job runs. False when the time ran out.
bool waitForAll(std::chrono::milliseconds timeout);
// Whether no job runs and no store worker has work, as at one moment. Each
// hands work to the other (a copied file's clip to its store, a stored
// clip's measuring to a job), so seeing one idle and then the other is not
// enough: nothing may have started in either in between.
bool allEndedWithStoreWork();
// How many jobs run now.
int runningCount();
// What the jobs that run now do, one entry each, in the order they started.
QStringList running();

// The process is ending: from now on long work of the jobs (a walk through a
// folder, a file being read) ends at its next step, and a job writes nothing
// it found after that.
void stopAll();
bool stopped();

// The one limiter of file measurements and video extractions of the process.
ClipRecordBackgroundWorkLimiter& fileWorkLimiter();

// Posts on the GUI thread (directly when there is no application object);
// nothing once the application object is being destroyed.
void postOnMainThread(const Notifications::VideoThumbnailUpdated& message);

}  // namespace ClipRecordBackgroundJobs
