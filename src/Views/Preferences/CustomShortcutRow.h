#pragma once

#include "Platform/Hotkeys/ShortcutName.h"

#include <QWidget>

class QLabel;
class ShortcutRecorder;
class ShortcutRegistry;

// One row of the Shortcuts pane: the action's title on the left, the recorder
// at the trailing edge, and below them the reason when a combination was refused.
class CustomShortcutRow : public QWidget {
    Q_OBJECT
public:
    CustomShortcutRow(const QString& title, const ShortcutName& shortcut, ShortcutRegistry* registry = nullptr,
                      QWidget* parent = nullptr);

    ShortcutRecorder* recorder() const { return recorder_; }
    // The refusal text while it shows; empty otherwise.
    QString message() const;

private:
    ShortcutRecorder* recorder_;
    QLabel* message_;
};
