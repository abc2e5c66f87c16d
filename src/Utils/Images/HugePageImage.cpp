/*
 * Backs large images with an anonymous mapping aligned to 2 MiB. create() works out the line
 * length, takes a Block from allocate() and hands it to a QImage, whose cleanup function releases
 * it. When no block can be had, an ordinary QImage is returned.
 */
#include "Utils/Images/HugePageImage.h"

#include <sys/mman.h>

#include <cstdint>

namespace HugePageImage {

Block allocate(std::size_t bytes) {
    if (bytes == 0) {
        return {};
    }
    // 3,000,000 bytes round up to 4 MiB, so 6 MiB are mapped. If that starts at 5 MiB, the aligned
    // range is 6 to 10 MiB and 1 MiB is unmapped at each end.
    const std::size_t size = (bytes + hugePageSize - 1) / hugePageSize * hugePageSize;
    // Mapped with a huge page to spare, then trimmed to an aligned range.
    const std::size_t mapped = size + hugePageSize;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return {};
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + hugePageSize - 1) / hugePageSize * hugePageSize;
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    const std::size_t tail = start + mapped - (aligned + size);
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    }
    void* data = reinterpret_cast<void*>(aligned);
    // Only advice: a system without huge pages gives ordinary ones.
    madvise(data, size, MADV_HUGEPAGE);
    return {data, size};
}

void release(const Block& block) {
    if (block.data) {
        munmap(block.data, block.size);
    }
}

QImage create(const QSize& pixels, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Lines are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits and take 16 bytes.
    const qsizetype bytesPerLine = (qsizetype(pixels.width()) * depth + 31) / 32 * 4;
    if (pixels.isEmpty() || bytesPerLine <= 0) {
        return QImage(pixels, format);
    }
    auto* block = new Block(allocate(std::size_t(bytesPerLine) * std::size_t(pixels.height())));
    if (!block->data) {
        delete block;
        return QImage(pixels, format);
    }
    // The Block is on the heap because the cleanup needs it long after this function returns.
    return QImage(
        static_cast<uchar*>(block->data), pixels.width(), pixels.height(), bytesPerLine, format,
        [](void* info) {
            auto* owned = static_cast<Block*>(info);
            release(*owned);
            delete owned;
        },
        block);
}

}  // namespace HugePageImage
