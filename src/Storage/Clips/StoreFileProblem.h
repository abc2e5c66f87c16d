#pragma once

#include <QString>

#include <functional>

// Why a run keeps its clips in memory instead of the store file.
enum class StoreFileProblem {
    damaged,       // the file is damaged, or no store of ours
    otherVersion,  // written by another version of Pelu
    unwritable,    // the file or its folder cannot be written (read-only, no permission)
};

// Told with the store file's path, from whichever thread found the problem.
using StoreProblemHandler = std::function<void(StoreFileProblem problem, const QString& storeFilePath)>;
