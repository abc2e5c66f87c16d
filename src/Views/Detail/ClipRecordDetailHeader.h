#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"

#include <QWidget>

class ClipRecordDetailSpaceMenu;
class ClipRecordDetailTypeBadge;

// The detail popover's header: the kind title, then the space menu at the end.
class ClipRecordDetailHeader : public QWidget {
    Q_OBJECT
public:
    ClipRecordDetailHeader(const ClipRecord& record, const QList<ClipSpace>& spaces, QWidget* parent = nullptr);

    void update(const ClipRecord& record, const QList<ClipSpace>& spaces);
    ClipRecordDetailTypeBadge* badge() const { return badge_; }
    ClipRecordDetailSpaceMenu* spaceMenu() const { return spaceMenu_; }

private:
    ClipRecordDetailTypeBadge* badge_;
    ClipRecordDetailSpaceMenu* spaceMenu_;
};
