#pragma once

#include <QList>
#include <QString>

// One row of a key/value pane: a field name and its value as display text.
struct KeyValueItem {
    QString key;
    QString value;

    QString id() const { return key; }
    bool operator==(const KeyValueItem&) const = default;
};

using KeyValueItems = QList<KeyValueItem>;
