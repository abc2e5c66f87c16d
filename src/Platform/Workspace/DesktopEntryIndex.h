#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

// Finds the .desktop file of an application from its window class or its
// program name, so it can be shown by its own name and known by its
// desktop-file id. The folders are read once, on first use.
class DesktopEntryIndex {
public:
    struct Entry {
        QString id;            // desktop-file id: "org.gnome.gedit" for org.gnome.gedit.desktop
        QString name;          // Name=
        QString startupWMClass;
        QString program;       // base name of the first word of Exec=
        QString icon;          // Icon=
        bool noDisplay = false;  // NoDisplay=true: not meant for menus
    };

    // Reads the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    DesktopEntryIndex();
    // Reads the given folders only (tests).
    explicit DesktopEntryIndex(QList<QString> folders);

    // Matches StartupWMClass, then the id (whole or its last dotted part),
    // then the program, each without regard to case.
    std::optional<Entry> find(const QString& windowClass, const QString& windowInstance,
                              const QString& program);

    // Every entry read, in folder order.
    QList<Entry> entries();

    static DesktopEntryIndex& shared();

private:
    void load();

    QList<QString> folders_;
    QList<Entry> entries_;
    bool loaded_ = false;
    QMutex mutex_;
};
