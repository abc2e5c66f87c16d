#include "Views/Detail/ClipRecordDetailSingleFileContent.h"

#include "Utils/Images/FileIconProvider.h"
#include "Utils/Images/LookedFileTypes.h"
#include "Views/Detail/ClipRecordDetailFileInfo.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

ClipRecordDetailSingleFileContent::ClipRecordDetailSingleFileContent(const FileRecord& file, QWidget* parent)
    : QWidget(parent), file_(file) {
    setObjectName(QStringLiteral("ClipRecordDetailSingleFileContent"));
    using namespace ClipRecordDetailStyle;
    const ColorScheme scheme = colorScheme(parent ? parent : this);
    const ClipRecordDetailFileInfo info(file);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("ClipRecordDetailFileIcon"));
    icon_->setFixedSize(160, 160);
    icon_->setScaledContents(true);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);

    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("ClipRecordDetailFileName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(systemFont(18, QFont::DemiBold));
    name->setAlignment(Qt::AlignHCenter);
    name->setWordWrap(true);
    name->setMaximumWidth(420);
    // At most two lines, shortened in the middle. The label is as wide as its
    // text, 420 at most, and as tall as the lines it takes at that width: left
    // to its size hint, a wrapping label takes a narrower width than the one
    // the layout gave it height for, and shows its first line only.
    const QFontMetrics metrics(name->font());
    const QString text = metrics.elidedText(info.filename, Qt::ElideMiddle, 420 * 2 - 60);
    name->setText(text);
    const int width = std::min(420, metrics.horizontalAdvance(text) + 1);
    name->setFixedSize(width, std::min(name->heightForWidth(width), metrics.lineSpacing() * 2 + 2));
    QPalette colors = name->palette();
    colors.setColor(QPalette::WindowText, primary(scheme));
    name->setPalette(colors);
    layout->addWidget(name, 0, Qt::AlignHCenter);

    kind_ = new QLabel(this);
    kind_->setObjectName(QStringLiteral("ClipRecordDetailFileKind"));
    kind_->setTextFormat(Qt::PlainText);
    kind_->setFont(systemFont(12, QFont::Medium));
    colors.setColor(QPalette::WindowText, secondary(scheme));
    kind_->setPalette(colors);
    layout->addWidget(kind_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->setSpacing(14);
    showType();
    connect(&LookedFileTypes::shared(), &LookedFileTypes::changed, this, &ClipRecordDetailSingleFileContent::showType);
}

void ClipRecordDetailSingleFileContent::showType() {
    icon_->setPixmap(QPixmap::fromImage(FileIconProvider::fileManagerIcon(file_.path, 160, file_.isDirectory)));
    const ClipRecordDetailFileInfo info(file_);
    kind_->setText(QFontMetrics(kind_->font()).elidedText(info.kind, Qt::ElideRight, 420));
}
