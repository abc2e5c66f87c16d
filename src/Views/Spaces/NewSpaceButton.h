#pragma once

#include <QPushButton>
#include <QUuid>

#include <functional>

// The round "+" after the tab strip: creates a space with an empty name and
// icon (the store names it "Untitled" and picks a coloured emoji) and hands
// the new id to onSpaceCreated once the store has committed it. Each press
// creates one space; a failed creation does nothing more.
class NewSpaceButton : public QPushButton {
    Q_OBJECT
public:
    explicit NewSpaceButton(std::function<void(const QUuid&)> onSpaceCreated, QWidget* parent = nullptr);

    void createSpace();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(const QUuid&)> onSpaceCreated_;
};
