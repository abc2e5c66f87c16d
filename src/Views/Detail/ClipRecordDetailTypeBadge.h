#pragma once

#include "Models/ClipRecord.h"

#include <QLabel>

// The clip's kind title at the start of the detail header.
class ClipRecordDetailTypeBadge : public QLabel {
    Q_OBJECT
public:
    explicit ClipRecordDetailTypeBadge(const ClipRecord& record, QWidget* parent = nullptr);
    void update(const ClipRecord& record);
};
