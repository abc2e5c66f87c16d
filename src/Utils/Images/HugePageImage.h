#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

// Large pixel buffers that a capture with the panel shown touches on every
// repaint (the panel's backdrop, the cards' kept renderings) are asked for in
// transparent huge pages where the system has them. A virtual machine that
// drops and faults guest pages back in page by page then stalls on a few
// 2 MiB pages instead of hundreds of 4 KiB ones. Elsewhere it changes nothing:
// without huge pages the memory behaves as any other.
namespace HugePageImage {

constexpr std::size_t hugePageSize = std::size_t(2) << 20;

// Memory of its own mapping, aligned to and rounded up to huge pages and
// marked for them; null data when the mapping fails. Freed with release().
struct Block {
    void* data = nullptr;
    std::size_t size = 0;
};
Block allocate(std::size_t bytes);
void release(const Block& block);

// An image whose pixels live in such memory (freed with the image's last
// copy); its pixels are left uninitialised. A plain image when the memory
// cannot be had.
QImage create(const QSize& pixels, QImage::Format format);

}  // namespace HugePageImage
