/*
 * Paints one clip card from a snapshot. configure() compares the new snapshot with the one held,
 * then updates or rebuilds a flat list of drawable elements, whose order is the paint order.
 * render() draws background, elements, footer and selection border from that state, and
 * paintEvent() goes through an image kept between paints, so a change shows up once configure()
 * has marked that image stale. The free functions above the class code draw the element kinds,
 * while those further down make the shared shadow and background images. Show and hide events keep
 * the rendering pool's count of visible cards in balance.
 */
#include "Views/Cards/ClipCardView.h"

#include "Utils/Images/IconThemeFollower.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Cards/CardTraceMarks.h"
#include "Views/Cards/CardPalette.h"
#include "Views/Cards/CardRenderingPool.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QHideEvent>
#include <QShowEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

using Card = ClipCardView;

// Lays out text in a width, at most `maxLines` lines (0: any), and draws it;
// the last line ends in an ellipsis when text is left over and `truncatesTail`.
void drawTextLayout(QPainter& painter, const QString& source, const QList<QTextLayout::FormatRange>& formats,
                    const QFont& font, const QColor& color, const QRectF& frame, Qt::Alignment alignment, int maxLines,
                    bool wraps, bool truncatesTail) {
    // QTextLayout handles a single paragraph and takes a line separator, not a newline, as a
    // forced break. The swap is one character for one, so the offsets in the format ranges still
    // fit.
    QString text = source;
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    int count = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(frame.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
        // A line that crosses the bottom edge is still laid out and then cut by the clip below, so
        // a tall text ends in a partly visible line instead of a gap. Stopping here also spares
        // the layout of text that could not be seen.
        if ((maxLines > 0 && count >= maxLines) || y >= frame.height()) break;
    }
    layout.endLayout();
    if (layout.lineCount() == 0) {
        return;
    }
    painter.save();
    // Intersecting keeps a clip set by the caller, such as the rounded card shape, in force.
    painter.setClipRect(frame, Qt::IntersectClip);
    painter.setPen(color);
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    // Text counts as left over when the last line made ends before the text does: a last line
    // starting at 40 with 20 characters leaves text over if the size is 75, and none if it is 60.
    const bool leftOver = last.textStart() + last.textLength() < text.size();
    if (truncatesTail && leftOver) {
        // Draw every line but the last, then the rest elided on the last line.
        for (int i = 0; i < layout.lineCount() - 1; ++i) {
            layout.lineAt(i).draw(&painter, frame.topLeft());
        }
        // The rest runs from the start of the last line to the end of the whole text, so that the
        // elision has more than fits and places the ellipsis at the right edge. Separators become
        // spaces because it is drawn as one line.
        QString rest = text.mid(last.textStart());
        rest.replace(QChar::LineSeparator, u' ');
        // The elided line is drawn in one style, that of the last format range; for a path title
        // this is the file name's style.
        const QFont lastFont = formats.isEmpty() ? font : formats.last().format.font();
        const QString elided = QFontMetricsF(lastFont).elidedText(rest, Qt::ElideRight, frame.width());
        painter.setFont(lastFont);
        if (!formats.isEmpty()) painter.setPen(formats.last().format.foreground().color());
        const QRectF lineRect(frame.x(), frame.y() + last.y(), frame.width(), last.height());
        painter.drawText(lineRect, (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, elided);
    } else {
        layout.draw(&painter, frame.topLeft());
    }
    painter.restore();
}

void drawLabel(QPainter& painter, const Card::Label& label) {
    drawTextLayout(painter, label.text, {}, label.font, label.color, label.frame, label.alignment, label.maxLines,
                   label.wraps, label.truncatesTail);
}

// The two ranges must meet without a gap and follow the order of the joined string: with a path of
// 12 characters and a name of 8, they cover 0 to 11 and 12 to 19. The name goes last because the
// elided tail takes its style from the last range.
void drawPathTitle(QPainter& painter, const Card::PathTitle& title) {
    QList<QTextLayout::FormatRange> formats;
    QTextLayout::FormatRange path;
    path.start = 0;
    path.length = int(title.title.path.size());
    path.format.setFont(title.style.pathFont);
    path.format.setForeground(title.style.pathColor);
    QTextLayout::FormatRange name;
    name.start = path.length;
    name.length = int(title.title.filename.size());
    name.format.setFont(title.style.filenameFont);
    name.format.setForeground(title.style.filenameColor);
    formats << path << name;
    drawTextLayout(painter, title.title.path + title.title.filename, formats, title.style.filenameFont,
                   title.style.filenameColor, title.frame, Qt::AlignLeft, title.maxLines, title.maxLines != 1, true);
}

void drawRichText(QPainter& painter, const Card::RichText& rich) {
    painter.save();
    painter.setClipRect(rich.frame, Qt::IntersectClip);
    if (rich.backgroundColor) {
        painter.fillRect(rich.frame, *rich.backgroundColor);
    }
    if (rich.document) {
        // The painter moves to the inset origin after the clip is set, so the clip is in card
        // coordinates and the context's clip in document coordinates. For the 248 x 174 frame the
        // latter is 238 x 164.
        painter.translate(rich.frame.topLeft() + QPointF(10, 10));
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, rich.frame.width() - 10, rich.frame.height() - 10);
        // This palette colour reaches text that has no colour of its own in the document. It
        // follows the element's scheme, which can differ from the card's.
        context.palette.setColor(QPalette::Text, CardPalette::forScheme(rich.scheme).label);
        rich.document->documentLayout()->draw(&painter, context);
    }
    painter.restore();
}

