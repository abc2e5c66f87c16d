/*
 * Shows sprite sheets as cards of animated previews under size and speed controls. Showing the
 * window loads the sheets if there are none yet; the buttons and the slider then store their value
 * and rebuild all the cards, because a preview fixes its size and interval when it is constructed.
 * The stack has one page for "no sheets" and one for the catalogue, and rebuild picks between
 * them. Previews keep no frame counter: their timers only ask for a repaint, and the current time
 * chooses the frame.
 */
#include "Models/ClipSpace.h"
#include "Views/DebugWindow/CatSpriteDebugWindow.h"

#include "Utils/Images/SymbolImages.h"
#include "Base/Logging.h"
#include "Views/DebugWindow/DebugCaption.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

PELU_LOGGING_CATEGORY(lcCatSpriteDebug, "cat-sprite-debug-window")

namespace {
// One action's frames, drawn with hard pixel edges at 32 x scale, advancing
// with the clock so every preview of the same pace shows the same frame.
class AnimatedSpritePreview : public QWidget {
public:
    AnimatedSpritePreview(QList<QImage> frames, double frameDuration, double scale, double speed, QWidget* parent)
        : QWidget(parent), frames_(std::move(frames)),
          interval_(CatSpriteDebugWindow::frameInterval(frameDuration, speed)) {
        // Scale 2 gives a 64 pixel square, and 1.5 gives 48. paintEvent stretches the frame to
        // this square whatever the image's own size.
        const int side = int(std::lround(32 * scale));
        setFixedSize(side, side);
        // A single frame, or none, needs no timer. A late tick skips frames rather than slowing
        // the cycle, since the index comes from the time of painting.
        if (frames_.size() > 1) {
            timer_.setInterval(int(std::lround(interval_ * 1000)));
            connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
            timer_.start();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half pixel inset centres the 1 pixel outline on whole pixels, so it is neither
        // blurred nor cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, palette().color(QPalette::Window));
        QColor outline = palette().color(QPalette::WindowText);
        outline.setAlphaF(0.12);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(shape);
        if (frames_.isEmpty()) {
            return;
        }
        const int index =
            CatSpriteDebugWindow::frameIndex(secondsSinceReferenceDate(QDateTime::currentDateTimeUtc()), interval_, int(frames_.size()));
        // Without smoothing the enlarged frame keeps its hard pixel edges; antialiasing stays on
        // for the rounded box above.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect(), frames_.at(index));
    }

private:
    QList<QImage> frames_;
    double interval_;
    QTimer timer_;
};

// Builds one card, owned by parent. Scale and speed are built into its preview, so changing either
// takes a new card.
QWidget* actionCard(const CatSpriteSheet& sheet, const CatSpriteAction& action, double scale, double speed,
                    QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("catSpriteActionCard"));
    // The object name in the selector keeps the border off the labels inside: QLabel is a QFrame
    // too, and a rule for QFrame would frame them as well.
    card->setStyleSheet(QStringLiteral("#catSpriteActionCard{border:1px solid rgba(0,0,0,30);border-radius:8px;}"));
    card->setMinimumWidth(168);
    card->setMaximumWidth(220);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    // The frames are looked up by row number. A row without an entry gives an empty list, and the
    // preview then draws only its box.
    const QList<QImage> frames = sheet.framesByActionID.value(action.row);
    layout->addWidget(new AnimatedSpritePreview(frames, action.frameDuration, scale, speed, card), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(action.title, card);
    QFont f = title->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    title->setFont(f);
    texts->addWidget(title);
    texts->addWidget(debugCaption(QStringLiteral("第 %1 行 · %2 帧").arg(action.row + 1).arg(action.frameCount), card));
    QLabel* note = debugCaption(action.note, card);
    note->setWordWrap(true);
    // Room for two wrapped lines and 2 spare pixels; a longer note is cut off there, which keeps
    // the cards about equally tall.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(note);
    layout->addLayout(texts);
    return card;
}
}  // namespace

// Builds both pages once without loading any sheet. Later rebuilds change only the summary text,
// the scroll area's content and the page shown.
CatSpriteDebugWindow::CatSpriteDebugWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cat-sprite-debug"));
    setMinimumSize(760, 520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    auto* missing = new QWidget(stack_);
    auto* missingLayout = new QVBoxLayout(missing);
    missingLayout->setContentsMargins(24, 24, 24, 24);
    missingLayout->setSpacing(10);
    missingLayout->addStretch(1);
    auto* symbol = new QLabel(missing);
    symbol->setPixmap(QPixmap::fromImage(SymbolImages::image(QStringLiteral("photo.on.rectangle.angled"), 36)));
    symbol->setAlignment(Qt::AlignCenter);
    missingLayout->addWidget(symbol);
    auto* headline = new QLabel(QStringLiteral("未找到猫咪雪碧图资源"), missing);
    headline->setAlignment(Qt::AlignCenter);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    missingLayout->addWidget(headline);
    QLabel* hint = debugCaption(QStringLiteral("请确认 catalog 中的 PNG 已包含在应用资源中。"), missing);
    hint->setAlignment(Qt::AlignCenter);
    missingLayout->addWidget(hint);
    missingLayout->addStretch(1);
    // This page has to be added first: showsMissingResources and rebuild rely on index 0 for it
    // and 1 for the catalogue. Being first, it is also the current page until sheets are loaded.
    stack_->addWidget(missing);

    catalogue_ = new QWidget(stack_);
    auto* column = new QVBoxLayout(catalogue_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("猫咪雪碧图 Catalog"), catalogue_);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    summary_ = debugCaption(QString(), catalogue_);
    column->addWidget(summary_);
    auto* controls = new QHBoxLayout();
    controls->setSpacing(16);
    controls->addWidget(new QLabel(QStringLiteral("预览大小"), catalogue_));
    scales_ = new QButtonGroup(this);
    auto* segments = new QHBoxLayout();
    segments->setSpacing(0);
    for (int scale = 1; scale <= 5; ++scale) {
        auto* segment = new QPushButton(QStringLiteral("%1x").arg(scale), catalogue_);
        segment->setCheckable(true);
        segment->setChecked(scale == 1);
        segment->setFixedWidth(44);
        // The button's id is the scale itself, which lets idClicked pass it straight on and
        // setPreviewScale find the button again.
        scales_->addButton(segment, scale);
        segments->addWidget(segment);
    }
    connect(scales_, &QButtonGroup::idClicked, this, [this](int scale) { setPreviewScale(scale); });
    controls->addLayout(segments);
    auto* speedRow = new QHBoxLayout();
    speedRow->setSpacing(8);
    speedLabel_ = debugCaption(QString(), catalogue_);
    speedRow->addWidget(speedLabel_);
    speed_ = new QSlider(Qt::Horizontal, catalogue_);
    speed_->setRange(0, 6);  // 0.5 to 2.0 in steps of 0.25
    speed_->setFixedWidth(160);
    // Step 0 is 0.5, step 3 is 1.25 and step 6 is 2.0; setSpeedMultiplier holds the inverse, so
    // the two formulas and the range must change together.
    connect(speed_, &QSlider::valueChanged, this, [this](int step) { setSpeedMultiplier(0.5 + step * 0.25); });
    speedRow->addWidget(speed_);
    controls->addLayout(speedRow);
    controls->addStretch(1);
    column->addLayout(controls);
    scroll_ = new QScrollArea(catalogue_);
    scroll_->setWidgetResizable(true);
    column->addWidget(scroll_, 1);
    stack_->addWidget(catalogue_);
    // The slider starts at step 0, which already matches the initial 0.5, so only the label needs
    // filling in.
    speedLabel_->setText(QStringLiteral("播放速度 ") + speedText(speedMultiplier_));
}

void CatSpriteDebugWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadSpriteSheetIfNeeded();
}

