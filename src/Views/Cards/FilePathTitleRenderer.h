#pragma once

#include "Utils/LruMemoryCache.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

// Lays out a file title, its folder path followed by its name, in a label of
// a given width and line limit: drops the path's beginning (shown as "...")
// and inserts hard line breaks so the name is never pushed out of the label.
namespace FilePathTitleRenderer {

struct Style {
    QFont pathFont;
    QFont filenameFont;
    QColor pathColor;
    QColor filenameColor;
};

// How texts are measured: a single-line width per font, and the height of a
// path-and-name text wrapped at a width (either part may be empty).
struct Measurer {
    std::function<double(const QString& text, bool filenameFont)> width;
    std::function<double(const QString& path, const QString& filename, double width)> height;
};

// Measures with the style's fonts (QFontMetricsF and QTextLayout).
Measurer fontMeasurer(const Style& style);

struct Layout {
    bool filenameOnly = true;
    QString path;      // with path: the path text, maybe shortened or broken
    QString filename;  // with path: the name text, maybe broken
    bool operator==(const Layout&) const = default;
};

struct Candidate {
    int droppedCount = 0;
    double singleLineWidth = 0;
};

// The finished title: the path part (empty for a name-only title) and the name.
struct Title {
    QString path;
    QString filename;
    int length() const { return int(path.size() + filename.size()); }
};

Layout layout(const QString& pathPrefix, const QString& filename, double width, int lineLimit,
              const Measurer& measurer);
std::optional<std::pair<QString, QString>> textWithLineBreaks(const QString& pathPrefix, const QString& filename,
                                                              double totalWidth, double maxLineWidth, int lineLimit,
                                                              const Measurer& measurer);
Candidate bestCandidate(const QList<Candidate>& candidates, double titleWidth);
std::optional<QList<int>> bestBreakOffsets(const QString& pathPrefix, const QString& filename, double totalWidth,
                                           double maxLineWidth, int lineLimit, const Measurer& measurer);

// The card's cached title: key of path, name, width ("228.0") and line limit.
Title cachedTitle(const QString& pathPrefix, const QString& filename, double width, int lineLimit, const Style& style);
QString cacheKey(const QString& pathPrefix, const QString& filename, double width, int lineLimit);
LruMemoryCache<QString, Title>& cache();

}  // namespace FilePathTitleRenderer
