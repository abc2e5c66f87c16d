#pragma once

#include "Platform/Workspace/DesktopEntryIndex.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

// Lists the installed applications (their desktop entries: name, icon and
// desktop-file id, the identifier capture records) with a search, and lets
// the user choose one.
class InstalledApplicationChooser : public QDialog {
    Q_OBJECT
public:
    // Without entries, the desktop entries of the system are listed.
    explicit InstalledApplicationChooser(QWidget* parent = nullptr);
    InstalledApplicationChooser(QList<DesktopEntryIndex::Entry> entries, QWidget* parent);

    // The chosen application once accepted.
    std::optional<DesktopEntryIndex::Entry> selectedEntry() const;

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    // The entries shown for a search text, case aside: name or id contains
    // it, or the program is it; the best matches first (see matchRank), in the
    // given order within a rank.
    static QList<DesktopEntryIndex::Entry> filtered(const QList<DesktopEntryIndex::Entry>& entries,
                                                    const QString& search);
    // How well an entry matches a search text, case aside: 0 when the name,
    // the desktop-file id, the id's last dotted part or the program is the
    // text; 1 when the name or the id (or its last part) begins with it; 2 when
    // the name or the id contains it; -1 when it does not match.
    static int matchRank(const DesktopEntryIndex::Entry& entry, const QString& search);

private:
    void rebuild();

    QList<DesktopEntryIndex::Entry> entries_;
    QLineEdit* search_;
    QListWidget* list_;
    QPushButton* add_;
};
