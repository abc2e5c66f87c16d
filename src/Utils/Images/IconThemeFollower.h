#pragma once

#include <QObject>
#include <QString>

// Keeps Qt's icon theme to the desktop's (DesktopIconTheme), so that icons
// of applications and files look as the desktop's own programs draw them:
// looked up in that theme, then along its Inherits chain, hicolor last. A
// theme that is not installed draws as Adwaita, the way GTK programs fall
// back; so does a theme that would stall the lookup (IconThemeChain), with a
// log line. Themes are searched for in ~/.icons and the icons folder of each XDG
// data folder, on every platform. When the desktop's theme changes, the
// application and file icon caches are dropped and changed() tells views to
// take their icons again.
class IconThemeFollower : public QObject {
    Q_OBJECT
public:
    // Made on first use, on the application's thread; it lives as long as
    // the application object.
    static IconThemeFollower& shared();
    // Follows the desktop's theme from now on, where called on the
    // application's thread; elsewhere it does nothing. Icon lookups call it,
    // so that no icon is looked up in Qt's own choice of theme.
    static void start();

    // The theme icons are looked up in.
    QString themeName() const { return themeName_; }
    // Rises with each change of theme.
    int generation() const { return generation_; }

    // Of the themes in the search folders, whether one is called `name`.
    static bool isInstalled(const QString& name);

    // Why the icon of that name must not be handed to Qt's loader, in the
    // theme chosen (IconThemeChain::irregularIconFile); empty when it can.
    // Every lookup asks it first: a FIFO named like an icon would stall the
    // thread that reads it. Safe on any thread.
    static QString irregularIconFile(const QString& iconName);

Q_SIGNALS:
    // The theme changed and the caches are empty; told from the event loop.
    void changed();

private:
    explicit IconThemeFollower(QObject* parent);
    void apply(const QString& desktopTheme);

    QString themeName_;
    int generation_ = 0;
};
