#pragma once

#include "Models/FileRecord.h"

#include <QWidget>

// One file of a list: icon, name, path and size.
class ClipRecordDetailFileRow : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailFileRow(const FileRecord& file, QWidget* parent = nullptr);
};
