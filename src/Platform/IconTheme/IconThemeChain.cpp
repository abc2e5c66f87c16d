/*
 * Walks a theme's inheritance ahead of Qt's loader, then tells for single icons whether a file the
 * loader could open is not a regular one. The constructor fills themes_ through the recursive
 * add(); visited_ ends loops, and refusal_ keeps the reason once a false return has unwound the
 * recursion. irregularIconFile() builds its paths from that result: theme folder, subfolder, name,
 * suffix. Icons and caches are only looked at with stat(); the index is the one file read.
 */
#include "Platform/IconTheme/IconThemeChain.h"

#include "Base/BoundedFileRead.h"
#include "Platform/IconTheme/DesktopIconTheme.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

enum class Kind { missing, regular, folder, other };

// What is at the path, links followed; looking never opens it.
Kind kindAt(const QString& path) {
    struct stat info {};
    // Whatever makes stat() fail counts as missing, a dangling link or a folder that may not be
    // searched included.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return Kind::missing;
    }
    return S_ISREG(info.st_mode) ? Kind::regular : S_ISDIR(info.st_mode) ? Kind::folder : Kind::other;
}

// A comma-separated value of the [Icon Theme] group, each part trimmed,
// empty parts left out; none past `most` + 1 are kept.
QStringList listValue(const QString& value, int most) {
    QStringList parts;
    qsizetype start = 0;
    // One part more than `most` is enough for add() to see that the limit is passed, however long
    // the line: of 1000 inherited names, 33 are kept.
    while (start <= value.size() && parts.size() <= most) {
        qsizetype comma = value.indexOf(u',', start);
        // The last part has no comma after it; taking the end of the text for one moves start past
        // the size and ends the loop. For "a,b" start goes 0, 2, 4.
        if (comma < 0) {
            comma = value.size();
        }
        const QString part = value.mid(start, comma - start).trimmed();
        if (!part.isEmpty()) {
            parts.append(part);
        }
        start = comma + 1;
    }
    return parts;
}

struct Index {
    QStringList inherits;
    QStringList subfolders;
};

// The lines are views into `text`, and only values become strings. A key that comes again replaces
// its earlier value.
Index parseIndex(const QString& text) {
    Index index;
    bool inGroup = false;
    QString scaled;
    for (QStringView raw : QStringView(text).split(u'\n')) {
        const QStringView line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Icon Theme]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals <= 0) {
            continue;
        }
        const QStringView key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed().toString();
        if (key == u"Inherits") {
            index.inherits = listValue(value, IconThemeChain::mostInherited);
        } else if (key == u"Directories") {
            index.subfolders = listValue(value, IconThemeChain::mostSubfolders);
        } else if (key == u"ScaledDirectories") {
            scaled = value;
        }
    }
    // Joined after the loop, so that the scaled folders follow Directories whichever line comes
    // first. Each list is cut off on its own, so the sum can reach 2 * 4097 = 8194 entries; add()
    // checks the sum.
    index.subfolders += listValue(scaled, IconThemeChain::mostSubfolders);
    return index;
}

}  // namespace

IconThemeChain::IconThemeChain(const QString& theme, const QStringList& searchFolders)
    : searchFolders_(searchFolders) {
    // If the theme already inherited hicolor, the second call finds it in visited_ and adds
    // nothing. After a refusal it is not made, and the reason stays as it was set.
    if (add(theme, 0)) {
        add(QStringLiteral("hicolor"), 0);
    }
}

QStringList IconThemeChain::themes() const {
    QStringList names;
    for (const Theme& theme : themes_) {
        names.append(theme.name);
    }
    return names;
}

