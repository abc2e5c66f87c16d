/*
 * Draws a capsule button titled with the clip's current space and opens a menu that files the clip
 * elsewhere. The record and the space list are copies: update() replaces them, and relayout() then
 * derives the icon, the fixed size and the repaint from them. The menu is built from the same
 * copies at each opening, and its actions call the static filing functions with ids alone. Those
 * functions hand the work to the space store and return futures; nothing here changes the button
 * after a move, so a new record has to come in through update().
 */
#include "Views/Detail/ClipRecordDetailSpaceMenu.h"

#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Shell/Services.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Detail/ClipRecordDetailSpaceIcon.h"
#include "Views/Detail/ClipRecordDetailStyle.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>

namespace {
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr int kMenuSpacing = 6;
constexpr int kChevron = 9;
constexpr int kMaxTitleWidth = 220;

// Null while there is no Services object; the filing functions then return a finished future.
std::shared_ptr<ClipSpaceStorageService> spaceStore() {
    Services* services = Services::shared();
    return services ? services->clipSpaceStorageService : nullptr;
}
}  // namespace

// The icon gets the history only as a starting value; relayout() gives it the real space once the
// record and the list are in place.
ClipRecordDetailSpaceMenu::ClipRecordDetailSpaceMenu(const ClipRecord& record, const QList<ClipSpace>& spaces,
                                                     QWidget* parent)
    : QWidget(parent), record_(record), spaces_(spaces), icon_(new ClipRecordDetailSpaceIcon(historyClipSpace(), this)) {
    setObjectName(QStringLiteral("ClipRecordDetailSpaceMenu"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    relayout();
}

// This overload hides QWidget::update(), which is why repaints in this class are asked for as
// QWidget::update().
void ClipRecordDetailSpaceMenu::update(const ClipRecord& record, const QList<ClipSpace>& spaces) {
    record_ = record;
    spaces_ = spaces;
    relayout();
}

// A record whose space id is not in the list also reads as the history, so a list without that
// space still gives a title and an icon.
ClipSpace ClipRecordDetailSpaceMenu::currentSpace() const {
    if (record_.space) {
        for (const ClipSpace& space : spaces_) {
            if (space.id == *record_.space) {
                return space;
            }
        }
    }
    return historyClipSpace();
}

QString ClipRecordDetailSpaceMenu::currentSpaceTitle() const {
    const QString name = currentSpace().name.trimmed();
    return name.isEmpty() ? L10n::shared().text(QStringLiteral("general.untitled")) : name;
}

// A selected space "Work" with the emoji "★" gives "✓ ★ Work". A symbol icon adds nothing, since
// its icon string is a symbol name and not text to show.
QString ClipRecordDetailSpaceMenu::menuTitle(const ClipSpace& space, bool isSelected) {
    QString title = isSelected ? QStringLiteral("✓ ") : QString();
    if (space.iconType == IconType::emoji && !space.icon.isEmpty()) {
        title += space.icon + QLatin1Char(' ');
    }
    return title + space.name;
}

// Sums the same pieces paintEvent() lays out, so change both together. A title 100 wide counts as
// 102 and gives 8 + 16 + 6 + 102 + 6 + 9 + 8 = 155; a very long one stops at 220 and is elided
// when drawn.
QSize ClipRecordDetailSpaceMenu::sizeHint() const {
    const QFontMetrics metrics(ClipRecordDetailStyle::systemFont(12, QFont::DemiBold));
    // A pixel or two of slack: advances are rounded, elision is not.
    const int title = std::min(kMaxTitleWidth, metrics.horizontalAdvance(currentSpaceTitle()) + 2);
    return QSize(kPaddingX + 16 + kMenuSpacing + title + kMenuSpacing + kChevron + kPaddingX,
                 std::max(16, metrics.height()) + 2 * kPaddingY);
}

void ClipRecordDetailSpaceMenu::relayout() {
    icon_->setSpace(currentSpace());
    // The size comes before the move, because the icon is centred on the new height().
    setFixedSize(sizeHint());
    icon_->move(kPaddingX, (height() - 16) / 2);
    QWidget::update();
}

void ClipRecordDetailSpaceMenu::paintEvent(QPaintEvent*) {
    using namespace ClipRecordDetailStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = ClipRecordDetailStyle::colorScheme(this);
    if (hovered_) {
        QPainterPath capsule;
        // A radius of half the height turns both ends into half circles.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, withOpacity(secondary(scheme), 0.12));
    }
    const QFont font = systemFont(12, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(primary(scheme));
    const int titleX = kPaddingX + 16 + kMenuSpacing;
    // The reverse of sizeHint(): at a width of 155 this is 155 - 30 - 6 - 9 - 8 = 102, so a title
    // below the maximum is drawn whole.
    const int titleWidth = width() - titleX - kMenuSpacing - kChevron - kPaddingX;
    painter.drawText(QRect(titleX, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font).elidedText(currentSpaceTitle(), Qt::ElideRight, titleWidth));
    painter.drawImage(QRectF(width() - kPaddingX - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron),
                      SymbolImages::image(QStringLiteral("chevron.down"), kChevron, tertiary(scheme)));
}

void ClipRecordDetailSpaceMenu::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    QWidget::update();
    QWidget::enterEvent(event);
}

void ClipRecordDetailSpaceMenu::leaveEvent(QEvent* event) {
    hovered_ = false;
    QWidget::update();
    QWidget::leaveEvent(event);
}

// Acts on release and only inside the button, so dragging off it before letting go cancels the
// click.
void ClipRecordDetailSpaceMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        showMenu();
    }
}

