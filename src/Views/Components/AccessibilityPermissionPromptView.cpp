/*
 * Builds the prompt's card as one fixed-width column: window buttons, then icon and texts, then
 * the two answer buttons. The constructor creates the widgets once and leaves their wording to
 * retranslate(), which it calls last and which runs again when the language changes. Answers go
 * out through the two callbacks given to the constructor; the close button calls neither and
 * closes the surrounding window instead. A drag region lies behind the icon and texts, and the
 * event filter keeps it as large as that block.
 */
#include "Views/Components/AccessibilityPermissionPromptView.h"

#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Components/WindowDragRegion.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// Sizes are in pixels, not points, so the text keeps its proportion to the card's fixed width and
// margins whatever the font DPI.
QFont promptFont(int size, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(size);
    f.setWeight(weight);
    return f;
}

QPixmap applicationIcon(int size) {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        // A QIcon may hand back a pixmap smaller than asked when it holds no larger one; the label
        // showing it scales its contents to make up for that.
        return icon.pixmap(size, size);
    }
    return QPixmap::fromImage(SymbolImages::image(QStringLiteral("document.on.clipboard"), size));
}

// The card's window buttons at the top-left inset: close works, minimise and
// zoom are shown but disabled.
QPushButton* windowButton(QWidget* parent, const QColor& colour, bool enabled) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(12, 12);
    button->setEnabled(enabled);
    // Without focus the round buttons stay out of the Tab order and do not draw Return away from
    // the answer buttons.
    button->setFocusPolicy(Qt::NoFocus);
    // A radius of 6 on a 12 by 12 button gives a full circle. The disabled rule overrides the
    // passed colour, so a button made with `enabled` false shows as black at alpha 40 of 255;
    // HexArgb keeps that alpha in the colour's name.
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:6px;background:%1;}"
                                         "QPushButton:disabled{background:%2;}")
                              .arg(colour.name(), QColor(0, 0, 0, 40).name(QColor::HexArgb)));
    return button;
}
}  // namespace

AccessibilityPermissionPromptView::AccessibilityPermissionPromptView(std::function<void()> onDirectPaste,
                                                                     std::function<void()> onCopyToClipboard,
                                                                     QWidget* parent)
    : QWidget(parent), onDirectPaste_(std::move(onDirectPaste)), onCopyToClipboard_(std::move(onCopyToClipboard)) {
    setFixedWidth(330);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* controls = new QHBoxLayout();
    controls->setContentsMargins(16, 16, 16, 0);
    controls->setSpacing(8);
    closeButton_ = windowButton(this, QColor(0xff, 0x5f, 0x57), true);
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        // Closes the top-level window rather than the card, which would otherwise leave its window
        // up without content.
        if (QWidget* top = window()) {
            top->close();
        }
    });
    controls->addWidget(closeButton_);
    controls->addWidget(windowButton(this, QColor(0xfe, 0xbc, 0x2e), false));
    controls->addWidget(windowButton(this, QColor(0x28, 0xc8, 0x40), false));
    controls->addStretch(1);
    outer->addLayout(controls);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(28, 24, 28, 20);
    column->setSpacing(18);
    auto* icon = new QLabel(content);
    icon->setPixmap(applicationIcon(82));
    icon->setFixedSize(82, 82);
    icon->setScaledContents(true);
    auto* shadow = new QGraphicsDropShadowEffect(icon);
    // 0.16 * 255 is 40.8, which the cast cuts to an alpha of 40.
    shadow->setColor(QColor(0, 0, 0, int(0.16 * 255)));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 5);
    icon->setGraphicsEffect(shadow);
    auto* iconRow = new QVBoxLayout();
    iconRow->setContentsMargins(0, 6, 0, 14);
    iconRow->addWidget(icon, 0, Qt::AlignLeft);
    column->addLayout(iconRow);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(16);
    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(promptFont(24, QFont::Bold));
    title_->setWordWrap(true);
    texts->addWidget(title_);
    paragraphs_ = new QWidget(content);
    auto* paragraphLayout = new QVBoxLayout(paragraphs_);
    paragraphLayout->setContentsMargins(0, 0, 0, 0);
    paragraphLayout->setSpacing(16);
    texts->addWidget(paragraphs_);
    column->addLayout(texts);
    outer->addWidget(content);

    // The text area drags the window; it lies over the block, under nothing clickable.
    dragRegion_ = new WindowDragRegion(content);
    // Lowered beneath its siblings so that it covers none of them. The title, icon and paragraphs
    // then let mouse events through, so a press on them reaches the region. The attribute also
    // covers child widgets, so the labels retranslate() adds later need no setting of their own.
    dragRegion_->lower();
    // The region is in no layout, so nothing but eventFilter() resizes it with the block.
    content->installEventFilter(this);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    paragraphs_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(20, 12, 20, 20);
    buttons->setSpacing(8);
    copyButton_ = new QPushButton(this);
    directPasteButton_ = new QPushButton(this);
    for (QPushButton* button : {copyButton_, directPasteButton_}) {
        button->setFont(promptFont(13, QFont::DemiBold));
        button->setMinimumHeight(36);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    // In a dialog, Return presses the default button. Copy gives up auto-default because a focused
    // auto-default button becomes the default, and Return would then copy.
    directPasteButton_->setDefault(true);
    directPasteButton_->setAutoDefault(true);
    copyButton_->setAutoDefault(false);
    connect(copyButton_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a callback left empty makes the click do
        // nothing.
        if (onCopyToClipboard_) {
            onCopyToClipboard_();
        }
    });
    connect(directPasteButton_, &QPushButton::clicked, this, [this] {
        if (onDirectPaste_) {
            onDirectPaste_();
        }
    });
    outer->addLayout(buttons);
    connect(&L10n::shared(), &L10n::languageChanged, this, &AccessibilityPermissionPromptView::retranslate);
    // Must come after the labels and buttons exist, because it writes to them without null checks.
    retranslate();
}

