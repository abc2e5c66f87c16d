/*
 * Recycles the images that cards are rendered into and places new ones in slots cut from huge
 * pages. take() looks for a kept image of the right size before allocating, and give() brings one
 * back while cards are shown. When the last shown card is hidden the kept images are dropped. A
 * slot is freed by the cleanup function of its QImage, and an emptied block is released then.
 */
#include "Views/Cards/CardRenderingPool.h"

#include "Utils/Images/HugePageImage.h"

#include <QList>

#include <memory>
#include <vector>

namespace {

// Huge pages cut into slots of one card rendering each (nine cards at a pixel
// ratio of 1). A block goes back to the system when its last slot is freed.
struct Block {
    HugePageImage::Block memory;
    std::size_t slotSize = 0;
    // One flag per slot; usedCount must equal the number of flags set, as it decides both when a
    // block is full and when it is released.
    std::vector<bool> used;
    int usedCount = 0;
};

struct Slot {
    Block* block;
    std::size_t index;
};

struct Pool {
    QList<QImage> images;
    int shownCards = 0;
    std::vector<std::unique_ptr<Block>> blocks;

    void freeSlot(Slot slot) {
        Block* block = slot.block;
        block->used[slot.index] = false;
        if (--block->usedCount == 0) {
            HugePageImage::release(block->memory);
            // Destroys the Block itself, so neither the pointer nor the slot may be used after
            // this.
            std::erase_if(blocks, [block](const std::unique_ptr<Block>& b) { return b.get() == block; });
        }
    }

    // Pixels for one rendering in a slot, or null when a rendering would not
    // fit a block or no block can be had.
    uchar* allocateSlot(std::size_t bytes, Slot& slot) {
        // Rounds up to a multiple of 64, so 100 bytes take a slot of 128. The size must not be
        // zero, or the division below would be by zero; take() keeps empty sizes away.
        const std::size_t slotSize = (bytes + 63) / 64 * 64;
        const std::size_t perBlock = HugePageImage::hugePageSize / slotSize;
        if (perBlock == 0) {
            return nullptr;
        }
        Block* chosen = nullptr;
        for (const std::unique_ptr<Block>& block : blocks) {
            // Blocks are not shared between slot sizes, because a slot's address is its index
            // times the one size.
            if (block->slotSize == slotSize && block->usedCount < int(block->used.size())) {
                chosen = block.get();
                break;
            }
        }
        if (!chosen) {
            auto block = std::make_unique<Block>();
            block->memory = HugePageImage::allocate(HugePageImage::hugePageSize);
            if (!block->memory.data) {
                return nullptr;
            }
            block->slotSize = slotSize;
            block->used.assign(perBlock, false);
            chosen = block.get();
            blocks.push_back(std::move(block));
        }
        std::size_t index = 0;
        // Needs no bound: the chosen block either has a free slot by its count or is new with at
        // least one.
        while (chosen->used[index]) {
            ++index;
        }
        chosen->used[index] = true;
        ++chosen->usedCount;
        slot = {chosen, index};
        return static_cast<uchar*>(chosen->memory.data) + index * slotSize;
    }
};

// Cards live on the GUI thread only. Never destroyed: an image may outlive
// the statics.
Pool& pool() {
    static Pool* shared = new Pool;
    return *shared;
}

QImage allocateRendering(const QSize& pixels) {
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    Slot slot{};
    uchar* data = pool().allocateSlot(std::size_t(bytesPerLine) * std::size_t(pixels.height()), slot);
    if (!data) {
        // Falls back to ordinary image memory, which QImage frees itself without touching the
        // pool.
        return QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    // QImage does not own this memory. It runs the cleanup function when the last copy sharing the
    // pixels goes, so the slot stays taken until then; the Slot on the heap tells the function
    // which one to free.
    return QImage(
        data, pixels.width(), pixels.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            auto* owned = static_cast<Slot*>(info);
            pool().freeSlot(*owned);
            delete owned;
        },
        new Slot(slot));
}

}  // namespace

// Searches from the most recently returned image. Neither a reused nor a new image is cleared, so
// the caller must overwrite the old pixels. An empty size yields a null image.
QImage CardRenderingPool::take(const QSize& pixels, qreal ratio) {
    QList<QImage>& images = pool().images;
    for (qsizetype i = images.size() - 1; i >= 0; --i) {
        if (images[i].size() == pixels) {
            QImage image = images.takeAt(i);
            image.setDevicePixelRatio(ratio);
            return image;
        }
    }
    QImage image = pixels.isEmpty() ? QImage() : allocateRendering(pixels);
    image.setDevicePixelRatio(ratio);
    return image;
}

void CardRenderingPool::give(QImage&& image) {
    Pool& p = pool();
    // With no card shown, or with the pool full, the image is let go instead of kept. Either way
    // the caller's image ends up null.
    if (image.isNull() || p.shownCards == 0 || p.images.size() >= capacity) {
        image = QImage();
        return;
    }
    p.images.append(std::move(image));
    image = QImage();
}

void CardRenderingPool::cardShown() { ++pool().shownCards; }

void CardRenderingPool::cardHidden() {
    Pool& p = pool();
    // Surplus calls at zero are ignored, so the count never goes negative. Clearing frees a slot
    // only if no copy of its image is still held elsewhere.
    if (p.shownCards > 0 && --p.shownCards == 0) {
        p.images.clear();
    }
}

int CardRenderingPool::keptCount() { return int(pool().images.size()); }

int CardRenderingPool::hugePageBlockCount() { return int(pool().blocks.size()); }
