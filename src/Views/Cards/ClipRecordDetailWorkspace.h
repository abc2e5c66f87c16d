#pragma once

#include "Views/Cards/ClipRecordDetailFileReference.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// What the detail popover asks of the desktop: show files in the file manager,
// open an address with its default application and name that application.
// Main thread only.
namespace ClipRecordDetailWorkspace {

// Shows the existing ones of the files in the file manager, selected. False
// (after a logged warning) when none exists or the file manager could not be
// asked; true once the request was made.
bool reveal(const QList<ClipRecordDetailFileReference>& references);
bool reveal(const QList<QUrl>& urls);

// Opens the address with its default application; a failure is logged.
void open(const QUrl& url);

// The display name of the application that opens the address, else `fallback`.
QString defaultAppName(const QUrl& url, const QString& fallback);

// The way files are shown: the file manager's D-Bus interface
// (org.freedesktop.FileManager1.ShowItems), else the folder of the first file
// opened with its default application. Tests replace it; an empty function
// restores it.
using RevealHandler = std::function<bool(const QList<QUrl>& existingFiles)>;
void setRevealHandler(RevealHandler handler);

// The way addresses are opened and their application named (tests).
using OpenHandler = std::function<bool(const QUrl& url)>;
void setOpenHandler(OpenHandler handler);
using AppNameHandler = std::function<QString(const QUrl& url)>;
void setAppNameHandler(AppNameHandler handler);

}  // namespace ClipRecordDetailWorkspace