// Also gives the drag region its first real size, when the layout first resizes the block. The
// event is passed on rather than consumed, so the block still handles its own resize.
bool AccessibilityPermissionPromptView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && dragRegion_ && watched == dragRegion_->parentWidget()) {
        dragRegion_->setGeometry(dragRegion_->parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

// Splits at exactly two line feeds and leaves the rest to trimming. "A\n\n\nB" splits into "A" and
// "\nB" and yields A and B; four line feeds in a row leave an empty part, which is dropped.
QStringList AccessibilityPermissionPromptView::bodyParagraphs(const QString& message) {
    QStringList result;
    for (const QString& part : message.split(QStringLiteral("\n\n"))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) {
            result.append(trimmed);
        }
    }
    return result;
}

QString AccessibilityPermissionPromptView::titleText() {
    return L10n::shared().text(QStringLiteral("accessibility.permission.title"), QStringLiteral("Pelu"));
}

void AccessibilityPermissionPromptView::retranslate() {
    title_->setText(titleText());
    QLayout* layout = paragraphs_->layout();
    // takeAt() returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; otherwise the old labels would stay as children of
    // paragraphs_ beside the new ones.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString message =
        L10n::shared().text(QStringLiteral("accessibility.permission.message"), QStringLiteral("Pelu"));
    for (const QString& paragraph : bodyParagraphs(message)) {
        auto* label = new QLabel(paragraph, paragraphs_);
        label->setFont(promptFont(14));
        label->setWordWrap(true);
        // Starts from the label's own palette and only lowers the text's alpha to 70 %, so the
        // softer colour still follows the colour scheme in force when the label is made.
        QPalette palette = label->palette();
        QColor secondary = palette.color(QPalette::WindowText);
        secondary.setAlphaF(0.7);
        palette.setColor(QPalette::WindowText, secondary);
        label->setPalette(palette);
        layout->addWidget(label);
    }
    copyButton_->setText(L10n::shared().text(QStringLiteral("menu.copy")));
    directPasteButton_->setText(L10n::shared().text(QStringLiteral("accessibility.permission.direct_paste")));
}
