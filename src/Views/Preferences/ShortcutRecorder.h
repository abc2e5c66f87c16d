#pragma once

#include "Platform/Hotkeys/KeyCombination.h"
#include "Platform/Hotkeys/ShortcutName.h"

#include <QWidget>

#include <optional>

class ShortcutRegistry;

// Records one key with its modifiers for a named shortcut of the registry.
// A click starts recording; while it records, the registry's global grabs are
// suspended so that every key reaches it. Esc cancels, Backspace or Delete
// clears the shortcut; a key with Control, Alt or Super (or a function key)
// becomes the new shortcut at once, unless another application holds it: then
// the old one stays and refused() tells why.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorder(ShortcutName name, ShortcutRegistry* registry = nullptr, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    const ShortcutName& name() const { return name_; }
    bool isRecording() const { return recording_; }
    void startRecording();
    void cancelRecording();
    void clearShortcut();
    // What the control shows: the shortcut in the desktop's key names, the
    // prompt while recording, or the placeholder when there is none.
    QString displayedText() const;

    // A shortcut in the desktop's key names ("Ctrl+Alt+K", "Shift+Super+V").
    static QString displayText(const KeyCombination& combination);
    // Whether a combination may become a shortcut: it needs Control, Alt or
    // Super, unless its key is a function key.
    static bool isAcceptable(const KeyCombination& combination);

    QSize sizeHint() const override;

Q_SIGNALS:
    // A combination was not taken (another application holds it).
    void refused(const QString& message);
    // The shortcut was recorded or cleared.
    void shortcutEdited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void stopRecording();
    QRect clearButtonRect() const;
    ShortcutRegistry& registry() const;

    ShortcutName name_;
    ShortcutRegistry* registry_;
    bool recording_ = false;
};
