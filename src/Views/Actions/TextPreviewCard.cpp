/*
 * Shows one result or error as wrapped, scrolling plain text with a title above and an optional
 * note below. The constructor fixes fonts and layout; setContent() then replaces texts and colors
 * together, so one call describes the whole state of the card. The label holds no more than the
 * excerpt it shows, and the accessors read back from the labels what is displayed, not what was
 * passed in.
 */
#include "Views/Actions/TextPreviewCard.h"

#include "Utils/Localization/L10n.h"
#include "Utils/Text/TextExcerpt.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The scroll area's frame: a faint fill and a thin light outline on a rounded shape.
class RoundedScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // A scroll area receives its viewport's paint events here, so the painter must open on the
    // viewport, not on this widget. The text label is a child of the viewport and is drawn over
    // this frame.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::PlaceholderText);
        fill.setAlphaF(0.12f);
        QPainterPath path;
        path.addRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, fill);
        painter.setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 1));
        painter.drawPath(path);
    }
};

QColor withPreviewOpacity(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

TextPreviewCard::TextPreviewCard(QWidget *parent)
    : QWidget(parent), titleLabel(new QLabel(this)), scrollArea(new RoundedScrollArea(this)),
      textLabel(new QLabel), cutLabel(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    QFont titleFont = font();
    titleFont.setPixelSize(11);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);
    layout->addWidget(titleLabel);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    mono.setWeight(QFont::Medium);
    textLabel->setFont(mono);
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Results may contain markup; as plain text, a "<b>" appears literally instead of being
    // interpreted.
    textLabel->setTextFormat(Qt::PlainText);
    // The margin belongs to the label, so it scrolls with the text rather than staying fixed at
    // the frame.
    textLabel->setContentsMargins(12, 12, 12, 12);
    textLabel->setAutoFillBackground(false);

    scrollArea->setFrameShape(QFrame::NoFrame);
    // Keeps the label as wide as the viewport, so long lines wrap; the horizontal scroll bar is
    // off and could not reveal them.
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the label, which was created without a parent.
    scrollArea->setWidget(textLabel);
    scrollArea->widget()->setAutoFillBackground(false);
    scrollArea->viewport()->setAutoFillBackground(false);
    layout->addWidget(scrollArea, 1);

    QFont noteFont = font();
    noteFont.setPixelSize(11);
    cutLabel->setFont(noteFont);
    cutLabel->setWordWrap(true);
    // Hidden from the start, so isCut() is false before any content is set.
    cutLabel->hide();
    layout->addWidget(cutLabel);
}

// Colors are derived from the card's palette on each call, so a palette change shows with the next
// content.
void TextPreviewCard::setContent(const QString &title, const QString &text, const std::optional<QString> &errorText)
{
    const QColor primary = palette().color(QPalette::WindowText);
    titleLabel->setText(title.toUpper());
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, withPreviewOpacity(primary, 0.78));
    titleLabel->setPalette(titlePalette);

    // An error wins over the text by being present, even if its message is empty.
    showingError = errorText.has_value();
    const QString &shown = showingError ? *errorText : text;
    // Errors are shortened by the same rule as results. If 20000 of 25000 characters are to be
    // shown, the label gets those 20000 and the note appears; if the length equals the size, the
    // string is passed whole and the note stays hidden.
    const qsizetype length = TextExcerpt::shownLength(shown, maxShownLength);
    textLabel->setText(length < shown.size() ? shown.left(length) : shown);
    cutLabel->setText(L10n::shared().text(QStringLiteral("actions.result_cut")));
    cutLabel->setVisible(length < shown.size());
    QPalette notePalette = cutLabel->palette();
    notePalette.setColor(QPalette::WindowText, withPreviewOpacity(primary, 0.6));
    cutLabel->setPalette(notePalette);
    QPalette textPalette = textLabel->palette();
    textPalette.setColor(QPalette::WindowText, showingError ? QColor(255, 59, 48, int(0.86 * 255))
                                                            : withPreviewOpacity(primary, 0.92));
    textLabel->setPalette(textPalette);
}

QString TextPreviewCard::title() const
{
    return titleLabel->text();
}

// Asks for the explicit hidden state, since isVisible() would also be false while the card's
// window is not shown.
bool TextPreviewCard::isCut() const
{
    return !cutLabel->isHidden();
}

// For a cut result this is the shortened text, so it must not serve as the full output.
QString TextPreviewCard::displayedText() const
{
    return textLabel->text();
}
