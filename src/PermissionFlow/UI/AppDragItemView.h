#pragma once

#include <QPoint>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

// The card of the application the user drags into a permission list. A press
// that moves more than 4 px starts one drag offering the application as a
// file (text/uri-list) and its path as text, copy only.
class AppDragItemView : public QWidget {
    Q_OBJECT

public:
    explicit AppDragItemView(const QUrl& url, QWidget* parent = nullptr);

    void setUrl(const QUrl& url);
    QUrl url() const { return url_; }
    void setLocaleIdentifier(const std::optional<QString>& identifier);

    std::function<void(bool)> onDragStateChange;

    static constexpr double dragThreshold = 4.0;
    // Whether a move from the press point starts a drag.
    static bool exceedsDragThreshold(const QPointF& pressPoint, const QPointF& point);
    // What the drag offers for the application at `url`.
    static QMimeData* mimeDataFor(const QUrl& url);
    // The name shown: the file name without its extension.
    static QString appName(const QUrl& url);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void beginDrag(const QPointF& point);

    QUrl url_;
    std::optional<QPointF> mouseDownPoint_;
    bool hasBegunDragging_ = false;
    std::optional<QString> localeIdentifier_;
};
