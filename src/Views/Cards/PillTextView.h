#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// A capsule with one line of text: the notation of a colour card.
class PillTextView {
public:
    PillTextView(QString text, QFont font, QColor textColor, QColor fillColor, QRectF frame = {})
        : m_text(std::move(text)), m_font(std::move(font)), m_textColor(textColor), m_fillColor(fillColor),
          m_frame(frame) {}

    // Text width rounded up plus 16; line height rounded up plus 8.
    QSizeF fittingSize() const;
    void setFrame(QRectF frame) { m_frame = frame; }
    QRectF frame() const { return m_frame; }
    const QString& text() const { return m_text; }
    void paint(QPainter& painter) const;

private:
    QString m_text;
    QFont m_font;
    QColor m_textColor;
    QColor m_fillColor;
    QRectF m_frame;
};