// Loaded sheets are kept for the window's lifetime. An empty result is not remembered, so the next
// show tries again.
void CatSpriteDebugWindow::loadSpriteSheetIfNeeded() {
    if (!spriteSheets_.isEmpty()) {
        return;
    }
    spriteSheets_ = CatSpriteSheet::loadAll(lcCatSpriteDebug());
    rebuild();
}

bool CatSpriteDebugWindow::showsMissingResources() const {
    return stack_->currentIndex() == 0;
}

// Checking a button in code does not emit idClicked, so this does not call itself again. A scale
// with no button of its own, such as 7, leaves the selection as it was but still sizes the
// previews.
void CatSpriteDebugWindow::setPreviewScale(double scale) {
    previewScale_ = scale;
    if (QAbstractButton* button = scales_->button(int(scale))) {
        button->setChecked(true);
    }
    rebuild();
}

void CatSpriteDebugWindow::setSpeedMultiplier(double speed) {
    speedMultiplier_ = speed;
    // Without the block, setValue would emit valueChanged and re-enter this method with the speed
    // rounded to a slider step. A speed of 0.6 would then be overwritten by 0.5; as it is, 0.6 is
    // kept and only the slider rests at step 0.
    const QSignalBlocker block(speed_);
    speed_->setValue(int(std::lround((speed - 0.5) / 0.25)));
    speedLabel_->setText(QStringLiteral("播放速度 ") + speedText(speed));
    rebuild();
}

