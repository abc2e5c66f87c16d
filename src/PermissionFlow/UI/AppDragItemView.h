#pragma once

#include <QImage>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

// The card of the application the user drags out of the guide: its icon, its
// name, what to do with it and a hand. A press of the left button that moves
// more than 4 px starts one drag, copy only, that offers the application as a file
// (text/uri-list) and its path as plain text, as file managers, launchers and
// terminals take them; the drag image is the icon at 56 x 56 under the
// pointer.
class AppDragItemView : public QWidget {
    Q_OBJECT

public:
    explicit AppDragItemView(const QUrl& url, QWidget* parent = nullptr);

    void setUrl(const QUrl& url);
    QUrl url() const { return url_; }
    void setLocaleIdentifier(const std::optional<QString>& identifier);
    QString name() const { return name_; }

    // Told true when a drag begins and false when it ends, whatever became of it.
    std::function<void(bool)> onDragStateChange;

    static constexpr double dragThreshold = 4.0;
    static constexpr int dragImageSize = 56;
    // Whether a move from the press point starts a drag.
    static bool exceedsDragThreshold(const QPointF& pressPoint, const QPointF& point);
    // The drag image where no compositor blends it: no pixel partly
    // see-through, those at least half opaque laid on `background`, the rest
    // wholly see-through (and cut away by the image window's shape).
    static QImage opaqueDragImage(const QImage& image, const QColor& background);
    // What the drag offers for the application at `url`.
    static QMimeData* mimeDataFor(const QUrl& url);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshApplication();
    void beginDrag();

    QUrl url_;
    QString name_;
    QImage icon_;
    std::optional<QPointF> mouseDownPoint_;
    bool hasBegunDragging_ = false;
    std::optional<QString> localeIdentifier_;
};
