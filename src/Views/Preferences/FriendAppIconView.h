#pragma once

#include <QString>
#include <QWidget>

// A friend application's icon from the asset catalogue, 52 x 52 with rounded
// corners; a neutral tile with an application symbol when the image is missing.
class FriendAppIconView : public QWidget {
    Q_OBJECT
public:
    explicit FriendAppIconView(QString assetName, QWidget* parent = nullptr);

    bool showsPlaceholder() const { return image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};
