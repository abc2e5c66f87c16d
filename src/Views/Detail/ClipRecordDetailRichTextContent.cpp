/*
 * Shows a rich-text clip through one of three bodies: a web view for HTML, a text view for RTF, or
 * plain text when the format, the source or the web engine is lacking. The constructor picks the
 * way; htmlPayload and rtfPayload parse and resolve the style without touching widgets, so large
 * documents can go through them on a worker thread. Either way the result ends in showBody, which
 * places the body over the cut note, while paintEvent fills the background that the style gave.
 */
#include "Views/Detail/ClipRecordDetailRichTextContent.h"
#include "Base/PoolCall.h"

#include "Platform/WebEngine/WebEngineComponents.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Utils/RichText/ClipRecordRichTextAttributedStringResolver.h"
#include "Utils/RichText/ClipRecordRichTextBackgroundResolver.h"
#include "Utils/RichText/ClipRecordRichTextColorMetrics.h"
#include "Utils/RichText/ClipRecordRichTextFontResolver.h"
#include "Utils/RichText/ClipRecordRichTextReadabilityResolver.h"
#include "Utils/RichText/ClipRecordRichTextTextColorResolver.h"
#include "Utils/MonospacedApps.h"
#include "Utils/Text/TextExcerpt.h"
#include "Views/Detail/ClipRecordDetailCutNote.h"
#include "Views/Detail/ClipRecordDetailStyle.h"
#include "Views/Detail/ClipRecordDetailTextContent.h"
#include "Views/Cards/RTFTextView.h"

#include <QPainter>
#include <QVBoxLayout>

// Settles the style in steps, the first hit winning: a background found in the HTML, one found in
// the parsed text, adaptive text colour when the clip sets none, and last a background chosen to
// keep its colours readable. If none applies the style stays at its defaults.
ClipRecordDetailRichTextContent::HTMLPayload ClipRecordDetailRichTextContent::htmlPayload(const ClipRecord& record) {
    namespace Background = ClipRecordRichTextBackgroundResolver;
    HTMLPayload payload;
    payload.html = record.richText.value_or(record.text.value_or(QString()));
    const bool isMonospaced = MonospacedApps::contains(record.sourceAppId);
    const auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(payload.html, RichTextFormat::html);
    if (!parsed) {
        // Even when the page does not parse, its background can be looked up in the source itself,
        // so that much of the style is kept.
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
    // Both must hold: no colour declared in the source and none on the parsed text. Otherwise part
    // of the text has a fixed colour that cannot follow the surroundings.
    if (!declared && ClipRecordRichTextReadabilityResolver::foregroundColorCoverages(copy).isEmpty()) {
        payload.style.usesAdaptiveDefaultForegroundColor = true;
        return payload;
    }
    if (const auto grey = ClipRecordRichTextReadabilityResolver::backgroundColor(copy, declared)) {
        payload.style.backgroundColor = *grey;
        // Marks the colour as picked for contrast and not the clip's own; contentColorScheme
        // treats the two differently.
        payload.style.isReadabilityFallback = true;
        payload.style.affectsFooterColorScheme = true;
    }
    return payload;
}

// An adaptive text takes the scheme of the surroundings when its background does not decide; for
// other texts nullopt leaves the choice to the view.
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
        // A colour that cannot be converted has no luminance to judge by: a readability background
        // counts as light, any other as if there were none.
        return style.isReadabilityFallback ? std::optional<ColorScheme>(ColorScheme::light) : fallback();
    }
    const double luminance = ClipRecordRichTextColorMetrics::relativeLuminance(*converted);
    // The scheme follows the background picked: a luminance of 0.2 gives dark, 0.8 gives light,
    // and exactly 0.5 also gives light.
    if (style.isReadabilityFallback) {
        return luminance < 0.5 ? ColorScheme::dark : ColorScheme::light;
    }
    if (luminance < 0.5) {
        return ColorScheme::light;
    }
    return fallback();
}

std::optional<ClipRecordDetailRichTextContent::RTFPayload> ClipRecordDetailRichTextContent::rtfPayload(
    const QString& rtf, bool isMonospaced) {
    const auto parsed = ClipRecordRichTextAttributedStringResolver::attributedString(rtf, RichTextFormat::rtf);
    if (!parsed) {
        return std::nullopt;
    }
    RTFPayload payload;
    const RichTextAttributedString copy = ClipRecordRichTextFontResolver::fallbackFontAttributedString(
        parsed->attributedString, rtf, RichTextFormat::rtf, isMonospaced);
    // The style looks at the whole text; only its beginning is laid out.
    payload.style = ClipRecordRichTextBackgroundResolver::resolvedStyle(copy, rtf, RichTextFormat::rtf,
                                                                        parsed->documentAttributes);
    // If shownLength gives 20000 for a text of 50000, isCut is true and the first 20000 characters
    // are kept. If it equals the whole length, the text goes on unchanged.
    const qsizetype shown = TextExcerpt::shownLength(copy.text());
    payload.isCut = shown < copy.length();
    payload.shown = payload.isCut ? copy.substring(0, int(shown)) : copy;
    return payload;
}

