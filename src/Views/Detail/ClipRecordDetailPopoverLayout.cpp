/*
 * Assembles the popover's frame and swaps its parts while it is open. Header, middle and footer
 * are stacked in a vertical layout, while the content and its border lie on top of each other in
 * the content area and are placed by hand. The border must stay above the content because it
 * paints over the content's square corners. setHeader updates the header in place; setFooter and
 * setContent replace the old widget and delete it later. Messages from the footer's action button
 * end up in setWarning.
 */
#include "Views/Detail/ClipRecordDetailPopoverLayout.h"

#include "Views/Detail/ClipRecordDetailActionButton.h"
#include "Views/Detail/ClipRecordDetailFooter.h"
#include "Views/Detail/ClipRecordDetailHeader.h"
#include "Views/Detail/ClipRecordDetailStyle.h"
#include "Views/Detail/ClipRecordDetailWarning.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kCornerRadius = 12;

// The thin outline over the content's rounded corners.
class ContentBorder : public QWidget {
public:
    explicit ContentBorder(QWidget* parent) : QWidget(parent) {
        // The border covers the whole content, so without this it would take the clicks and
        // scrolling meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = ClipRecordDetailStyle::colorScheme(this);
        // The corners outside the rounded rectangle take the popover's material.
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        // Child widgets are rectangular and would show square corners; filling the area outside
        // the curve hides them.
        painter.fillPath(outside.subtracted(inside), ClipRecordDetailStyle::material(scheme));
        painter.setPen(QPen(ClipRecordDetailStyle::withOpacity(ClipRecordDetailStyle::primary(scheme), 0.1), 0.5));
        // The inset is half the pen width of 0.5, which keeps the whole stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kCornerRadius, kCornerRadius);
    }
};

// The area behind the content: the window background, in the rounded shape.
class ContentArea : public QWidget {
public:
    explicit ContentArea(QWidget* parent) : QWidget(parent) {}

protected:
    // Covers the case where the area changes size but the popover does not, as when the warning
    // appears and takes some of the height. Every direct child gets the full area, so both content
    // and border follow.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->setGeometry(rect());
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(shape, ClipRecordDetailStyle::contentBackground(ClipRecordDetailStyle::colorScheme(this)));
    }
};
}  // namespace

// contentBorder_ is created inside contentArea_, so contentArea_ must stay declared before it in
// the class.
ClipRecordDetailPopoverLayout::ClipRecordDetailPopoverLayout(const ClipRecord& record, const QList<ClipSpace>& spaces,
                                                             QWidget* parent)
    : QWidget(parent), header_(new ClipRecordDetailHeader(record, spaces, this)),
      contentArea_(new ContentArea(this)), contentBorder_(new ContentBorder(contentArea_)),
      warning_(new ClipRecordDetailWarning(this)) {
    setObjectName(QStringLiteral("ClipRecordDetailPopoverLayout"));
    // These are the class's own constants, which hide QWidget::width() and height() here.
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    auto* middle = new QVBoxLayout();
    middle->setContentsMargins(14, 2, 14, 0);
    middle->setSpacing(8);
    // With the stretch of 1, the content area takes the height that the warning leaves free.
    middle->addWidget(contentArea_, 1);
    middle->addWidget(warning_);
    layout->addLayout(middle, 1);
    // An empty footer holds the place, so setFooter always has a widget to replace.
    footer_ = new ClipRecordDetailFooter({}, std::nullopt, this);
    layout->addWidget(footer_);
}

void ClipRecordDetailPopoverLayout::setHeader(const ClipRecord& record, const QList<ClipSpace>& spaces) {
    header_->update(record, spaces);
}

void ClipRecordDetailPopoverLayout::setFooter(const QList<QStringList>& rows,
                                              const std::optional<ClipRecordDetailAction>& action) {
    auto* replacement = new ClipRecordDetailFooter(rows, action, this);
    if (ClipRecordDetailActionButton* button = replacement->actionButton()) {
        button->setFeedback({this, [this](const QString& text) { setWarning(text); }});
        // A new press clears the message of the previous attempt.
        connect(button, &ClipRecordDetailActionButton::triggered, this, [this] { setWarning(QString()); });
    }
    delete static_cast<QVBoxLayout*>(layout())->replaceWidget(footer_, replacement);  // the old item is ours
    // replaceWidget takes the old footer out of the layout but does not delete it. Deleting it
    // later lets this method be called while a signal from that footer's button is still being
    // handled; hiding it keeps it off the screen until then.
    footer_->deleteLater();
    footer_->hide();
    footer_ = replacement;
}

void ClipRecordDetailPopoverLayout::setWarning(const QString& text) {
    warning_->setText(text);
}

QString ClipRecordDetailPopoverLayout::warning() const {
    return warning_->text();
}

// A null content just empties the area. The widget already shown must not be passed again, since
// it is scheduled for deletion first.
void ClipRecordDetailPopoverLayout::setContent(QWidget* content) {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        content_->setParent(contentArea_);
        // setParent() hides a widget, so it has to be shown again.
        content_->show();
    }
    // A newly added child lies above its siblings, so the border has to be brought back to the
    // top.
    contentBorder_->raise();
    // Swapping the content does not resize the area, so no resize event would place the new
    // widget.
    placeContent();
}

void ClipRecordDetailPopoverLayout::placeContent() {
    const QRect bounds = contentArea_->rect();
    if (content_) {
        content_->setGeometry(bounds);
    }
    contentBorder_->setGeometry(bounds);
    contentBorder_->raise();
}

void ClipRecordDetailPopoverLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

void ClipRecordDetailPopoverLayout::paintEvent(QPaintEvent*) {
    // The same material fills the corners in ContentBorder, so they blend into this background.
    QPainter(this).fillRect(rect(), ClipRecordDetailStyle::material(ClipRecordDetailStyle::colorScheme(this)));
}