// Visitor over the element variant. The exact overloads win over the template, which takes the
// remaining types through their paint(), so a type added to the variant needs either a
// paint(QPainter&) or an overload here.
struct ElementPainter {
    QPainter& painter;
    void operator()(const Card::Label& e) const { drawLabel(painter, e); }
    void operator()(const Card::PathTitle& e) const { drawPathTitle(painter, e); }
    void operator()(const Card::RichText& e) const { drawRichText(painter, e); }
    void operator()(const Card::Symbol& e) const {
        CardImageDrawingView(e.image, CardImageDrawingView::Mode::aspectFit, e.frame).paint(painter);
    }
    template <typename View>
    void operator()(const View& view) const {
        view.paint(painter);
    }
};

// Sets the alpha outright instead of multiplying it with the one the colour already has; the
// caller's colour is untouched, since it is passed by value.
QColor cardColor(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

ClipCardView::ClipCardView(QWidget* parent)
    : QWidget(parent), m_rendering(&CardRenderingPool::take, &CardRenderingPool::give) {
    setFixedSize(cardWidth, cardHeight);
    // Clicks, drags and right clicks all reach the cell below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The corners outside the rounded shape stay transparent, so Qt must go on painting what lies
    // beneath the widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// A card destroyed while shown still has to leave the pool's count. By the time the QWidget
// destructor runs, a virtual call no longer reaches this class's hideEvent().
ClipCardView::~ClipCardView() {
    if (m_countedShown) {
        CardRenderingPool::cardHidden();
    }
}

void ClipCardView::configure(std::shared_ptr<const ClipCardSnapshot> snapshot,
                                           bool isSelected) {
    // A null snapshot changes nothing: the card goes on showing the previous one.
    if (!snapshot) {
        return;
    }
    // This copy keeps the old snapshot alive past the assignment below, for the comparison of
    // content kinds.
    const std::shared_ptr<const ClipCardSnapshot> previous = m_snapshot;
    bool contentChanged = true;
    bool configureLayerNow = true;
    // Icons of another theme are drawn anew, as new content.
    const int iconGeneration = IconThemeFollower::shared().generation();
    if (previous) {
        // Content is compared by cache key and icon generation alone. The colour scheme is not
        // compared by itself, so a snapshot in another scheme has to carry another key to be
        // noticed.
        contentChanged = previous->fingerprint.cacheKey != snapshot->fingerprint.cacheKey ||
                         iconGeneration != m_iconGeneration;
        // A mere change of selection sets this flag but not contentChanged: the border changes and
        // the elements stay as they are.
        configureLayerNow = contentChanged || isSelected != m_isSelected;
    }
    m_iconGeneration = iconGeneration;
    // Must be stored before the content is rebuilt, because rebuildContentSubviews() and
    // addTextContent() read the member.
    m_snapshot = snapshot;
    m_isSelected = isSelected;
    if (size() != QSize(cardWidth, cardHeight)) {
        setFixedSize(cardWidth, cardHeight);
    }
    if (configureLayerNow) {
        m_appearance = snapshot->colorScheme;
        configureLayer(snapshot->colorScheme, isSelected);
    }
    if (contentChanged) {
        const bool sameKind = previous && previous->content.reuseKind() == snapshot->content.reuseKind();
        // The update in place is tried only for the same kind of content, and it returns false
        // where no reusable element exists. Images, links, colours, videos and file lists are
        // therefore rebuilt on each content change, even from one image to the next.
        if (!sameKind || !updateReusableContent(snapshot->content, snapshot->colorScheme)) {
            rebuildContentSubviews();
        }
        m_footer.configureStaticContent(snapshot->bottom);
    }
    // The relative date ages while the snapshot stays the same, so it is refreshed on every call.
    // Comparing the text before and after avoids a new rendering as long as the wording is
    // unchanged.
    const QString dateBefore = m_footer.relativeDate();
    m_footer.updateRelativeDate(snapshot->bottom ? std::optional<QDateTime>(snapshot->bottom->createdAt) : std::nullopt);
    if (configureLayerNow || contentChanged || m_footer.relativeDate() != dateBefore) {
        invalidateRendering();
        update();
    }
}

void ClipCardView::invalidateRendering() { m_rendering.invalidate(); }

void ClipCardView::releaseCachedRendering() { m_rendering.release(); }

void ClipCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag allows one count per card however the events arrive, and hideEvent() and the
    // destructor take back exactly what was counted here.
    if (!m_countedShown) {
        m_countedShown = true;
        CardRenderingPool::cardShown();
    }
}

void ClipCardView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Elements and footer survive hiding; the next paint after showing draws them into a rendering
    // again.
    releaseCachedRendering();
    if (m_countedShown) {
        m_countedShown = false;
        CardRenderingPool::cardHidden();
    }
}

