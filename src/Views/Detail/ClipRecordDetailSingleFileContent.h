#pragma once

#include "Models/FileRecord.h"

#include <QWidget>

class QLabel;

// One file or folder: its large icon, its name and its kind.
class ClipRecordDetailSingleFileContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailSingleFileContent(const FileRecord& file, QWidget* parent = nullptr);

private:
    // The icon and kind, of the stored facts until a look at the file answers.
    void showType();

    FileRecord file_;
    QLabel* icon_ = nullptr;
    QLabel* kind_ = nullptr;
};
