#pragma once

#include "Views/DebugWindow/KeyValueItem.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The detail pane of the database browser: a title, the rows with a copy
// button each, and buttons that copy all rows as text or as JSON. Copies
// carry our own-write marker, so capture never stores them as clips.
class KeyValueDetailView : public QWidget {
    Q_OBJECT

public:
    explicit KeyValueDetailView(QWidget* parent = nullptr);

    void setContent(const QString& title, const KeyValueItems& items);
    const KeyValueItems& items() const { return items_; }

    // "key: value" lines joined by a line feed.
    static QString allText(const KeyValueItems& items);
    // One pretty-printed JSON object of the rows; a later row of the same key wins.
    static QString allJSON(const KeyValueItems& items);

    void copyAllText();
    void copyAllJSON();
    // Writes the text and the marker; the log names only its length.
    void copy(const QString& text);

    bool showsPlaceholder() const;

private:
    void rebuild();

    QString title_;
    KeyValueItems items_;
    QLabel* titleLabel_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};
