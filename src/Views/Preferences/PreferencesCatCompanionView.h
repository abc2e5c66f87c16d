#pragma once

#include "Storage/Settings/CatCompanionVariant.h"
#include "Storage/Settings/SettingsStore.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>

class CatCompanionVariantButton;
class QCheckBox;
class QLabel;

// The "My Cat" preferences pane: a switch that keeps the cat on the panel
// and one button per colour, each previewing that colour's first
// "idle blink" frame. Both controls write their setting at once and follow
// it when it changes elsewhere.
class PreferencesCatCompanionView : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesCatCompanionView(QWidget* parent = nullptr);
    ~PreferencesCatCompanionView() override;

    QCheckBox* showToggle() const { return showToggle_; }
    QLabel* colorHeader() const { return colorHeader_; }
    QWidget* variantRow() const { return variantRow_; }
    // The colour buttons in the order cream, orange, grey, white.
    const QList<CatCompanionVariantButton*>& variantButtons() const { return buttons_; }
    const QHash<CatCompanionVariant, QImage>& firstFramesByVariant() const { return firstFramesByVariant_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void refreshControls();
    void loadFirstFramesIfNeeded();

    bool showCatCompanion_ = false;
    CatCompanionVariant catCompanionVariant_;
    QHash<CatCompanionVariant, QImage> firstFramesByVariant_;
    QCheckBox* showToggle_ = nullptr;
    QLabel* colorHeader_ = nullptr;
    QWidget* variantRow_ = nullptr;
    QList<CatCompanionVariantButton*> buttons_;
    SettingsObservation showObservation_;
    SettingsObservation variantObservation_;
};