void ClipCardView::configureLayer(ColorScheme scheme, bool isSelected) {
    ++m_layerConfigurationCount;
    m_layerConfigured = true;
    m_backgroundColor = CardPalette::forScheme(scheme).cardBackground;
    // A transparent border stands for an unselected card: render() tests the alpha and skips the
    // stroke.
    m_borderColor = isSelected ? CardPalette::controlAccent() : QColor(Qt::transparent);
}

// Returns false when the current content has no plain text label, which makes configure() rebuild.
// The index is set only where addTextContent() appends a Label, so std::get finds the right
// alternative.
bool ClipCardView::updatePlainTextContent(const QString& text, bool isMonospaced, ColorScheme scheme) {
    if (m_reusablePlainTextLabel < 0) {
        return false;
    }
    Label& label = std::get<Label>(m_elements[m_reusablePlainTextLabel]);
    if (label.text != text) {
        label.text = text;
    }
    // The font is set each time because the new snapshot may switch between monospaced and
    // proportional text while its kind stays the same.
    label.font = CardPalette::font(CardPalette::systemFontSize, QFont::Normal, isMonospaced);
    // A snapshot of the other scheme brings its text colour too.
    label.color = CardPalette::forScheme(scheme).label;
    return true;
}

bool ClipCardView::updateReusableContent(const CardContentSnapshot& content, ColorScheme scheme) {
    if (const auto* text = std::get_if<CardContentSnapshot::Text>(&content.value)) {
        return updatePlainTextContent(text->text, text->isMonospaced, scheme);
    }
    if (const auto* rich = std::get_if<CardContentSnapshot::RichText>(&content.value)) {
        // Rich text without a payload is shown as a plain label. Passing from one form to the
        // other finds the index it needs at -1 and so ends in a rebuild, though the kind is the
        // same.
        if (!rich->payload) {
            return updatePlainTextContent(rich->fallbackText, rich->isMonospaced, scheme);
        }
        if (m_reusableRichTextView < 0) {
            return false;
        }
        // The whole element is replaced, with a new document, but at the same position, so the
        // stored index stays valid.
        m_elements[m_reusableRichTextView] = richTextElement(*rich->payload, scheme);
        return true;
    }
    if (const auto* empty = std::get_if<CardContentSnapshot::EmptyFiles>(&content.value)) {
        if (m_reusableEmptyFilesLabel < 0) {
            return false;
        }
        Label& label = std::get<Label>(m_elements[m_reusableEmptyFilesLabel]);
        if (label.text != empty->text) {
            label.text = empty->text;
        }
        label.color = CardPalette::forScheme(scheme).label;
        return true;
    }
    return false;
}

