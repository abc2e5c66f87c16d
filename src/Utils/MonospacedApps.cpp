#include "Utils/MonospacedApps.h"

namespace MonospacedApps {

const QStringList& apps() {
    static const QStringList list = {
        QStringLiteral("com.microsoft.VSCode"),
        QStringLiteral("com.todesktop.230313mzl4w4u92"),
        QStringLiteral("dev.zed.Zed"),
        QStringLiteral("com.coteditor.CotEditor"),
        QStringLiteral("com.apple.dt.Xcode"),
        QStringLiteral("com.google.android.studio"),
        QStringLiteral("com.trae.app"),
        QStringLiteral("dev.kiro.desktop"),
        QStringLiteral("com.jetbrains.intellij"),
        QStringLiteral("com.jetbrains.WebStorm"),
        QStringLiteral("com.jetbrains.PhpStorm"),
        QStringLiteral("com.jetbrains.pycharm"),
        QStringLiteral("com.jetbrains.goland"),
        QStringLiteral("com.jetbrains.CLion"),
        QStringLiteral("com.apple.Terminal"),
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("dev.warp.Warp-Stable"),
        QStringLiteral("org.alacritty"),
        QStringLiteral("net.kovidgoyal.kitty"),
        QStringLiteral("com.termius-dmg.mac"),
        QStringLiteral("com.termius.mac"),
        QStringLiteral("org.tabby"),
    };
    return list;
}

bool contains(const std::optional<QString>& sourceAppBundleId) {
    const QString id = sourceAppBundleId.value_or(QString());
    return !id.isEmpty() && apps().contains(id, Qt::CaseSensitive);
}

}  // namespace MonospacedApps
