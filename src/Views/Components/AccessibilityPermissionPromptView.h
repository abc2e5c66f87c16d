#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The paste prompt's card: the application icon, a title, why pasting needs
// the X server's help, and two buttons, Copy and Paste to App (Return).
// Dragging the icon or the text moves the window.
class AccessibilityPermissionPromptView : public QWidget {
    Q_OBJECT

public:
    AccessibilityPermissionPromptView(std::function<void()> onDirectPaste, std::function<void()> onCopyToClipboard,
                                      QWidget* parent = nullptr);

    // The message split at blank lines, trimmed, empty parts dropped.
    static QStringList bodyParagraphs(const QString& message);
    static QString titleText();

    QPushButton* directPasteButton() const { return directPasteButton_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* closeButton() const { return closeButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();

    std::function<void()> onDirectPaste_;
    std::function<void()> onCopyToClipboard_;
    QWidget* dragRegion_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* paragraphs_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* directPasteButton_ = nullptr;
};