void ClipCardView::rebuildContentSubviews() {
    CardTraceMarks::log().emitEvent("card_content_rebuild");
    ++m_rebuildCount;
    m_elements.clear();
    // The indices go together with the list they point into. One left over could lie past the end
    // or name an element of another type, where std::get would throw.
    m_reusablePlainTextLabel = m_reusableRichTextView = m_reusableEmptyFilesLabel = -1;
    if (m_snapshot) {
        addContent(m_snapshot->content, m_snapshot->colorScheme);
    }
}

// Needs m_snapshot, which rebuildContentSubviews() checks before it comes here. The label has no
// line limit and no ellipsis, so long text simply ends at the frame's edge.
void ClipCardView::addTextContent(const QString& text, bool isMonospaced) {
    const CardPalette palette = CardPalette::forScheme(m_snapshot->colorScheme);
    m_elements.append(Label{QRectF(10, 10, 228, 164), text,
                            CardPalette::font(CardPalette::systemFontSize, QFont::Normal, isMonospaced), palette.label,
                            Qt::AlignLeft, 0, true, false});
    m_reusablePlainTextLabel = int(m_elements.size() - 1);
}

void ClipCardView::addImageContent(const CardContentSnapshot::Image& image, ColorScheme scheme) {
    const QRectF area(10, 10, 228, 164);
    if (image.image.isNull()) {
        // The grey placeholder; it names a failure only when the image is not on its way.
        const CardPalette palette = CardPalette::forScheme(scheme);
        m_elements.append(RoundedFillView(cardColor(palette.grey, 0.3), 8, area));
        if (!image.isLoading) {
            m_elements.append(Label{area, image.failedText, CardPalette::font(CardPalette::smallSystemFontSize),
                                    palette.grey, Qt::AlignCenter, 1, false, true});
        }
        return;
    }
    m_elements.append(MosaicBackgroundView(area, scheme));
    // The stated image size takes precedence over the pixmap's own when choosing the mode. One of
    // 200 x 164 is centred at its size, while 300 x 100 exceeds the width of 228 and is scaled to
    // fit.
    const QSizeF s = image.imageSize.value_or(image.image.deviceIndependentSize());
    const auto mode = (s.width() > 228 || s.height() > 164) ? CardImageDrawingView::Mode::aspectFit
                                                             : CardImageDrawingView::Mode::center;
    m_elements.append(CardImageDrawingView(image.image, mode, area));
}

