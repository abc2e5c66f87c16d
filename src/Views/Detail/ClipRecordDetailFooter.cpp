/*
 * Places the information text and an optional action button side by side, both resting on the
 * bottom edge; the text takes the spare width, and without an action no button is made, so button_
 * stays null.
 */
#include "Views/Detail/ClipRecordDetailFooter.h"

#include "Views/Detail/ClipRecordDetailActionButton.h"
#include "Views/Detail/ClipRecordDetailFooterInfoView.h"

#include <QHBoxLayout>

ClipRecordDetailFooter::ClipRecordDetailFooter(const QList<QStringList>& rows,
                                               const std::optional<ClipRecordDetailAction>& action, QWidget* parent)
    : QWidget(parent), info_(new ClipRecordDetailFooterInfoView(rows, this)) {
    setObjectName(QStringLiteral("ClipRecordDetailFooter"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(info_, 1, Qt::AlignBottom);
    if (action) {
        button_ = new ClipRecordDetailActionButton(*action, this);
        layout->addWidget(button_, 0, Qt::AlignBottom);
    }
}
