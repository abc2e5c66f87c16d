#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

// The wide capsule button at the end of a long clip list that jumps back to its top.
class ClipGridBackToTopButton : public QPushButton {
    Q_OBJECT
public:
    explicit ClipGridBackToTopButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The list's footer: the back-to-top button with 16 points above and below it.
// Configuring it again only swaps the title and the action.
class ClipGridFooterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 72;

    explicit ClipGridFooterView(QWidget* parent = nullptr);

    void configure(const QString& title, std::function<void()> action);

    ClipGridBackToTopButton* button() const { return button_; }
    QString title() const;

private:
    ClipGridBackToTopButton* button_ = nullptr;
    std::function<void()> action_;
};
