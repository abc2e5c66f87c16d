#include "Views/Detail/ClipRecordDetailRichTextContent.h"

#include "Platform/WebEngine/WebEngineComponents.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"
#include "Utils/RichText/ClipRecordRichTextBackgroundResolver.h"
#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"
#include "Utils/RichText/ClipRecordRichTextFontResolver.h"
#include "Utils/RichText/ClipRecordRichTextReadabilityResolver.h"
#include "Utils/RichText/ClipRecordRichTextTextColorResolver.h"
#include "Utils/MonospacedApps.h"
#include "Views/Detail/ClipRecordDetailStyle.h"
#include "Views/Detail/ClipRecordDetailTextContent.h"
#include "Views/Cards/RTFTextView.h"

#include <QPainter>
#include <QVBoxLayout>

ClipRecordDetailRichTextContent::HTMLPayload ClipRecordDetailRichTextContent::htmlPayload(const ClipRecord& record) {
    namespace Background = ClipRecordRichTextBackgroundResolver;
    HTMLPayload payload;
    payload.html = record.richText.value_or(record.text.value_or(QString()));
    const bool isMonospaced = MonospacedApps::contains(record.sourceAppId);
    const auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(payload.html, RichTextFormat::html);
    if (!parsed) {
        if (const auto found = Background::htmlBackground(payload.html)) {
            payload.style.backgroundColor = found->color;
            payload.style.affectsFooterColorScheme = true;
        }
        return payload;
    }
    const RichTextAttributedString copy = ClipRecordRichTextFontResolver::fallbackFontAttributedString(
        parsed->attributedString, payload.html, RichTextFormat::html, isMonospaced);
    std::optional<ClipRecordRichTextResolvedBackground> found = Background::htmlBackground(payload.html);
    if (!found) {
        found = Background::attributedBackground(copy, parsed->documentAttributes, false);
    }
    if (found) {
        payload.style.backgroundColor = found->color;
        payload.style.isReadabilityFallback = found->isReadabilityFallback;
        payload.style.affectsFooterColorScheme = found->affectsFooterColorScheme;
        return payload;
    }
    const bool declared = ClipRecordRichTextTextColorResolver::htmlHasDeclaredTextColor(payload.html);
    if (!declared && ClipRecordRichTextReadabilityResolver::foregroundColorCoverages(copy).isEmpty()) {
        payload.style.usesAdaptiveDefaultForegroundColor = true;
        return payload;
    }
    if (const auto grey = ClipRecordRichTextReadabilityResolver::backgroundColor(copy, declared)) {
        payload.style.backgroundColor = *grey;
        payload.style.isReadabilityFallback = true;
        payload.style.affectsFooterColorScheme = true;
    }
    return payload;
}

std::optional<ColorScheme> ClipRecordDetailRichTextContent::contentColorScheme(
    const ClipRecordRichTextResolvedStyle& style, ColorScheme environment) {
    const auto fallback = [&]() -> std::optional<ColorScheme> {
        if (style.usesAdaptiveDefaultForegroundColor) {
            return environment;
        }
        return std::nullopt;
    };
    if (!style.backgroundColor) {
        return fallback();
    }
    const auto converted = ClipRecordRichTextColorMetrics::convertedColor(*style.backgroundColor);
    if (!converted) {
        return style.isReadabilityFallback ? std::optional<ColorScheme>(ColorScheme::light) : fallback();
    }
    const double luminance = ClipRecordRichTextColorMetrics::relativeLuminance(*converted);
    if (style.isReadabilityFallback) {
        return luminance < 0.5 ? ColorScheme::dark : ColorScheme::light;
    }
    if (luminance < 0.5) {
        return ColorScheme::light;
    }
    return fallback();
}

ClipRecordDetailRichTextContent::ClipRecordDetailRichTextContent(const ClipRecord& record, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ClipRecordDetailRichTextContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const ColorScheme environment = ClipRecordDetailStyle::colorScheme(parent ? parent : this);
    const bool isMonospaced = MonospacedApps::contains(record.sourceAppId);
    const auto plain = [&] {
        return new ClipRecordDetailTextContent(record.text.value_or(record.richText.value_or(QString())),
                                               record.sourceAppId, this);
    };
    if (!record.richTextFormat) {
        body_ = plain();
    } else if (*record.richTextFormat == RichTextFormat::html) {
        // Without the web engine the clip shows as plain text.
        if (WebEngineComponents* engine = WebEngineModule::components()) {
            const HTMLPayload payload = htmlPayload(record);
            background_ = payload.style.backgroundColor;
            body_ = engine->createClipHTMLView(payload.html, payload.style.backgroundColor,
                                               contentColorScheme(payload.style, environment), isMonospaced,
                                               payload.style.usesAdaptiveDefaultForegroundColor, this);
        } else {
            body_ = plain();
        }
    } else {
        const auto parsed = record.richText ? ClipRecordRichTextAttributedStringResolver::attributedString(
                                                  *record.richText, RichTextFormat::rtf)
                                            : std::nullopt;
        if (!parsed) {
            body_ = plain();
        } else {
            const RichTextAttributedString copy = ClipRecordRichTextFontResolver::fallbackFontAttributedString(
                parsed->attributedString, record.richText, RichTextFormat::rtf, isMonospaced);
            const ClipRecordRichTextResolvedStyle style = ClipRecordRichTextBackgroundResolver::resolvedStyle(
                copy, *record.richText, RichTextFormat::rtf, parsed->documentAttributes);
            background_ = style.backgroundColor;
            auto* text = new RTFTextView(this);
            text->update(copy, style.backgroundColor, contentColorScheme(style, environment),
                         style.usesAdaptiveDefaultForegroundColor);
            body_ = text;
        }
    }
    layout->addWidget(body_);
}

void ClipRecordDetailRichTextContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_.value_or(QColor(Qt::transparent)));
}