// The actions capture ids by value, not the button's record. If update() brings in another clip
// while the menu is open, a choice still files the clip the menu was built for.
QMenu* ClipRecordDetailSpaceMenu::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ClipRecordDetailSpaceMenuPopup"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid recordID = record_.id;
    const bool inHistory = !record_.space.has_value();
    menu->addAction(menuTitle(historyClipSpace(), inHistory), menu, [recordID] { moveToHistory(recordID); });
    if (!spaces_.isEmpty()) {
        menu->addSeparator();
    }
    for (const ClipSpace& space : spaces_) {
        const QUuid spaceID = space.id;
        // A space's name is shown as written: "&" marks no shortcut key here.
        QString title = menuTitle(space, record_.space == spaceID);
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        menu->addAction(title, menu, [recordID, spaceID] { move(recordID, spaceID); });
    }
    menu->addSeparator();
    QAction* create = menu->addAction(L10n::shared().text(QStringLiteral("menu.new_space")), menu,
                                      [recordID] { createSpaceAndMove(recordID); });
    create->setIcon(QIcon(QPixmap::fromImage(SymbolImages::image(QStringLiteral("plus"), 14,
                                                                 menu->palette().color(QPalette::WindowText)))));
    return menu;
}

// With the button at x 300, 100 wide, and a menu of 180 in bounds of 420 from 0, x is 300 + 100 -
// 180 = 220, within 8 and 232. A button at x 10 would give -70 and is held at 8. The right limit
// is applied last, so it wins when the bounds are too narrow for both margins.
QPoint ClipRecordDetailSpaceMenu::menuPosition(const QRect& buttonRect, int menuWidth, const QRect& contentBounds) {
    int x = std::max(buttonRect.x() + buttonRect.width() - menuWidth, contentBounds.x() + 8);
    x = std::min(x, contentBounds.x() + contentBounds.width() - menuWidth - 8);
    return QPoint(x, buttonRect.y() + buttonRect.height() + 3);
}

QMenu* ClipRecordDetailSpaceMenu::openMenu() const { return menu_; }

void ClipRecordDetailSpaceMenu::showMenu() {
    QWidget* content = window();
    if (!content || !isVisible()) {
        return;
    }
    // popup() returns at once, so the menu must outlive this call; it lives on the heap and menu_
    // follows it.
    QMenu* menu = buildMenu();
    menu_ = menu;
    // The position is worked out in the window's coordinates, then mapped to global ones, which
    // popup() expects.
    const QRect button(mapTo(content, QPoint(0, 0)), size());
    const QPoint local = menuPosition(button, menu->sizeHint().width(), content->rect());
    menu->popup(content->mapToGlobal(local));
}

QFuture<void> ClipRecordDetailSpaceMenu::move(const QUuid& recordID, const QUuid& spaceID,
                                             std::shared_ptr<ClipSpaceStorageService> store) {
    if (!store) {
        store = spaceStore();
    }
    return store ? store->moveRecordToSpace(recordID, spaceID) : QtFuture::makeReadyFuture();
}

QFuture<void> ClipRecordDetailSpaceMenu::moveToHistory(const QUuid& recordID,
                                                      std::shared_ptr<ClipSpaceStorageService> store) {
    if (!store) {
        store = spaceStore();
    }
    return store ? store->removeRecordFromSpace(recordID) : QtFuture::makeReadyFuture();
}

// Chains two store calls: create a space with an empty name and icon, then move the clip into the
// id that comes back. The returned future finishes after the second call, not the first.
QFuture<void> ClipRecordDetailSpaceMenu::createSpaceAndMove(const QUuid& recordID,
                                                           std::shared_ptr<ClipSpaceStorageService> store) {
    if (!store) {
        store = spaceStore();
    }
    if (!store) {
        return QtFuture::makeReadyFuture();
    }
    // The waiting step holds the store weakly, so it does not keep it alive. The promise is shared
    // because a QPromise cannot be copied and both steps need it.
    std::weak_ptr<ClipSpaceStorageService> weak = store;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> result = done->future();
    // Back on the main thread between the two store calls, as every task here.
    store->createSpace(QString(), QString(), IconType::emoji)
        .then(qApp, [weak, recordID, done](const std::optional<QUuid>& spaceID) {
            // With the store gone or no id returned there is nothing to move to. The future still
            // finishes, so a caller cannot tell this from a completed move.
            auto current = weak.lock();
            if (!current || !spaceID) {
                done->finish();
                return;
            }
            current->moveRecordToSpace(recordID, *spaceID).then(qApp, [done] { done->finish(); });
        });
    return result;
}
