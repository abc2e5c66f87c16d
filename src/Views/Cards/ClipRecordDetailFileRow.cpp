/*
 * Builds one row of a file list entirely in the constructor: the icon on the left, the name above
 * the path in the middle, the size on the right. Texts are elided and coloured once, against fixed
 * widths and the scheme found at that moment, so a resize does not elide them again.
 */
#include "Views/Cards/ClipRecordDetailFileRow.h"

#include "Utils/FileIconProvider.h"
#include "Views/Cards/ClipRecordDetailFileInfo.h"
#include "Views/Cards/ClipRecordDetailStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Plain text keeps a file name that contains markup, such as <b>, from being rendered as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    QPalette colors = l->palette();
    colors.setColor(QPalette::WindowText, color);
    l->setPalette(colors);
    return l;
}

QString middleElided(const QString& text, const QFont& font, int width) {
    return QFontMetrics(font).elidedText(text, Qt::ElideMiddle, width);
}

}  // namespace

ClipRecordDetailFileRow::ClipRecordDetailFileRow(const FileRecord& file, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailFileRow"));
    using namespace ClipRecordDetailStyle;
    const ColorScheme scheme = colorScheme(parent ? parent : this);
    const ClipRecordDetailFileInfo info(file);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setFixedSize(36, 36);
    icon->setPixmap(QPixmap::fromImage(FileIconProvider::finderIcon(file.path, 36)));
    icon->setScaledContents(true);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    const QFont nameFont = systemFont(12, QFont::DemiBold);
    const QFont pathFont = systemFont(10);
    const int textWidth = 560;
    texts->addWidget(label(middleElided(info.filename, nameFont, textWidth), nameFont, primary(scheme), this));
    // The path may wrap, so it gets nearly two lines of width before it is elided: 560 * 2 - 40 =
    // 1080 pixels.
    QLabel* path = label(middleElided(info.path, pathFont, textWidth * 2 - 40), pathFont, secondary(scheme), this);
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label may hold a shortened path, so the tooltip carries the whole one.
    path->setToolTip(info.path);
    texts->addWidget(path);
    row->addLayout(texts, 1);
    QLabel* size = label(info.sizeText, systemFont(10, QFont::Medium), tertiary(scheme), this);
    size->setMinimumWidth(68);
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(size);
}
