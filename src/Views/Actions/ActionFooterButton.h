#pragma once

#include <QAbstractButton>
#include <QStringList>

// A footer button of the actions panel: its title followed by key caps, on a
// rounded highlight while the pointer is over it and it is enabled. Takes no focus.
class ActionFooterButton : public QAbstractButton {
    Q_OBJECT

public:
    ActionFooterButton(const QString &title, QStringList keys, QWidget *parent = nullptr);

    bool isHovered() const { return hovered; }
    const QStringList &keyCaps() const { return keys; }
    void setKeyCaps(QStringList caps);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont titleFont() const;
    QFont keyFont() const;
    QStringList keys;
    bool hovered = false;
};
