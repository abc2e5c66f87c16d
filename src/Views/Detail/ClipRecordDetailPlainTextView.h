#pragma once

#include "Base/ColorScheme.h"

#include <QPlainTextEdit>

// Read-only, selectable plain text in the system font of 14 pixels (or the
// monospaced one), inset by 14 pixels. A placeholder is drawn in the
// placeholder colour; other text in pure black, or pure white when dark.
class ClipRecordDetailPlainTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ClipRecordDetailPlainTextView(QWidget* parent = nullptr);

    void update(ColorScheme colorScheme, const QString& text, bool isPlaceholder, bool isMonospaced);

    bool isPlaceholder() const { return isPlaceholder_; }
    bool isMonospaced() const { return isMonospaced_; }
    QColor textColor() const;

private:
    bool isPlaceholder_ = false;
    bool isMonospaced_ = false;
};
