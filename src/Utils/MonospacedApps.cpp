#include "Utils/MonospacedApps.h"

namespace MonospacedApps {

const QStringList& apps() {
    // As the workspace reports them: the desktop-file id where the
    // application has a .desktop file, else its window class. Both forms are
    // listed, for applications started without a desktop entry.
    static const QStringList list = {
        // terminals
        QStringLiteral("debian-xterm"),
        QStringLiteral("debian-uxterm"),
        QStringLiteral("XTerm"),
        QStringLiteral("UXTerm"),
        QStringLiteral("rxvt-unicode"),
        QStringLiteral("URxvt"),
        QStringLiteral("lxterminal"),
        QStringLiteral("Lxterminal"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("org.xfce.terminal"),
        QStringLiteral("Xfce4-terminal"),
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("Gnome-terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("Mate-terminal"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("Tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("Terminator"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"),
        QStringLiteral("qterminal"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("tabby"),
        // code editors
        QStringLiteral("code"),
        QStringLiteral("Code"),
        QStringLiteral("codium"),
        QStringLiteral("VSCodium"),
        QStringLiteral("cursor"),
        QStringLiteral("Cursor"),
        QStringLiteral("dev.zed.Zed"),
        QStringLiteral("sublime_text"),
        QStringLiteral("Sublime_text"),
        QStringLiteral("org.kde.kate"),
        QStringLiteral("kate"),
        QStringLiteral("geany"),
        QStringLiteral("Geany"),
        QStringLiteral("org.gnome.Builder"),
        QStringLiteral("emacs"),
        QStringLiteral("Emacs"),
        QStringLiteral("gvim"),
        QStringLiteral("Gvim"),
        QStringLiteral("jetbrains-idea"),
        QStringLiteral("jetbrains-idea-ce"),
        QStringLiteral("jetbrains-webstorm"),
        QStringLiteral("jetbrains-phpstorm"),
        QStringLiteral("jetbrains-pycharm"),
        QStringLiteral("jetbrains-pycharm-ce"),
        QStringLiteral("jetbrains-goland"),
        QStringLiteral("jetbrains-clion"),
        QStringLiteral("jetbrains-studio"),
        QStringLiteral("android-studio"),
    };
    return list;
}

bool contains(const std::optional<QString>& sourceAppBundleId) {
    const QString id = sourceAppBundleId.value_or(QString());
    return !id.isEmpty() && apps().contains(id, Qt::CaseSensitive);
}

}  // namespace MonospacedApps
