/*
 * Fits a folder path and a file name into a limited number of lines by shortening the path from
 * its start and placing the line breaks itself. cachedTitle is the cached way in; on a miss it
 * runs layout, which tries the text as it is, then collects shortened paths, lets bestCandidate
 * pick one and has textWithLineBreaks split it. When no arrangement fits, the result is the name
 * alone. Texts are measured through a Measurer, and cuts and breaks are counted in grapheme
 * clusters, so a combined character is not split.
 */
#include "Views/Cards/FilePathTitleRenderer.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace FilePathTitleRenderer {

namespace {

const QString ellipsis = QStringLiteral("...");

// Grapheme boundaries: element i is where character i starts; the last is the size.
QList<qsizetype> boundaries(const QString& text) {
    QList<qsizetype> result{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 once no boundary is left, which ends the loop.
    while (finder.toNextBoundary() > 0) {
        result.append(finder.position());
    }
    if (result.last() != text.size()) {
        result.append(text.size());
    }
    if (text.isEmpty()) {
        result = {0};
    }
    return result;
}

int characterCount(const QList<qsizetype>& bounds) {
    // There is one boundary more than there are characters, so an empty text counts as 0.
    return int(bounds.size() - 1);
}

// Replaces the first k characters with the ellipsis: "abcdef/" with k = 3 becomes "...def/". A k
// beyond the length is clamped and leaves only "...".
QString dropped(const QString& path, const QList<qsizetype>& bounds, int k) {
    if (k < 1) {
        return path;
    }
    k = std::min(k, characterCount(bounds));
    return ellipsis + path.mid(bounds[k]);
}

}  // namespace

Measurer fontMeasurer(const Style& style) {
    Measurer measurer;
    // The style is captured by value, so the measurer can outlive the reference it was made from.
    measurer.width = [style](const QString& text, bool filenameFont) {
        return QFontMetricsF(filenameFont ? style.filenameFont : style.pathFont).horizontalAdvance(text);
    };
    measurer.height = [style](const QString& path, const QString& filename, double width) {
        QString text = path + filename;
        // QTextLayout breaks at a line separator but not at '\n'. The swap is one character for
        // one, so the format range below still starts at the name.
        text.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(text, style.pathFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QTextLayout::FormatRange range;
        range.start = int(path.size());
        range.length = int(filename.size());
        range.format.setFont(style.filenameFont);
        layout.setFormats({range});
        layout.beginLayout();
        double height = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        if (text.isEmpty()) {
            height = QFontMetricsF(style.pathFont).height();
        }
        return std::ceil(height);
    };
    return measurer;
}

// Prefers candidates too wide for a single line, then takes the widest. Widths within 0.5 count as
// equal, and fewer dropped characters win. With a title width of 228 and widths 440, 439.8 and
// 220, the last is left out and the first two tie. The list must not be empty.
Candidate bestCandidate(const QList<Candidate>& candidates, double titleWidth) {
    QList<Candidate> pool;
    for (const Candidate& c : candidates) {
        if (c.singleLineWidth > titleWidth) pool.append(c);
    }
    if (pool.isEmpty()) {
        pool = candidates;
    }
    Candidate best = pool.first();
    for (qsizetype i = 1; i < pool.size(); ++i) {
        const Candidate& c = pool[i];
        if (std::abs(best.singleLineWidth - c.singleLineWidth) > 0.5) {
            if (c.singleLineWidth > best.singleLineWidth) best = c;
        } else if (c.droppedCount < best.droppedCount) {
            best = c;
        }
    }
    return best;
}

std::optional<QList<int>> bestBreakOffsets(const QString& pathPrefix, const QString& filename, double totalWidth,
                                           double maxLineWidth, int lineLimit, const Measurer& measurer) {
    const QList<qsizetype> pathBounds = boundaries(pathPrefix);
    const QList<qsizetype> nameBounds = boundaries(filename);
    const int pathCount = characterCount(pathBounds);
    const int n = pathCount + characterCount(nameBounds);
    // A break needs a character on both sides, so a shorter text gives nullopt even if it would
    // fit.
    if (n < 2) {
        return std::nullopt;
    }
    const double tolerance = maxLineWidth + 0.5;
    const double fullPathWidth = measurer.width(pathPrefix, false);
    QHash<int, double> widths;
    // Width of the first o characters of path and name together. Each line scans many of the same
    // offsets again, so the values are kept; past the path, the whole path's width is added to
    // that of the name's beginning.
    auto w = [&](int o) {
        if (auto found = widths.constFind(o); found != widths.cend()) return found.value();
        const double value = o <= pathCount ? measurer.width(pathPrefix.left(pathBounds[o]), false)
                                            : fullPathWidth + measurer.width(filename.left(nameBounds[o - pathCount]), true);
        widths.insert(o, value);
        return value;
    };
    QList<int> offsets;
    double consumed = 0;
    int last = 0;
    for (int line = 1; line <= lineLimit - 1; ++line) {
        if (totalWidth - consumed <= tolerance) {
            break;
        }
        int bestOffset = -1;
        double bestDistance = 0;
        // Starting after the last break and stopping at n - 1 leaves at least one character on
        // each line.
        for (int o = last + 1; o <= n - 1; ++o) {
            const double width = w(o);
            // A break must keep this line within the limit and leave no more than the remaining
            // lines can hold. With a total of 380, lines of 200 and a limit of 2, the first line
            // must measure between 179.5 and 200.5. The widest such line wins, and on a tie the
            // earlier offset.
            if (width - consumed <= tolerance && totalWidth - width <= maxLineWidth * (lineLimit - line) + 0.5) {
                const double distance = maxLineWidth - (width - consumed);
                if (bestOffset < 0 || distance < bestDistance) {
                    bestOffset = o;
                    bestDistance = distance;
                }
            }
        }
        if (bestOffset < 0) {
            return std::nullopt;
        }
        offsets.append(bestOffset);
        last = bestOffset;
        consumed = w(bestOffset);
    }
    // The loop may have used up its breaks, so the last line is checked here. With a limit of 1
    // the loop does not run, and a fitting text returns an empty list.
    if (totalWidth - consumed <= tolerance) {
        return offsets;
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> textWithLineBreaks(const QString& pathPrefix, const QString& filename,
                                                              double totalWidth, double maxLineWidth, int lineLimit,
                                                              const Measurer& measurer) {
    const auto offsets = bestBreakOffsets(pathPrefix, filename, totalWidth, maxLineWidth, lineLimit, measurer);
    if (!offsets) {
        return std::nullopt;
    }
    const QList<qsizetype> pathBounds = boundaries(pathPrefix);
    const QList<qsizetype> nameBounds = boundaries(filename);
    const int pathCount = characterCount(pathBounds);
    QString path = pathPrefix;
    QString name = filename;
    QList<int> ordered = *offsets;
    // Inserting from the back keeps the smaller offsets valid. With a path of 5 characters and
    // breaks at 3 and 7, the name is split after its second character first, then the path after
    // its third.
    std::sort(ordered.begin(), ordered.end(), std::greater<int>());
    for (const int o : ordered) {
        // An offset equal to pathCount puts the break at the end of the path, so the name starts a
        // new line.
        if (o <= pathCount) {
            path.insert(pathBounds[o], u'\n');
        } else {
            name.insert(nameBounds[o - pathCount], u'\n');
        }
    }
    return std::make_pair(path, name);
}

Layout layout(const QString& pathPrefix, const QString& filename, double width, int lineLimit,
              const Measurer& measurer) {
    QStringList sample;
    for (int i = 0; i < lineLimit; ++i) sample << QStringLiteral("Ag");
    const QString sampleText = sample.join(u'\n');
    // The height budget is that of lineLimit sample lines in whichever of the two fonts is taller.
    const double budget = std::max(measurer.height(QString(), sampleText, width), measurer.height(sampleText, QString(), width));
    if (measurer.height(pathPrefix, filename, width) <= budget + 0.5) {
        return Layout{false, pathPrefix, filename};
    }
    if (measurer.height(QString(), filename, width) > budget + 0.5) {
        return Layout{true, {}, filename};
    }
    // Breaks are planned 4 pixels narrower than the label, and the width is kept from going
    // negative.
    const double available = width - 4 > 0 ? width - 4 : 0;
    const QList<qsizetype> pathBounds = boundaries(pathPrefix);
    const int pathCount = characterCount(pathBounds);
    const double filenameWidth = measurer.width(filename, true);
    QList<Candidate> candidates;
    for (int k = 0; k <= pathCount; ++k) {
        const double s = measurer.width(dropped(pathPrefix, pathBounds, k), false) + filenameWidth;
        // Only a total that could fill the allowed lines qualifies: width 232 and two lines give
        // 228 * 2 + 0.5 = 456.5 at most. Whether real break positions exist is settled later by
        // textWithLineBreaks.
        if (s <= available * lineLimit + 0.5) {
            candidates.append(Candidate{k, s});
        }
    }
    if (candidates.isEmpty()) {
        return Layout{true, {}, filename};
    }
    const Candidate best = bestCandidate(candidates, available);
    const QString chosen = dropped(pathPrefix, pathBounds, best.droppedCount);
    // A text that fits on one line, or may use only one, needs no inserted breaks.
    if (best.singleLineWidth <= available || lineLimit < 2) {
        return Layout{false, chosen, filename};
    }
    const auto broken = textWithLineBreaks(chosen, filename, best.singleLineWidth, available, lineLimit, measurer);
    if (!broken) {
        return Layout{true, {}, filename};
    }
    return Layout{false, broken->first, broken->second};
}

LruMemoryCache<QString, Title>& cache() {
    static LruMemoryCache<QString, Title> instance(256, 2097152);
    return instance;
}

QString cacheKey(const QString& pathPrefix, const QString& filename, double width, int lineLimit) {
    // Whole widths always get one decimal, so 228 becomes "228.0", while 228.5 stays "228.5".
    const QString widthText = std::floor(width) == width ? QString::number(width, 'f', 1) : QString::number(width);
    // The separator keeps the parts apart; without it "a" + "bc" and "ab" + "c" would share a key.
    return QStringList{pathPrefix, filename, widthText, QString::number(lineLimit)}.join(QChar(0x1F));
}

Title cachedTitle(const QString& pathPrefix, const QString& filename, double width, int lineLimit, const Style& style) {
    const QString key = cacheKey(pathPrefix, filename, width, lineLimit);
    if (auto cached = cache().object(key)) {
        return *cached;
    }
    const Layout result = layout(pathPrefix, filename, width, lineLimit, fontMeasurer(style));
    const Title title = result.filenameOnly ? Title{QString(), filename} : Title{result.path, result.filename};
    // The cost grows by 8 per UTF-16 unit, so a title of 30 units costs 240; an empty title still
    // costs 1.
    cache().insert(key, title, std::max(1, 8 * title.length()));
    return title;
}

}  // namespace FilePathTitleRenderer
