#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>

// The menu a tray item exports to a tray host that shows it itself (a
// StatusNotifierItem host, through D-Bus). The host keeps the one menu
// object, so its entries are built anew each time the host opens it and put
// in place where they differ from what it holds; entries that stay the same
// keep their ids while the host has the menu open.
class ExportedTrayMenu : public QObject {
    Q_OBJECT

public:
    ExportedTrayMenu(std::function<QMenu*()> build, QObject* parent = nullptr);
    ~ExportedTrayMenu() override;

    QMenu* menu() const { return menu_; }

Q_SIGNALS:
    // The host tells that it opens the menu, after the entries were built
    // anew. Some hosts tell of one opening twice ("AboutToShow" and the
    // "opened" event); not every host tells of the closing.
    void opened();

private:
    void refresh();

    std::function<QMenu*()> build_;
    QPointer<QMenu> menu_;
};
