#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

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
        // The arguments Exec= gives the program of its own, field codes
        // ("%U") left out: "--bulk-rename" for "thunar --bulk-rename %F".
        QStringList arguments;
    };

    // Reads the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
    // Of the files of one desktop-file id, the first folder's that can be
    // read stands for it: one over 1 MB or not a regular file is passed over.
    DesktopEntryIndex();
    // Reads the given folders only (tests).
    explicit DesktopEntryIndex(QList<QString> folders);

    // Matches StartupWMClass, then the id (whole or its last dotted part),
    // then the program, each without regard to case. Of several entries that
    // run the program, the one with the fewest arguments of its own names it:
    // "thunar %U" and not "thunar --bulk-rename %F". Ties go to the earlier
    // folder, then to the id that sorts first.
    std::optional<Entry> find(const QString& windowClass, const QString& windowInstance,
                              const QString& program);

    // Every entry read, in folder order, each folder's entries by id.
    QList<Entry> entries();

    static DesktopEntryIndex& shared();

private:
    void load();

    QList<QString> folders_;
    QList<Entry> entries_;
    bool loaded_ = false;
    QMutex mutex_;
};
