#pragma once

#include "Services/App/LanguageService.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ModelContainer;
class QLabel;
class QPushButton;
class QSlider;
class QDoubleSpinBox;
class QButtonGroup;

// The developer's control panel: live status (paste permission, clip count,
// frontmost application, data folder), actions (other windows by identifier,
// data folder, permission check, erase history, sample data, wipe settings),
// the language and the panel's backdrop tints.
class DebugWindow : public QWidget {
    Q_OBJECT

public:
    using OpenWindow = std::function<void(const QString& id)>;

    explicit DebugWindow(std::shared_ptr<ModelContainer> container, OpenWindow openWindow = {},
                         QWidget* parent = nullptr);

    static QString makeFrontmostApplicationDescription();
    // Two fraction digits in the locale's notation.
    static QString formatted(double value);
    static double clamped(double value);

    std::optional<bool> accessibilityStatus() const { return accessibilityStatus_; }
    bool isSeeding() const { return isSeeding_; }
    QString seedStatusText() const;
    QString countText() const;
    QString frontmostApplicationDescription() const;
    // The language whose segment is checked; none when no segment is.
    std::optional<LanguageService::Language> shownLanguage() const;

    // The actions, by their grid position (0-based), for tests.
    QPushButton* actionButton(int index) const;
    void runSeedData();
    void openAppDataDirectory();
    void resetBackdrop();
    void wipeSettings();
    void checkPermission();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshCount();
    void refreshStatus();
    void refreshLanguage();
    void refreshBackdrop();
    QWidget* alphaRow(const QString& title, bool light);

    std::shared_ptr<ModelContainer> container_;
    OpenWindow openWindow_;
    std::optional<bool> accessibilityStatus_;
    bool isSeeding_ = false;
    std::optional<QString> seedStatusText_;
    QTimer frontmostTimer_;
    QList<QPushButton*> actions_;
    QLabel* permissionDot_ = nullptr;
    QLabel* permissionText_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* frontmost_ = nullptr;
    QLabel* seedStatus_ = nullptr;
    QButtonGroup* languages_ = nullptr;
    struct AlphaControls {
        QSlider* slider = nullptr;
        QDoubleSpinBox* stepper = nullptr;
        QLabel* label = nullptr;
    };
    AlphaControls light_;
    AlphaControls dark_;
};