void ClipCardView::addLinkContent(const CardContentSnapshot::Link& link, ColorScheme scheme) {
    const CardPalette palette = CardPalette::forScheme(scheme);
    double x = 10;
    if (!link.favicon.isNull()) {
        m_elements.append(RoundedImageContainerView(QRectF(10, 9, 14, 14), 3.5, std::nullopt, link.favicon));
        x = 28;
    }
    // The right edge stays at 238 with or without an icon: the title is 228 wide from x 10, or 210
    // wide from x 28.
    m_elements.append(Label{QRectF(x, 7, 238 - x, 18), link.title, CardPalette::font(13, QFont::Medium), palette.label,
                            Qt::AlignLeft, 1, false, true});
    m_elements.append(Label{QRectF(10, 25, 228, 12), link.subtitle, CardPalette::font(10, QFont::Medium),
                            palette.secondaryLabel, Qt::AlignLeft, 1, false, true});
    const QRectF previewFrame(10, 42, 228, 132);
    if (!link.preview.isNull()) {
        const QColor border = cardColor(Qt::white, scheme == ColorScheme::light ? 0.8 : 0.1);
        m_elements.append(RoundedImageContainerView(previewFrame, 10, border, link.preview));
    } else {
        m_elements.append(RoundedFillView(Qt::white, 10, previewFrame));
        // The symbol shares the centre (124, 108) of the preview frame: 112 + 12 across and 96 +
        // 12 down. If no image comes back, the white area stays empty.
        const QImage globe = SymbolImages::image(QStringLiteral("globe"), 24, QColor::fromRgbF(0.75f, 0.75f, 0.75f));
        if (!globe.isNull()) {
            m_elements.append(Symbol{QRectF(112, 96, 24, 24), globe});
        }
    }
}

void ClipCardView::addColorContent(const CardContentSnapshot::Color& color, ColorScheme scheme) {
    const CardPalette palette = CardPalette::forScheme(scheme);
    PillTextView pill(color.displayText, CardPalette::font(12, QFont::Medium), palette.label,
                            palette.windowBackground);
    const QSizeF fitting = pill.fittingSize();
    // The pill takes the width of its text up to the content width of 228. The frame can be set
    // only after measuring, and before the append, which stores a copy.
    pill.setFrame(QRectF(10, 10, std::min(228.0, fitting.width()), fitting.height()));
    m_elements.append(pill);
    // Each of the first eight fingerprint entries picks one corner: 1 gives the full side of 124,
    // anything else 10. Entries missing from a short fingerprint also give 10. The first four
    // belong to the left shape and the next four to the right.
    auto radius = [&](int index) { return index < color.fingerprint.size() && color.fingerprint[index] == 1 ? 124.0 : 10.0; };
    m_elements.append(VariableRoundedColorView(color.color, {radius(0), radius(1), radius(2), radius(3)},
                                                     QRectF(10, 42, 124, 124)));
    // The two squares span x 10 to 134 and 114 to 238, so they overlap by 20 points and the right
    // one is painted over the left.
    m_elements.append(VariableRoundedColorView(color.color, {radius(4), radius(5), radius(6), radius(7)},
                                                     QRectF(114, 42, 124, 124)));
}

void ClipCardView::addMultipleFilesContent(const QList<MultipleFileSnapshot>& files,
                                                         ColorScheme scheme) {
    const CardPalette palette = CardPalette::forScheme(scheme);
    // At most six rows are made, 32 points apart (y 10, 42, 74 and so on); further files are not
    // drawn.
    for (qsizetype i = 0; i < std::min<qsizetype>(6, files.size()); ++i) {
        const double y = 10 + 32 * double(i);
        const MultipleFileSnapshot& file = files[i];
        m_elements.append(CardImageDrawingView(file.icon, CardImageDrawingView::Mode::aspectFit, QRectF(10, y, 24, 24)));
        m_elements.append(Label{QRectF(39, y - 1, 199, 15), file.filename, CardPalette::font(12, QFont::Medium),
                                palette.label, Qt::AlignLeft, 1, false, true});
        m_elements.append(Label{QRectF(39, y + 13, 199, 11), file.detail, CardPalette::font(9, QFont::Medium),
                                palette.secondaryLabel, Qt::AlignLeft, 1, false, true});
    }
}

void ClipCardView::addFilePathTitle(const QString& pathPrefix, const QString& filename, double y,
                                                  int lineLimit, ColorScheme scheme) {
    const CardPalette palette = CardPalette::forScheme(scheme);
    const FilePathTitleRenderer::Style style{CardPalette::font(13), CardPalette::font(13, QFont::Medium),
                                                   palette.secondaryLabel, palette.label};
    const auto title = FilePathTitleRenderer::cachedTitle(pathPrefix, filename, 228, lineLimit, style);
    // The frame allows 18 points per line, so three lines take 54. The same limit and style go to
    // the title renderer and to the element, and both must agree for the prepared title to fit
    // when painted.
    m_elements.append(PathTitle{QRectF(10, y, 228, 18.0 * lineLimit), title, style, lineLimit});
}