ClipRecordDetailRichTextContent::ClipRecordDetailRichTextContent(const ClipRecord& record, QWidget* parent)
    : QWidget(parent), note_(new ClipRecordDetailCutNote(this)) {
    setObjectName(QStringLiteral("ClipRecordDetailRichTextContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The note goes in first and stays hidden; showBody later inserts the body at index 0, so it
    // ends up above the note.
    layout->addWidget(note_);
    note_->hide();
    // Read once, here, and copied into the functions that run later, so a document read on a
    // worker thread is shown for the scheme at construction.
    const ColorScheme environment = ClipRecordDetailStyle::colorScheme(parent ? parent : this);
    const bool isMonospaced = MonospacedApps::contains(record.sourceAppId);
    // Kept for showRTF, which may run after this constructor has returned: an RTF text can fit
    // whole and still be just the beginning of the clip.
    sourceIsCut_ = record.textIsPrefix;
    if (!record.richTextFormat) {
        showBody(plainBody(record));
    } else if (*record.richTextFormat == RichTextFormat::html) {
        // Without the web engine the clip shows as plain text.
        if (WebEngineComponents* engine = WebEngineModule::components()) {
            const auto showPage = [this, engine, environment, isMonospaced,
                                   cut = record.textIsPrefix](const HTMLPayload& payload) {
                background_ = payload.style.backgroundColor;
                // A page read only in part shows its beginning.
                note_->setVisible(cut);
                showBody(engine->createClipHTMLView(payload.html, payload.style.backgroundColor,
                                                    contentColorScheme(payload.style, environment), isMonospaced,
                                                    payload.style.usesAdaptiveDefaultForegroundColor, this));
            };
            // The same choice of source as in htmlPayload, so the length tested is that of the
            // text it will parse.
            const QString& html = record.richText ? *record.richText : record.text.value_or(QString());
            // The limit is 256 × 1024 = 262144 UTF-16 units; a page of exactly that length is
            // still read here.
            if (html.size() <= readOnThreadAbove) {
                showPage(htmlPayload(record));
            } else {
                // Its style is read from the parsed page, on a worker thread
                // for a large one; the page itself is drawn by the web engine.
                reading_ = true;
                // The record is captured by copy, since the caller's reference may be gone by the
                // time the worker runs.
                PoolCall::run(
                    this, [record] { return htmlPayload(record); },
                    [this, showPage](const HTMLPayload& payload) {
                        // Flag and body are both set before readFinished goes out, so a listener
                        // finds isReading() false and body() in place.
                        reading_ = false;
                        showPage(payload);
                        update();
                        Q_EMIT readFinished();
                    });
            }
        } else {
            showBody(plainBody(record));
        }
    } else if (!record.richText) {
        // Marked as RTF but without a source to parse, so the plain text is shown.
        showBody(plainBody(record));
    } else if (record.richText->size() <= readOnThreadAbove) {
        if (const auto payload = rtfPayload(*record.richText, isMonospaced)) {
            showRTF(*payload, environment);
        } else {
            showBody(plainBody(record));
        }
    } else {
        // Reading megabytes of RTF takes longer than a frame: a worker thread
        // reads it while the area stays empty.
        reading_ = true;
        PoolCall::run(
            this, [rtf = *record.richText, isMonospaced] { return rtfPayload(rtf, isMonospaced); },
            [this, record, environment](const std::optional<RTFPayload>& payload) {
                reading_ = false;
                if (payload) {
                    showRTF(*payload, environment);
                } else {
                    showBody(plainBody(record));
                }
                // The background was unknown while the area stood empty, so it has to be painted
                // again now.
                update();
                Q_EMIT readFinished();
            });
    }
}

ClipRecordDetailRichTextContent::~ClipRecordDetailRichTextContent() = default;

// Prefers the plain text; without one the rich text source is shown as it is, markup included.
QWidget* ClipRecordDetailRichTextContent::plainBody(const ClipRecord& record) {
    return new ClipRecordDetailTextContent(record.text.value_or(record.richText.value_or(QString())),
                                           record.sourceAppId, this);
}

void ClipRecordDetailRichTextContent::showRTF(const RTFPayload& payload, ColorScheme environment) {
    background_ = payload.style.backgroundColor;
    auto* text = new RTFTextView(this);
    text->update(payload.shown, payload.style.backgroundColor, contentColorScheme(payload.style, environment),
                 payload.style.usesAdaptiveDefaultForegroundColor);
    // The note shows for either cut: the text shortened for layout, or the clip read only in part
    // from the store.
    note_->setVisible(payload.isCut || sourceIsCut_);
    showBody(text);
}

// Meant to run once for each widget, as an earlier body would not be removed. The stretch of 1
// gives the body the height the note does not need. The cast relies on the QVBoxLayout set in the
// constructor, before any body is shown.
void ClipRecordDetailRichTextContent::showBody(QWidget* body) {
    body_ = body;
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, body_, 1);
}

void ClipRecordDetailRichTextContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a background the fill is transparent and what lies behind shows through.
    painter.fillRect(rect(), background_.value_or(QColor(Qt::transparent)));
}
