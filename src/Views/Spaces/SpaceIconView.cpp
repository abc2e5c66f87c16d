/*
 * Paints a space's symbol or emoji and runs the emoji picker that changes it. popover_ doubles as
 * the open state: it is cleared before the host hears of a close, so each opening is reported
 * closed at most once. A pick closes the picker, tells the host and then writes to the store;
 * space_ itself changes only through setSpace.
 */
#include "Views/Spaces/SpaceIconView.h"

#include "Services/Store/ClipSpaceStorageService.h"
#include "Views/Spaces/SpaceStoreAccess.h"
#include "Utils/Images/SymbolImages.h"
#include "Views/Components/EmojiPicker/EmojiFont.h"
#include "Views/Components/EmojiPicker/EmojiPickerPopover.h"
#include "Views/Spaces/SpaceTabAdaptivePrimaryForeground.h"

#include <QPainter>

SpaceIconView::SpaceIconView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SpaceIconView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(20, 20);
}

SpaceIconView::~SpaceIconView() {
    // The picker is a window of its own: it goes with its tab.
    if (EmojiPickerPopover* popover = popover_) {
        // Clearing the pointer and the callback before close() keeps the closing picker from
        // reporting to the host while this view is being destroyed.
        popover_ = nullptr;
        popover->onClose = nullptr;
        popover->close();
    }
}

void SpaceIconView::setSpace(const ClipSpace& space) {
    if (!(space == space_)) {
        space_ = space;
        // An emoji icon draws its first grapheme only, whatever the store holds.
        const QString emoji = emojiIconGrapheme(space_.icon);
        shownEmoji_ = emoji.isEmpty() ? QStringLiteral("🔵") : emoji;
        update();
    }
}

void SpaceIconView::setAdaptiveForeground(bool adaptive) {
    if (adaptive != adaptiveForeground_) {
        adaptiveForeground_ = adaptive;
        update();
    }
}

void SpaceIconView::setShowEmojiPicker(bool show) {
    if (show == isShowingEmojiPicker()) {
        return;
    }
    if (!show) {
        // The early return above guarantees an open picker here. The callback is dropped before
        // close(), so a close the host asked for is not reported back to it.
        EmojiPickerPopover* popover = popover_;
        popover_ = nullptr;
        popover->onClose = nullptr;
        popover->close();
        return;
    }
    QPointer<SpaceIconView> self(this);
    popover_ = new EmojiPickerPopover(this, [self](const QString& emoji) {
        if (!self) {
            return;
        }
        // Close first, then store.
        self->setShowEmojiPicker(false);
        // Needed because setShowEmojiPicker(false) has just removed onClose, which would otherwise
        // have told the host.
        if (self->onShowEmojiPickerChanged) self->onShowEmojiPickerChanged(false);
        self->updateIcon(emoji);
    });
    popover_->onClose = [self] {
        // An empty popover_ means the close was already handled, so nothing is reported a second
        // time.
        if (self && self->popover_) {
            self->popover_ = nullptr;
            if (self->onShowEmojiPickerChanged) self->onShowEmojiPickerChanged(false);
        }
    };
    popover_->showRelativeToAnchor();
}

void SpaceIconView::updateIcon(const QString& emoji) {
    ClipSpaceStorageService* store = SpaceStoreAccess::spaces();
    if (!store) {
        return;
    }
    // The icon type goes along with the emoji, so a space that had a symbol is drawn as an emoji
    // afterwards.
    store->updateSpace(space_.id, std::nullopt, emoji, IconType::emoji);
}

void SpaceIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (space_.iconType == IconType::symbol) {
        const QImage image = SymbolImages::image(
            space_.icon, 12, adaptiveForeground_ ? QColor(Qt::white) : palette().color(QPalette::WindowText));
        // This must come before drawImage, since it sets up the painter that the white symbol is
        // drawn with. The emoji branch below never uses it.
        if (adaptiveForeground_) {
            SpaceTabAdaptivePrimaryForeground::apply(painter);
        }
        painter.drawImage(QRectF((width() - 12) / 2.0, (height() - 12) / 2.0, 12, 12), image);
        return;
    }
    EmojiFont::draw(painter, rect(), shownEmoji_, 12, palette().color(QPalette::WindowText));
}
