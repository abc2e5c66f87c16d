#pragma once

#include "Views/Detail/ClipRecordDetailFileReference.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// What the detail popover asks of the desktop: show files in the file manager,
// open an address with its default application and name that application.
// Main thread only.
namespace ClipRecordDetailWorkspace {

// How a request to show files ended.
enum class RevealResult {
    shown,     // the file manager (or the folder's application) took the request
    missing,   // none of the files exists any more: nothing was asked
    failed,    // no file manager and no application for the folder
    noAnswer,  // the file manager did not answer in time; it may still show them
    unanswered,  // the files' file system did not answer: nothing was asked
};

// How a request to open an address ended.
enum class OpenResult {
    opened,
    failed,      // no application could be started for it
    unanswered,  // a local file whose file system did not answer: nothing was started
};

using RevealDone = std::function<void(RevealResult)>;

// Shows the existing ones of the files in the file manager, selected, without
// waiting on the GUI thread for the file manager, and for their file system
// at most LookedFileTypes::actionBound. `done` is called once, on the main
// thread, with how it ended: at once when no file exists or their file
// system did not answer, else when the file manager has
// answered (or the time allowed to it ran out). Nothing is called once
// `context` is gone. A late answer after a time-out changes nothing.
// `userTime` is the X server time of the user's click that asked for it (0
// when unknown); the file manager, or the folder's application, is told it
// in a startup notification id, so that its window may come to the front.
void reveal(const QList<ClipRecordDetailFileReference>& references, QObject* context, RevealDone done,
            quint32 userTime = 0);
void reveal(const QList<QUrl>& urls, QObject* context, RevealDone done, quint32 userTime = 0);

// Opens the address with its default application; a local file only once
// its file system answered within LookedFileTypes::actionBound (the
// application is chosen by a look at the file). Anything but opened comes
// after a logged warning.
OpenResult open(const QUrl& url);

// The display name of the application that opens the address, else `fallback`.
QString defaultAppName(const QUrl& url, const QString& fallback);

// The way files are shown: the file manager's D-Bus interface
// (org.freedesktop.FileManager1.ShowItems), else the folder of the first file
// opened with its default application. Tests replace it; an empty function
// restores it. The handler answers through `answer`, once, now or later.
using RevealHandler = std::function<void(const QList<QUrl>& existingFiles, QObject* context, RevealDone answer)>;
void setRevealHandler(RevealHandler handler);

// How long the file manager may take to answer ShowItems (tests shorten it).
int fileManagerTimeoutMs();
void setFileManagerTimeoutMs(int milliseconds);

// The way addresses are opened and their application named (tests).
using OpenHandler = std::function<bool(const QUrl& url)>;
void setOpenHandler(OpenHandler handler);
using AppNameHandler = std::function<QString(const QUrl& url)>;
void setAppNameHandler(AppNameHandler handler);

}  // namespace ClipRecordDetailWorkspace