ClipCardView::RichText ClipCardView::richTextElement(const RichTextCardPayload& payload,
                                                                                 ColorScheme scheme) const {
    // A scheme set by the payload overrides the card's, for the document and for the default text
    // colour alike. A payload marked light keeps its light look on a dark card.
    const ColorScheme effective = payload.internalColorScheme.value_or(scheme);
    std::shared_ptr<QTextDocument> document(
        payload.attributedString.toTextDocument(effective == ColorScheme::dark).release());
    // The width is the card's 248 less the 10 point inset on both sides. The frame itself covers
    // the whole content area, so that a background colour reaches the card's edges.
    document->setTextWidth(228);
    return RichText{QRectF(0, 0, cardWidth, contentHeight), std::move(document), payload.backgroundColor, effective};
}

// Appends the elements for whichever alternative the content holds. Kinds that can be updated in
// place also record the index of their element, which has to be read straight after the append.
void ClipCardView::addContent(const CardContentSnapshot& content, ColorScheme scheme) {
    using C = CardContentSnapshot;
    if (const auto* text = std::get_if<C::Text>(&content.value)) {
        addTextContent(text->text, text->isMonospaced);
    } else if (const auto* image = std::get_if<C::Image>(&content.value)) {
        addImageContent(*image, scheme);
    } else if (const auto* link = std::get_if<C::Link>(&content.value)) {
        addLinkContent(*link, scheme);
    } else if (const auto* rich = std::get_if<C::RichText>(&content.value)) {
        if (!rich->payload) {
            addTextContent(rich->fallbackText, rich->isMonospaced);
        } else {
            m_elements.append(richTextElement(*rich->payload, scheme));
            m_reusableRichTextView = int(m_elements.size() - 1);
        }
    } else if (const auto* color = std::get_if<C::Color>(&content.value)) {
        addColorContent(*color, scheme);
    } else if (const auto* video = std::get_if<C::Video>(&content.value)) {
        addFilePathTitle(video->pathPrefix, video->filename, 8, 2, scheme);
        if (video->thumbnail.isNull()) {
            m_elements.append(CardImageDrawingView(video->icon, CardImageDrawingView::Mode::aspectFit, QRectF(88, 55, 72, 72)));
        } else {
            const QColor border = cardColor(Qt::white, scheme == ColorScheme::light ? 0.8 : 0.1);
            m_elements.append(RoundedImageContainerView(QRectF(10, 39, 228, 128), 10, border, video->thumbnail));
            // Appended after the thumbnail so that it is painted on top. Its right and bottom
            // edges, 234 and 163, lie 4 points inside the thumbnail's 238 and 167.
            m_elements.append(VideoDurationBadgeView(video->duration, QRectF(166, 139, 68, 24)));
        }
    } else if (const auto* single = std::get_if<C::SingleFile>(&content.value)) {
        addFilePathTitle(single->pathPrefix, single->filename, 10, 3, scheme);
        m_elements.append(CardImageDrawingView(single->icon, CardImageDrawingView::Mode::aspectFit, QRectF(88, 79, 72, 72)));
    } else if (const auto* files = std::get_if<C::MultipleFiles>(&content.value)) {
        addMultipleFilesContent(files->files, scheme);
    } else if (const auto* empty = std::get_if<C::EmptyFiles>(&content.value)) {
        m_elements.append(Label{QRectF(0, 0, cardWidth, 22), empty->text, CardPalette::font(CardPalette::systemFontSize),
                                CardPalette::forScheme(scheme).label, Qt::AlignLeft, 0, true, true});
        m_reusableEmptyFilesLabel = int(m_elements.size() - 1);
    }
}

