#pragma once

#include "Models/FileRecord.h"

#include <QWidget>

// One file or folder: its large icon, its name and its kind.
class ClipRecordDetailSingleFileContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailSingleFileContent(const FileRecord& file, QWidget* parent = nullptr);
};
