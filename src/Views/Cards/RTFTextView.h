#pragma once

#include "Base/ColorScheme.h"
#include "Utils/RichText/RichTextAttributedString.h"

#include <QColor>
#include <QTextBrowser>

#include <optional>

// Read-only, selectable rich text. Uncoloured runs take the label colour of
// the view's scheme when asked; the scheme is the given one, else the
// surroundings'. Links are not followed and nothing outside the text is
// loaded (images named by address stay empty).
class RTFTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit RTFTextView(QWidget* parent = nullptr);

    void update(const RichTextAttributedString& attributedString, std::optional<QColor> backgroundColor,
                std::optional<ColorScheme> colorScheme, bool usesAdaptiveDefaultForegroundColor);

    // The scheme the text is drawn in.
    ColorScheme effectiveColorScheme() const;

    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::optional<ColorScheme> colorScheme_;
    QTextDocument* shownDocument_ = nullptr;
};
