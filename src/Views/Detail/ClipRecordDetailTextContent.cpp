/*
 * Shows a clip's text in a plain text view, with a note below it when the text is cut. The full
 * text and the source app id are kept, so apply() can work out everything shown again, at
 * construction and on each palette change.
 */
#include "Views/Detail/ClipRecordDetailTextContent.h"

#include "Utils/Localization/L10n.h"
#include "Utils/MonospacedApps.h"
#include "Utils/Text/TextExcerpt.h"
#include "Views/Detail/ClipRecordDetailCutNote.h"
#include "Views/Detail/ClipRecordDetailPlainTextView.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

ClipRecordDetailTextContent::ClipRecordDetailTextContent(const QString& text,
                                                         const std::optional<QString>& sourceAppId,
                                                         QWidget* parent)
    : QWidget(parent), text_(text), sourceAppId_(sourceAppId), view_(new ClipRecordDetailPlainTextView(this)),
      note_(new ClipRecordDetailCutNote(this)) {
    setObjectName(QStringLiteral("ClipRecordDetailTextContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(note_);
    apply();
}

// The pairs go first: replacing single "\r" first would turn "a\r\nb" into "a\n\nb", with an extra
// blank line.
QString ClipRecordDetailTextContent::normalizedText(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

void ClipRecordDetailTextContent::apply() {
    // Only what is shown is normalised and laid out.
    const qsizetype shown = TextExcerpt::shownLength(text_);
    isCut_ = shown < text_.size();
    note_->setVisible(isCut_);
    const QString normalized = normalizedText(isCut_ ? text_.left(shown) : text_);
    // Only an empty text gets the placeholder; spaces or line breaks alone are shown as they are.
    const bool placeholder = normalized.isEmpty();
    view_->update(ClipRecordDetailStyle::colorScheme(this),
                  placeholder ? L10n::shared().text(QStringLiteral("card.detail.no_content")) : normalized, placeholder,
                  MonospacedApps::contains(sourceAppId_));
}

// apply() hands the colour scheme to the text view, so a palette change has to run it again.
void ClipRecordDetailTextContent::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        apply();
    }
}

void ClipRecordDetailTextContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ClipRecordDetailStyle::contentBackground(ClipRecordDetailStyle::colorScheme(this)));
}
