#pragma once

#include "Models/FileRecord.h"

#include <QList>
#include <QWidget>

class QListView;

// Every file of a clip as a row in a scrolling list, a divider between two
// rows; "No files" when the list is empty. Rows are drawn only when they
// scroll into view, so a clip of thousands of files opens at once.
class ClipRecordDetailMultipleFilesContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailMultipleFilesContent(const QList<FileRecord>& files, QWidget* parent = nullptr);

    int rowCount() const { return int(files_.size()); }
    // A divider follows every row but the last.
    int dividerCount() const { return files_.isEmpty() ? 0 : int(files_.size()) - 1; }
    QListView* listView() const { return list_; }

private:
    QList<FileRecord> files_;
    QListView* list_ = nullptr;
};