bool IconThemeChain::add(const QString& name, int depth) {
    // A name met before counts as success, which ends loops: if A inherits B and B inherits A, the
    // chain is A, B.
    if (visited_.contains(name)) {
        return true;
    }
    if (const QString why = DesktopIconTheme::refusal(name); !why.isEmpty()) {
        refusal_ = QStringLiteral("继承的主题名称不可用: ") + why;
        return false;
    }
    // visited_ also holds names that turn out not to be installed, so they count too: the 33rd
    // distinct name is refused.
    if (visited_.size() >= mostThemes || depth >= mostThemes) {
        refusal_ = QStringLiteral("继承链超过 %1 个主题").arg(mostThemes);
        return false;
    }
    visited_.append(name);
    Theme theme{name, {}, {}};
    QString indexPath;
    for (const QString& search : searchFolders_) {
        const QString folder = search + u'/' + name;
        if (kindAt(folder) != Kind::folder) {
            continue;
        }
        theme.folders.append(folder);
        // The loader maps the icon cache of each folder of the theme.
        if (const Kind cache = kindAt(folder + QStringLiteral("/icon-theme.cache"));
            cache != Kind::missing && cache != Kind::regular) {
            refusal_ = QStringLiteral("%1 的图标缓存不是普通文件").arg(folder);
            return false;
        }
        // The first search folder with an index.theme decides what the theme inherits and lists;
        // later ones only add their folder. If that index cannot be read, the chain is refused and
        // no other folder's index is tried.
        if (indexPath.isEmpty() && kindAt(folder + QStringLiteral("/index.theme")) != Kind::missing) {
            indexPath = folder + QStringLiteral("/index.theme");
        }
    }
    if (indexPath.isEmpty()) {
        return true;  // not installed: the loader passes over it
    }
    const BoundedFileRead::Result file = BoundedFileRead::read(indexPath, largestIndex);
    if (file.outcome != BoundedFileRead::Outcome::read) {
        refusal_ = indexPath + u' ' + BoundedFileRead::describe(file.outcome);
        return false;
    }
    const Index index = parseIndex(QString::fromUtf8(file.bytes));
    if (index.inherits.size() > mostInherited) {
        refusal_ = QStringLiteral("%1 的 Inherits 列出过多主题 (至多 %2 个)").arg(indexPath).arg(mostInherited);
        return false;
    }
    if (index.subfolders.size() > mostSubfolders) {
        refusal_ = QStringLiteral("%1 列出过多文件夹 (至多 %2 个)").arg(indexPath).arg(mostSubfolders);
        return false;
    }
    theme.subfolders = index.subfolders;
    // Appended before its parents, which gives the depth-first order: a theme that inherits B and
    // C, where B inherits D, yields itself, B, D, C.
    themes_.append(theme);
    for (const QString& parent : index.inherits) {
        if (!add(parent, depth + 1)) {
            return false;
        }
    }
    return true;
}

QString IconThemeChain::irregularIconFile(const QString& iconName, const QStringList& fallbackFolders) const {
    if (iconName.isEmpty()) {
        return {};
    }
    // Tested before the absolute path, so a refused chain turns down every icon name but the empty
    // one.
    if (!refusal_.isEmpty()) {
        return refusal_;
    }
    if (QDir::isAbsolutePath(iconName)) {
        const Kind kind = kindAt(iconName);
        return kind == Kind::missing || kind == Kind::regular ? QString() : iconName + QStringLiteral(" 不是普通文件");
    }
    // The name and the shorter names the loader falls back to, one dash at a time.
    QStringList names{iconName};
    // For "folder-open-symbolic" this adds "folder-open" and "folder". A dash at index 0 ends the
    // loop, so no empty name is tried.
    for (qsizetype dash = iconName.lastIndexOf(u'-'); dash > 0; dash = names.last().lastIndexOf(u'-')) {
        names.append(names.last().left(dash));
    }
    static const QStringList suffixes{QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".xpm")};
    const auto irregularIn = [&](const QString& folder) -> QString {
        for (const QString& name : names) {
            for (const QString& suffix : suffixes) {
                const QString path = folder + name + suffix;
                const Kind kind = kindAt(path);
                if (kind != Kind::missing && kind != Kind::regular) {
                    return path + QStringLiteral(" 不是普通文件");
                }
            }
        }
        return {};
    };
    for (const Theme& theme : themes_) {
        for (const QString& folder : theme.folders) {
            for (const QString& subfolder : theme.subfolders) {
                const QString path = folder + u'/' + subfolder + u'/';
                // A subfolder that is not there is skipped with one look; three names would
                // otherwise cost nine, one for each name and suffix.
                if (kindAt(path) != Kind::folder) {
                    continue;
                }
                if (QString irregular = irregularIn(path); !irregular.isEmpty()) {
                    return irregular;
                }
            }
        }
    }
    // Fallback folders hold icons directly, so they are searched without subfolders.
    for (const QString& folder : fallbackFolders) {
        if (QString irregular = irregularIn(folder + u'/'); !irregular.isEmpty()) {
            return irregular;
        }
    }
    return {};
}
