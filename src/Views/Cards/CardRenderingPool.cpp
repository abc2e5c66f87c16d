#include "Views/Cards/CardRenderingPool.h"

#include <QList>

namespace {

struct Pool {
    QList<QImage> images;
    int shownCards = 0;
};

// Cards live on the GUI thread only.
Pool& pool() {
    static Pool shared;
    return shared;
}

}  // namespace

QImage CardRenderingPool::take(const QSize& pixels, qreal ratio) {
    QList<QImage>& images = pool().images;
    for (qsizetype i = images.size() - 1; i >= 0; --i) {
        if (images[i].size() == pixels) {
            QImage image = images.takeAt(i);
            image.setDevicePixelRatio(ratio);
            return image;
        }
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

void CardRenderingPool::give(QImage&& image) {
    Pool& p = pool();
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
    if (p.shownCards > 0 && --p.shownCards == 0) {
        p.images.clear();
    }
}

int CardRenderingPool::keptCount() { return int(pool().images.size()); }
