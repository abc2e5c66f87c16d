#pragma once

#include "Base/ColorScheme.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <optional>

class ClipRecordDetailWebPage;

// Clip HTML inside a generated page (background, scheme, font and default
// colour). The clip HTML runs no script and loads nothing but the page itself.
class ClipRecordDetailHTMLWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit ClipRecordDetailHTMLWebView(QWidget* parent = nullptr);
    ~ClipRecordDetailHTMLWebView() override;

    void update(const QString& html, std::optional<QColor> backgroundColor, std::optional<ColorScheme> colorScheme,
                bool isMonospaced, bool usesAdaptiveDefaultForegroundColor);

    // The page around the clip HTML, which goes in unchanged.
    static QString wrappedPage(const QString& html, std::optional<QColor> backgroundColor,
                        std::optional<ColorScheme> colorScheme, bool isMonospaced,
                        bool usesAdaptiveDefaultForegroundColor);
    // "transparent", or the rgba text of a colour whose alpha is above 0.01.
    static QString cssBackground(std::optional<QColor> backgroundColor);

    const QUrl& pageURL() const { return pageURL_; }

private:
    ClipRecordDetailWebPage* page_;
    QUrl pageURL_;
};
