#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;

// The developer's list of everything in the settings file: key, kind of
// value and a readable rendering, filtered by a search text. A snapshot,
// read when shown and on Refresh; it never writes.
class SettingsFileWindow : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QString key;
        QString typeName;
        QString valueDescription;
        bool operator==(const Item&) const = default;
    };

    explicit SettingsFileWindow(QWidget* parent = nullptr);

    void loadItems();
    const QList<Item>& items() const { return items_; }
    QList<Item> filteredItems() const;
    void setSearchText(const QString& text);
    QString countText() const;
    QTableWidget* table() const { return table_; }

    // The rows of a settings snapshot: window-state keys dropped, sorted by
    // key without regard to case.
    static QList<Item> itemsFrom(const QJsonObject& stored);
    static QString typeName(const QJsonValue& value);
    static QString describe(const QJsonValue& value);
    static QList<Item> filter(const QList<Item>& items, const QString& searchText);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshTable();

    QList<Item> items_;
    QString searchText_;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QTableWidget* table_ = nullptr;
};
