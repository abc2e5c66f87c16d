#pragma once

#include "Base/ColorScheme.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A titled card of the statistics window: the title above any content, on a
// rounded card background with a faint border.
class StatsCard : public QWidget {
    Q_OBJECT
public:
    StatsCard(const QString& title, QWidget* content, ColorScheme scheme, QWidget* parent = nullptr);

    QString title() const;
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The width inside the card's padding.
    int innerWidth() const { return width() - 32; }

private:
    QString fullTitle_;
    ColorScheme scheme_;
    QLabel* title_;
    QWidget* content_;
};