QString CatSpriteDebugWindow::speedText(double speed) {
    // Two significant digits with a decimal point whatever the process's
    // locale: printf would follow LC_NUMERIC ("0,5x" under German).
    char buffer[32];
    // One byte is held back for the "x" written after the digits. Two significant digits turn 1.25
    // into "1.2" and 1.75 into "1.8", while 0.75 stays whole.
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer - 1, speed, std::chars_format::general, 2);
    if (end.ec != std::errc()) {
        return QStringLiteral("?x");
    }
    *end.ptr = 'x';
    return QString::fromLatin1(buffer, end.ptr + 1 - buffer);
}

// A frame time of 0.1 at speed 0.5 gives 0.2 seconds; 0.06 at speed 2 would give 0.03 and is
// raised to 0.04. A zero or negative speed is replaced by the smallest positive double, which
// avoids dividing by zero and in effect stops the animation.
double CatSpriteDebugWindow::frameInterval(double frameDuration, double speedMultiplier) {
    const double speed = speedMultiplier > 0 ? speedMultiplier : std::numeric_limits<double>::min();
    return std::max(frameDuration / speed, 0.04);
}

int CatSpriteDebugWindow::frameIndex(double secondsSinceReference, double interval, int frameCount) {
    // Written as !(interval > 0) so that a NaN interval is turned away too.
    if (frameCount <= 0 || !(interval > 0) || !std::isfinite(secondsSinceReference)) {
        return 0;
    }
    // With an interval of 0.5 and 4 frames, 5.3 seconds is tick 10 and frame 2. The remainder is
    // taken in double because the tick count may not fit an int. Times before the reference give a
    // negative remainder, so -1.3 seconds is tick -2, and adding 4 gives frame 2.
    const double ticks = std::trunc(secondsSinceReference / interval);
    const double index = std::fmod(ticks, double(frameCount));
    return std::clamp(int(index < 0 ? index + frameCount : index), 0, frameCount - 1);
}

QString CatSpriteDebugWindow::sheetCaption(const CatSpriteSheet& sheet) {
    return QStringLiteral("PNG %1x%2 · 单帧 %3x%3 · %4 个动作 · 底部 %5 行为空白")
        .arg(sheet.pixelWidth)
        .arg(sheet.pixelHeight)
        .arg(sheet.frameSize)
        .arg(sheet.actions.size())
        .arg(sheet.emptyRowCount);
}

// Replaces all the cards with new ones for the current scale and speed; with no sheets it only
// switches to the first page.
void CatSpriteDebugWindow::rebuild() {
    if (spriteSheets_.isEmpty()) {
        stack_->setCurrentIndex(0);
        return;
    }
    stack_->setCurrentIndex(1);
    qsizetype actions = 0;
    for (const CatSpriteSheet& sheet : spriteSheets_) {
        actions += sheet.actions.size();
    }
    summary_->setText(QStringLiteral("%1 张雪碧图 · %2 个动作").arg(spriteSheets_.size()).arg(actions));
    // Created without a parent because setWidget takes ownership at the end.
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(18);
    // Cards are at most 220 wide with gaps of 12. The extra 12 makes up for the last card having
    // no gap after it: a 700 pixel viewport gives 712 / 232 = 3 per row. The width is read only
    // here, so resizing the window does not reflow the cards until the next rebuild.
    const int perRow = std::max(1, (scroll_->viewport()->width() + 12) / (220 + 12));
    for (const CatSpriteSheet& sheet : spriteSheets_) {
        auto* block = new QVBoxLayout();
        block->setSpacing(10);
        auto* header = new QVBoxLayout();
        header->setSpacing(3);
        auto* name = new QLabel(sheet.title, content);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        header->addWidget(name);
        header->addWidget(debugCaption(sheetCaption(sheet), content));
        block->addLayout(header);
        auto* grid = new QGridLayout();
        grid->setSpacing(12);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (int i = 0; i < sheet.actions.size(); ++i) {
            grid->addWidget(actionCard(sheet, sheet.actions.at(i), previewScale_, speedMultiplier_, content), i / perRow,
                            i % perRow, Qt::AlignTop);
        }
        block->addLayout(grid);
        column->addLayout(block);
    }
    column->addStretch(1);
    scroll_->setWidget(content);  // the old content goes with it
}
