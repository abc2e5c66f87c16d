#pragma once

#include "Models/ClipRecord.h"
#include "Utils/InterruptibleDevice.h"

#include <QImage>
#include <QWidget>

class ClipRecordDetailCheckerboardView;
class ClipRecordDetailPlaceholder;

// The image of an image clip, fitted over a checkerboard. The file is decoded
// once per view on a worker thread, scaled down to the view's pixels; until it
// arrives only the checkerboard shows (an image that takes long to decode
// shows its card thumbnail meanwhile), and a file that cannot be read shows
// "Image file failed to load". The decoding stops when the view goes.
class ClipRecordDetailImageContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailImageContent(const ClipRecord& record, QWidget* parent = nullptr);
    ~ClipRecordDetailImageContent() override;

    // The decoded image; null until loaded or when loading failed.
    const QImage& image() const { return image_; }
    bool isLoading() const { return loading_; }
    bool hasFailed() const { return placeholder_ != nullptr; }

    // The pixel box the image is decoded into.
    static QSize decodeBox(const QSize& viewSize, qreal devicePixelRatio);

Q_SIGNALS:
    void loadFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ClipRecordDetailCheckerboardView* checkerboard_;
    QWidget* imageLayer_ = nullptr;
    ClipRecordDetailPlaceholder* placeholder_ = nullptr;
    InterruptibleDevice::StopFlag stopDecoding_ = InterruptibleDevice::makeStopFlag();
    QImage image_;
    bool loading_ = true;
};
