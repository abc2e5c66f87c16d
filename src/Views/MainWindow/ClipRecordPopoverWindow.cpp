/*
 * Shows a content widget in a window that does not activate, placed next to an anchor, and watches
 * the application's mouse presses to know when to close. The constructor adopts the content and
 * installs the filter; showRelativeToAnchor sizes, places and raises the window. Both ways of
 * closing set the same flag before hiding, but a press outside also runs onUserClose. The second
 * half builds the content for a clip, from a registered factory or, failing that, from a plain
 * label.
 */
#include "Views/MainWindow/ClipRecordPopoverWindow.h"

#include "Platform/Windows/DisplayServer.h"
#include "Models/ClipRecord.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

ClipRecordPopoverWindow::ClipRecordPopoverWindow(QWidget* content, QWidget* anchor)
    // Outside the window manager like the panel, so that raising it puts it
    // over the panel it belongs to.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      content_(content), anchor_(anchor) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing must leave the object alive: deleting it is the owner's task.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("ClipRecordPopover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_->setParent(this);
    layout->addWidget(content_);
    // Presses outside go to other widgets, so the filter has to sit on the application to see
    // them.
    qApp->installEventFilter(this);
}

ClipRecordPopoverWindow::~ClipRecordPopoverWindow() {
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

void ClipRecordPopoverWindow::showRelativeToAnchor() {
    adjustSize();
    // Takes the largest of the window's hint, the content's minimum hint and the size the content
    // has now, so a content with a fixed size is not squeezed.
    QSize size = sizeHint().expandedTo(content_->minimumSizeHint());
    if (content_->size().isValid() && !content_->size().isEmpty()) {
        size = size.expandedTo(content_->size());
    }
    resize(size);
    if (anchor_) {
        const QRect anchorRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
        QScreen* screen = anchor_->screen() ? anchor_->screen() : QGuiApplication::primaryScreen();
        const QRect bounds = screen ? DisplayServer::usableArea(screen) : QRect(0, 0, 10000, 10000);
        int x = anchorRect.center().x() - width() / 2;
        int y = anchorRect.y() + anchorRect.height() + 6;
        // For an anchor at y 500, 200 high, y starts at 706; a 300-high window would end at 1006,
        // so with the area ending at 900 it goes above, to 500 - 300 - 6 = 194.
        if (y + height() > bounds.y() + bounds.height()) {
            y = anchorRect.y() - height() - 6;
        }
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires; a window wider than the area starts at its left edge.
        x = std::clamp(x, bounds.x(), std::max(bounds.x(), bounds.x() + bounds.width() - width()));
        y = std::clamp(y, bounds.y(), std::max(bounds.y(), bounds.y() + bounds.height() - height()));
        move(x, y);
    }
    show();
    raise();
}

void ClipRecordPopoverWindow::closeQuietly() {
    // Set before hiding, so the filter ignores presses from here on and onUserClose does not run.
    closing_ = true;
    hide();
}

bool ClipRecordPopoverWindow::eventFilter(QObject* watched, QEvent* event) {
    // The application filter also sees objects that are not widgets; the type check must come
    // before the cast below.
    if (!closing_ && isVisible() && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Menus opened from the popover count as inside it.
        bool inside = frameGeometry().contains(global);
        // Climbs from window to parent window: a menu is a window of its own, but its parent's
        // window leads back to this one.
        for (QWidget* w = widget->window(); w && !inside; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            inside = w == this;
        }
        if (!inside) {
            closing_ = true;
            hide();
            if (onUserClose) {
                // The owner may delete this window.
                auto callback = onUserClose;
                callback();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace ClipRecordDetailPopoverContent {
namespace {
// Created on first use, so a factory can be set without depending on the order in which globals
// are initialised.
Factory& factoryStorage() {
    static Factory factory;
    return factory;
}
}  // namespace

void setFactory(Factory factory) { factoryStorage() = std::move(factory); }

QWidget* make(const ClipRecord& record) {
    if (factoryStorage()) {
        // A factory may decline a clip by returning null; the label below then stands in.
        if (QWidget* widget = factoryStorage()(record)) {
            return widget;
        }
    }
    auto* label = new QLabel();
    label->setObjectName(QStringLiteral("ClipRecordDetailPlaceholder"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMargin(16);
    // The link title is used only when there is no text at all: a text that is present but empty
    // still wins. The cut at 4000 characters bounds the label's layout work.
    label->setText(record.text.value_or(record.linkTitle.value_or(QString())).left(4000));
    label->setFixedSize(760, 560);
    return label;
}
}  // namespace ClipRecordDetailPopoverContent
