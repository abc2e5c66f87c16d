#pragma once

#include "Models/ClipSpace.h"

#include <QWidget>

// A space's icon in 16 x 16: its emoji ("●" when it has none) or its symbol
// ("circle" when it has none).
class ClipRecordDetailSpaceIcon : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailSpaceIcon(const ClipSpace& space, QWidget* parent = nullptr);

    void setSpace(const ClipSpace& space);
    // The emoji text, or the symbol name, that is drawn.
    QString drawnEmoji() const;
    QString drawnSymbol() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipSpace space_;
};
