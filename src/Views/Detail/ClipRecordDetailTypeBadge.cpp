/*
 * Shows the clip's title as a label whose text and colour are both set in update().
 */
#include "Views/Detail/ClipRecordDetailTypeBadge.h"

#include "Views/Detail/ClipRecordDetailPresentation.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

ClipRecordDetailTypeBadge::ClipRecordDetailTypeBadge(const ClipRecord& record, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailTypeBadge"));
    setTextFormat(Qt::PlainText);
    setFont(ClipRecordDetailStyle::systemFont(13, QFont::DemiBold));
    update(record);
}

// Hides QWidget::update(). The colour is stored in the palette here rather than chosen at paint
// time, so it stays until the next call.
void ClipRecordDetailTypeBadge::update(const ClipRecord& record) {
    setText(ClipRecordDetailPresentation::title(record));
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, ClipRecordDetailStyle::primary(ClipRecordDetailStyle::colorScheme(this)));
    setPalette(colors);
}