namespace {

// A blurred rounded rectangle: three box blurs come close to a Gaussian.
QImage renderShadow(double opacity) {
    // The margin leaves room for the blur to fade out: 20 pixels on each side, while three passes
    // of radius 5 spread the shape by at most 15.
    const int margin = int(Card::shadowRadius * 2);
    QImage image(Card::cardWidth + 2 * margin, Card::cardHeight + 2 * margin, QImage::Format_Alpha8);
    image.fill(0);
    {
        // The inner block ends this painter before the pixels are read and written directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(margin, margin, Card::cardWidth, Card::cardHeight), Card::cornerRadius,
                            Card::cornerRadius);
        painter.fillPath(path, QColor::fromRgbF(0, 0, 0, float(opacity)));
    }
    const int r = int(Card::shadowRadius / 2);
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass blurs along the rows and then along the columns, which equals a square box
        // blur at far less cost.
        for (int axis = 0; axis < 2; ++axis) {
            const int count = axis == 0 ? h : w;
            const int length = axis == 0 ? w : h;
            line.assign(size_t(length), 0);
            for (int a = 0; a < count; ++a) {
                auto at = [&](int b) -> uchar& {
                    return axis == 0 ? image.scanLine(a)[b] : image.scanLine(b)[a];
                };
                // The source line is copied first, because the results overwrite the very pixels
                // that the window still has to read.
                for (int b = 0; b < length; ++b) line[size_t(b)] = at(b);
                int sum = 0;
                // Positions beyond the ends repeat the edge pixel, so the window can overhang
                // without reading outside the line.
                auto value = [&](int b) { return line[size_t(std::clamp(b, 0, length - 1))]; };
                for (int b = -r; b <= r; ++b) sum += value(b);
                for (int b = 0; b < length; ++b) {
                    at(b) = uchar(sum / (2 * r + 1));
                    // The sum slides instead of being added up anew: with r = 5, going from b = 10
                    // to 11 adds position 16 and drops position 5. The cost per pixel thus does
                    // not depend on the radius.
                    sum += value(b + r + 1) - value(b - r);
                }
            }
        }
    }
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.fillRect(shadow.rect(), Qt::black);
    // DestinationIn keeps the black fill in proportion to the alpha of the image drawn next, which
    // turns the blurred mask into a black shadow.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, image);
    return shadow;
}

}  // namespace

// Both images are made on the first call, whichever scheme is asked for, and the returned
// references stay valid while the program runs.
const QImage& ClipCardView::shadowImage(ColorScheme scheme) {
    static const QImage light = renderShadow(CardPalette::forScheme(ColorScheme::light).shadowOpacity);
    static const QImage dark = renderShadow(CardPalette::forScheme(ColorScheme::dark).shadowOpacity);
    return scheme == ColorScheme::light ? light : dark;
}

QPointF ClipCardView::shadowImageOffset() {
    // Below the card: y grows downward here.
    return QPointF(-shadowRadius * 2, -shadowRadius * 2 + shadowOffsetY);
}

namespace {

QRectF elementFrame(const Card::Element& element) {
    return std::visit(
        [](const auto& e) -> QRectF {
            // Decided at compile time per alternative: the plain structs hold frame as a data
            // member, which cannot be called, and so take the other branch.
            if constexpr (requires { e.frame(); }) {
                return e.frame();
            } else {
                return e.frame;
            }
        },
        element);
}

// Whether a frame (with a little room for smoothed edges) lies inside the
// rounded card, which is convex: when its four corners do.
bool insideCardShape(const QRectF& frame) {
    const QRectF outer = frame.adjusted(-2, -2, 2, 2);
    const double r = Card::cornerRadius;
    const QRectF bounds(0, 0, Card::cardWidth, Card::cardHeight);
    auto inside = [&](const QPointF& p) {
        if (!bounds.contains(p)) {
            return false;
        }
        // Clamping gives the nearest point of the inner rectangle, so that only a point in a
        // corner region is measured against the arc. For the frame (10, 10, 228, 164) the widened
        // corner is (8, 8) and the nearest point (20, 20): 144 + 144 = 288 is within 400, so it
        // lies inside.
        const double cx = std::clamp(p.x(), r, bounds.width() - r);
        const double cy = std::clamp(p.y(), r, bounds.height() - r);
        const double dx = p.x() - cx;
        const double dy = p.y() - cy;
        return dx * dx + dy * dy <= r * r;
    };
    return inside(outer.topLeft()) && inside(outer.topRight()) && inside(outer.bottomLeft()) &&
           inside(outer.bottomRight());
}

// The card's rounded background, drawn once per colour and pixel ratio. (A
// smoothed fill of the whole card is rasterised span by span, and Qt hands
// fills of that many spans to its thread pool.)
QSize cardBackgroundSize(qreal ratio) { return (QSizeF(Card::cardWidth, Card::cardHeight) * ratio).toSize(); }

const QImage& cardBackgroundImage(const QColor& color, qreal ratio) {
    static QHash<QPair<QRgb, qreal>, KeptImage> images;
    // The key holds the pixel ratio as well as the colour, so screens of different density do not
    // replace each other's image. Adding a key to a QHash can move its entries; use the returned
    // reference before the next lookup.
    return images[qMakePair(color.rgba(), ratio)].image(cardBackgroundSize(ratio), ratio, [&](QImage& image) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, Card::cardWidth, Card::cardHeight), Card::cornerRadius, Card::cornerRadius);
        painter.fillPath(shape, color);
    });
}

}  // namespace

