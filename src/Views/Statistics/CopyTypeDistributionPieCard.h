#pragma once

#include "Services/Store/UsageContentTypeStat.h"
#include "Base/ColorScheme.h"

#include <QList>
#include <QWidget>

#include <functional>

// The ring of copied content types above its legend: one line per row with
// the row's colour dot, the type's name and its count.
class CopyTypeDistributionPieCard : public QWidget {
    Q_OBJECT
public:
    CopyTypeDistributionPieCard(QList<UsageContentTypeStat> items, ColorScheme scheme,
                                std::function<QString(ClipRecordType)> displayName, QWidget* parent = nullptr);
};
