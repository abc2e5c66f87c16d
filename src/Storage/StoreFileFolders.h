#pragma once

#include <QStandardPaths>
#include <QString>

// Folders of the files the clip store keeps beside its database.
namespace StoreFileFolders {

// "<support folder>/<name>"; the support folder is
// $XDG_DATA_HOME/com.bramblewick.pelu. The folder is not created here.
inline QString supportSubfolder(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/com.bramblewick.pelu/") + name;
}

}  // namespace StoreFileFolders
