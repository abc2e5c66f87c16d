/*
 * Sets up a text editor as a transparent, read-only text display. The constructor fixes what does
 * not change, and update() applies the text, font and colours, and can be called again at any
 * time.
 */
#include "Views/Detail/ClipRecordDetailPlainTextView.h"

#include "Utils/RichText/ClipRecordRichTextFontResolver.h"

#include <QScrollBar>

ClipRecordDetailPlainTextView::ClipRecordDetailPlainTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailPlainTextView"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setDocumentMargin(14);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
}

// Read back from the palette, so it reflects the last call of update().
QColor ClipRecordDetailPlainTextView::textColor() const { return palette().color(QPalette::Text); }

// For callers using this type, this name hides QWidget::update(), which requests a repaint.
void ClipRecordDetailPlainTextView::update(ColorScheme colorScheme, const QString& text, bool isPlaceholder,
                                           bool isMonospaced) {
    isPlaceholder_ = isPlaceholder;
    isMonospaced_ = isMonospaced;
    // Setting the text resets the selection and the scroll position, so a call that changes only
    // colours or font leaves the text alone.
    if (toPlainText() != text) {
        setPlainText(text);
    }
    QFont font(ClipRecordRichTextFontResolver::systemFontFamily(isMonospaced));
    font.setPixelSize(14);
    if (isMonospaced) {
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    setFont(font);
    // Starts from the current palette so that roles other than Text and Base keep their colours.
    QPalette colors = palette();
    QColor color;
    if (isPlaceholder) {
        // An alpha of 64 out of 255 is about a quarter of full opacity.
        color = colorScheme == ColorScheme::dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 64);
    } else {
        color = colorScheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
    }
    colors.setColor(QPalette::Text, color);
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
}