void ClipCardView::render(QPainter& painter) const { render(painter, false); }

void ClipCardView::render(QPainter& painter, bool replacesPixels) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(0, 0, cardWidth, cardHeight);
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    if (m_layerConfigured) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // Without transform and at full opacity the image maps pixel to pixel. Under a host's
        // scaling, offset or fading the shape is filled as a path instead.
        if (painter.worldTransform().isIdentity() && painter.opacity() == 1.0) {
            // Relies on the branch it stands in: the path fill would not clear old pixels.
            // paintEvent() meets this by passing a fresh painter.
            if (replacesPixels) {
                // (Drawn over transparent pixels it would look the same, a pass later.)
                painter.setCompositionMode(QPainter::CompositionMode_Source);
            }
            painter.drawImage(QPointF(0, 0), cardBackgroundImage(m_backgroundColor, ratio));
            // Must be restored before the content, whose transparent pixels would otherwise erase
            // the background.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            painter.fillPath(shape, m_backgroundColor);
        }
    }
    painter.save();
    // Content stays inside the rounded card (a page-coloured rich text too).
    // Content well inside it needs no clip to the rounded shape, which would
    // make every fill and glyph go span by span.
    const bool clipsToShape = std::any_of(m_elements.cbegin(), m_elements.cend(),
                                          [](const Element& e) { return !insideCardShape(elementFrame(e)); });
    if (clipsToShape) {
        painter.setClipPath(shape, Qt::IntersectClip);
    }
    for (const Element& element : m_elements) {
        std::visit(ElementPainter{painter}, element);
    }
    // Ends the content clip before the footer and border are drawn.
    painter.restore();
    if (m_snapshot) {
        m_footer.paint(painter, QRectF(0, cardHeight - footerHeight, cardWidth, footerHeight), m_snapshot->colorScheme);
    }
    if (m_layerConfigured && m_borderColor.alpha() > 0) {
        painter.setPen(QPen(m_borderColor, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, so insetting by 1 keeps the stroke within the card.
        // The path's radius of 19 puts the stroke's outer edge on the card's radius of 20.
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }
    painter.restore();
}

void ClipCardView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Device pixels, rounded to whole numbers: at a ratio of 1.5 the card needs 372 x 336.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QImage& rendering = m_rendering.image(pixels, ratio, [&](QImage& image) {
        ++m_renderCount;
        // The card's background image covers every pixel (its corners are
        // transparent in it): it replaces the old rendering, with no fill first.
        const bool backgroundCovers = m_layerConfigured && image.size() == cardBackgroundSize(ratio);
        if (!backgroundCovers) {
            image.fill(Qt::transparent);
        }
        QPainter cache(&image);
        render(cache, backgroundCovers);
    });
    QPainter painter(this);
    // Drawn with the painter's default blending, so the transparent corners let through what lies
    // beneath the card.
    painter.drawImage(QPointF(0, 0), rendering);
}
