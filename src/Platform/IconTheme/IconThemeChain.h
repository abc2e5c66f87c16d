#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The themes an icon is looked up in, in the order Qt's icon loader takes
// them: the theme, the themes it inherits (depth first), hicolor last; each
// with its folders in the search folders and the subfolders its index.theme
// lists. The indexes are read with bounds, as regular files only, so that a
// theme that would stall the loader is refused before Qt is given it: an
// index or icon cache that is a FIFO or a device, an index over
// largestIndex bytes, an Inherits line of more than mostInherited names,
// more than mostThemes themes in all, or a name that is not a folder's.
class IconThemeChain {
public:
    static constexpr qint64 largestIndex = 1024 * 1024;
    static constexpr int mostInherited = 32;
    static constexpr int mostThemes = 32;
    static constexpr int mostSubfolders = 4096;

    // `searchFolders` as QIcon::themeSearchPaths() gives them.
    IconThemeChain(const QString& theme, const QStringList& searchFolders);

    // Why the theme is refused; empty when it is usable.
    QString refusal() const { return refusal_; }
    // The installed themes of the chain, in lookup order.
    QStringList themes() const;

    // Why the icon `iconName` must not be handed to the loader, for a log
    // line: the first file it could open for it that is not a regular file
    // (a FIFO would stall it), or, for a refused chain, why the chain is
    // refused. Empty when the icon can be looked up.
    // `fallbackFolders` are QIcon::fallbackSearchPaths().
    QString irregularIconFile(const QString& iconName, const QStringList& fallbackFolders) const;

private:
    struct Theme {
        QString name;
        QStringList folders;     // the theme's folder in each search folder that has one
        QStringList subfolders;  // Directories and ScaledDirectories of its index
    };

    // Adds the theme and what it inherits; false once something is refused.
    bool add(const QString& name, int depth);

    QStringList searchFolders_;
    QList<Theme> themes_;
    QStringList visited_;
    QString refusal_;
};
