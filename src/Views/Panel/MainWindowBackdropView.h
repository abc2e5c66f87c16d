#pragma once

#include "Utils/Images/KeptImage.h"
#include "Utils/Notifications/NotificationObserverToken.h"

#include <QImage>
#include <QWidget>

class MainWindowDottedGridView;

// The main panel's background: the material (translucent when a compositor
// runs, else opaque), a tint of adjustable strength, a faint dot grid and a
// hairline border, all following the light or dark appearance. They are drawn
// together into one kept image (dropped while hidden) that repaints copy from:
// a capture repaints the panel below the cards that moved.
class MainWindowBackdropView : public QWidget {
    Q_OBJECT
public:
    explicit MainWindowBackdropView(QWidget* parent = nullptr);
    ~MainWindowBackdropView() override;

    // Applies the configuration for the current appearance and tint settings.
    void configure();

    bool isDark() const { return dark_; }
    QColor tintColor() const { return tint_; }
    // The dot grid's look and geometry (the backdrop draws the dots).
    MainWindowDottedGridView* dottedGridView() const { return grid_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    MainWindowDottedGridView* grid_ = nullptr;
    bool dark_ = false;
    bool translucent_ = false;
    QColor tint_;
    // The backdrop as drawn for the current size and look (dropped while hidden).
    KeptImage rendering_;
    NotificationObserverToken lightObservation_;
    NotificationObserverToken darkObservation_;
};
