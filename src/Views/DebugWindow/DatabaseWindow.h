#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Models/FileRecord.h"
#include "Models/UsageEvent.h"
#include "Views/DebugWindow/DBTable.h"
#include "Views/DebugWindow/KeyValueItem.h"

#include <QSet>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>

class KeyValueDetailView;
class ModelContainer;
class QButtonGroup;
class QLabel;
class QTableWidget;
class StoreDatabase;

// The developer's read-only look into the store: one of the four stored
// models in a table, the fields of the selected row in a detail pane. The
// tables follow every commit of the store.
class DatabaseWindow : public QWidget {
    Q_OBJECT

public:
    explicit DatabaseWindow(std::shared_ptr<ModelContainer> container, QWidget* parent = nullptr);
    ~DatabaseWindow() override;

    DBTable selectedTable() const { return selectedTable_; }
    void setSelectedTable(DBTable table);
    int currentCount() const;
    QTableWidget* table() const { return table_; }
    KeyValueDetailView* detailView() const { return detail_; }
    QString countText() const;

    // Reads the four tables again.
    void reload();

    // A clip's content on one line.
    static QString summary(const ClipRecord& record);
    // "name (identifier)", each part "-" when absent or empty.
    static QString displayApp(const std::optional<QString>& name, const std::optional<QString>& appId);

    KeyValueItems detailItems() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTable();
    void selectionChanged();
    void refreshDetail();
    std::optional<QString> spaceName(const std::optional<QUuid>& id) const;

    std::shared_ptr<ModelContainer> container_;
    std::unique_ptr<StoreDatabase> db_;
    QList<ClipRecord> clipRecords_;
    QList<ClipSpace> clipFolders_;
    QList<FileRecord> fileRecords_;
    QList<UsageEvent> usageEvents_;
    DBTable selectedTable_ = DBTable::clipRecord;
    QSet<QUuid> selectedIDs_;
    bool filling_ = false;

    QButtonGroup* tables_ = nullptr;
    QLabel* count_ = nullptr;
    QTableWidget* table_ = nullptr;
    KeyValueDetailView* detail_ = nullptr;
    QTimer reloadTimer_;
};
