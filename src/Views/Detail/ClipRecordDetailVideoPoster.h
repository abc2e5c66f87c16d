#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

// The cover of a video that is not played inline: the thumbnail fitted on
// black under a large play symbol. A click opens the file in its player.
class ClipRecordDetailVideoPoster : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailVideoPoster(const std::optional<QByteArray>& thumbnailData, QWidget* parent = nullptr);

    void setThumbnailData(const std::optional<QByteArray>& thumbnailData);
    bool hasPicture() const { return !picture_.isNull(); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
