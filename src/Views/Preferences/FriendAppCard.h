#pragma once

#include "Views/Preferences/FriendApp.h"

#include <QAbstractButton>

// One friend application as a clickable card: icon, name, two lines of
// description and an arrow; clicking opens its store page. The border grows
// stronger while the pointer is over it.
class FriendAppCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit FriendAppCard(FriendApp app, QWidget* parent = nullptr);

    const FriendApp& app() const { return app_; }
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    FriendApp app_;
    bool hovered_ = false;
};
