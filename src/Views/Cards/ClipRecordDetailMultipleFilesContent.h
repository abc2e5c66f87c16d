#pragma once

#include "Models/FileRecord.h"

#include <QList>
#include <QWidget>

// Every file of a clip as a row in a scrolling list, a divider between two
// rows; "No files" when the list is empty.
class ClipRecordDetailMultipleFilesContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailMultipleFilesContent(const QList<FileRecord>& files, QWidget* parent = nullptr);

    int rowCount() const { return rowCount_; }
    int dividerCount() const { return dividerCount_; }

private:
    int rowCount_ = 0;
    int dividerCount_ = 0;
};
