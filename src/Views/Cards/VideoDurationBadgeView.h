#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// The capsule with a video symbol and the duration text over a video cover.
class VideoDurationBadgeView {
public:
    VideoDurationBadgeView(QString duration, QRectF frame) : m_duration(std::move(duration)), m_frame(frame) {}
    const QString& duration() const { return m_duration; }
    QRectF frame() const { return m_frame; }
    // The text's area inside the badge: (18, 5, width - 24, 12).
    QRectF textRect() const { return QRectF(m_frame.x() + 18, m_frame.y() + 5, m_frame.width() - 24, 12); }
    void paint(QPainter& painter) const;

private:
    QString m_duration;
    QRectF m_frame;
};
