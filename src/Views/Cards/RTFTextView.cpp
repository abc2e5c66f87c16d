/*
 * Shows rich text in a browser widget cut down to reading and selecting. Each update remembers the
 * requested scheme, resolves the default text colours, builds a new document, swaps it for the
 * previous one and then sets the palette. The scheme decides both how the document is built and
 * the palette's text colour.
 */
#include "Views/Cards/RTFTextView.h"

#include "Utils/RichText/ClipRecordRichTextDefaultForegroundResolver.h"
#include "Views/Panel/MainWindowAppearance.h"

#include <QTextDocument>

RTFTextView::RTFTextView(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("RTFTextView"));
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// Hands back empty data in place of the base class's lookup, which would read local files.
QVariant RTFTextView::loadResource(int, const QUrl&) { return QVariant(QByteArray()); }

ColorScheme RTFTextView::effectiveColorScheme() const {
    if (colorScheme_) {
        return *colorScheme_;
    }
    // The parent's palette is asked first because update() overwrites this view's own.
    const QWidget* surroundings = parentWidget() ? parentWidget() : this;
    return MainWindowAppearance::isDarkAppearance(surroundings->palette()) ? ColorScheme::dark : ColorScheme::light;
}

void RTFTextView::update(const RichTextAttributedString& attributedString, std::optional<QColor> backgroundColor,
                         std::optional<ColorScheme> colorScheme, bool usesAdaptiveDefaultForegroundColor) {
    // Stored before anything else, since effectiveColorScheme() reads it both for building the
    // document and for the text colour below.
    colorScheme_ = colorScheme;
    const RichTextAttributedString shown = ClipRecordRichTextDefaultForegroundResolver::attributedString(
        attributedString, usesAdaptiveDefaultForegroundColor);
    std::unique_ptr<QTextDocument> built = shown.toTextDocument(effectiveColorScheme() == ColorScheme::dark);
    QTextDocument* document = built.release();
    // The view owns the document, so the last one shown is destroyed with it.
    document->setParent(this);
    document->setDocumentMargin(14);
    // Answer every resource from here: a document left alone would read
    // local files named in the text.
    document->setResourceProvider([](const QUrl&) { return QVariant(QByteArray()); });
    // The editor deletes a document of its own when replaced; ours (the
    // previous update's) is deleted here.
    QTextDocument* previous = shownDocument_;
    // The new document goes in before the old one is deleted, so the editor does not refer to a
    // deleted document in between.
    setDocument(document);
    shownDocument_ = document;
    delete previous;
    QPalette colors = palette();
    const QColor background = backgroundColor.value_or(QColor(Qt::transparent));
    colors.setColor(QPalette::Base, background);
    colors.setColor(QPalette::Window, background);
    colors.setColor(QPalette::Text, effectiveColorScheme() == ColorScheme::dark ? QColor(255, 255, 255, 217)
                                                                               : QColor(0, 0, 0, 217));
    setPalette(colors);
    setAutoFillBackground(backgroundColor.has_value());
    viewport()->setAutoFillBackground(backgroundColor.has_value());
}
