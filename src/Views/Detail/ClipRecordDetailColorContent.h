#pragma once

#include "Models/ClipRecord.h"

#include <QColor>
#include <QWidget>

// A colour clip's colour, filling the whole area.
class ClipRecordDetailColorContent : public QWidget {
    Q_OBJECT
public:
    explicit ClipRecordDetailColorContent(const ClipRecord& record, QWidget* parent = nullptr);

    // The stored colour, else the text, read by every notation in a fixed
    // order; none when neither holds a colour.
    static std::optional<QColor> parsedColor(const ClipRecord& record);
    QColor displayColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> color_;
};
