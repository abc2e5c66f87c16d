#pragma once

#include <QString>

class QFileDevice;

// What Pelu keeps of the user (the history, its images and favicons, the
// settings) is the user's alone: folders 0700 and files 0600, whatever the
// umask. Modes that exist already are only ever tightened: the group and
// other bits are cleared, no bit is ever added.
namespace PrivateFiles {

// Makes the folder and any missing parent, each folder made here 0700. A
// folder that exists is left as it is (see tighten). False when the path
// cannot be made a folder.
bool makeFolder(const QString& path);

// Clears the group and other bits of one file or folder of this user.
// Symbolic links and what they point to are left alone.
void tighten(const QString& path);

// The same for a folder and everything below it, never following a
// symbolic link. Only for a folder that is Pelu's own.
void tightenTree(const QString& folder);

// Makes an open file (a QFile, or a QSaveFile before its commit) readable
// and writable by its owner only.
bool restrictToOwner(QFileDevice& file);

// Creates an empty file 0600 when nothing exists at the path, so that
// whatever is written to it later (and files made after its mode, such as a
// database's journals) starts private. Tightens a file that exists.
bool createPrivateFile(const QString& path);

}  // namespace PrivateFiles
