/*
 * Puts a type badge at the left and a space menu at the right of one row. Both are built from the
 * same record at construction, and later changes to the record or the spaces are passed on to them
 * in place.
 */
#include "Views/Detail/ClipRecordDetailHeader.h"

#include "Views/Detail/ClipRecordDetailSpaceMenu.h"
#include "Views/Detail/ClipRecordDetailTypeBadge.h"

#include <QHBoxLayout>

ClipRecordDetailHeader::ClipRecordDetailHeader(const ClipRecord& record, const QList<ClipSpace>& spaces,
                                               QWidget* parent)
    : QWidget(parent), badge_(new ClipRecordDetailTypeBadge(record, this)),
      spaceMenu_(new ClipRecordDetailSpaceMenu(record, spaces, this)) {
    setObjectName(QStringLiteral("ClipRecordDetailHeader"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 8);
    layout->setSpacing(10);
    layout->addWidget(badge_, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    // The stretch takes the spare width and pushes the menu to the right edge; the fixed 12 before
    // it keeps a gap when no width is left over.
    layout->addStretch(1);
    layout->addWidget(spaceMenu_, 0, Qt::AlignVCenter);
}

void ClipRecordDetailHeader::update(const ClipRecord& record, const QList<ClipSpace>& spaces) {
    // The badge depends on the record alone, the menu on the list of spaces as well, so a change
    // to either argument has to come through here.
    badge_->update(record);
    spaceMenu_->update(record, spaces);
}
