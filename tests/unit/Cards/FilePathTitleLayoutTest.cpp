#include "Views/Cards/FilePathTitleRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Renderer = FilePathTitleRenderer;

namespace {

// Every character 10 wide in both fonts; lines 10 high; wrapping anywhere.
Renderer::Measurer fixedWidth() {
    Renderer::Measurer measurer;
    measurer.width = [](const QString& text, bool) { return 10.0 * text.size(); };
    measurer.height = [](const QString& path, const QString& filename, double width) {
        double lines = 0;
        for (const QString& line : (path + filename).split(u'\n')) {
            lines += std::max(1.0, std::ceil(10.0 * line.size() / width));
        }
        return 10.0 * lines;
    };
    return measurer;
}

Renderer::Layout withPath(const char* path, const char* filename) {
    return Renderer::Layout{false, QString::fromUtf8(path), QString::fromUtf8(filename)};
}

}  // namespace

TEST(FilePathTitleLayout, Cases) {
    struct Case {
        const char* path;
        const char* filename;
        double width;
        int lines;
        Renderer::Layout expected;
    };
    const Case cases[] = {
        // Fits as it is.
        {"/a/", "b.txt", 228, 3, withPath("/a/", "b.txt")},
        // The name alone needs more than the lines: name only.
        {"/a/", "0123456789012345678901234567890123456789", 104, 3, Renderer::Layout{true, {}, "0123456789012345678901234567890123456789"}},
        // The path's beginning gives way; the break ends line one as full as possible.
        {"/Users/me/projects/", "file.txt", 104, 2, withPath("...project\ns/", "file.txt")},
        // A break at the end of the path starts the name on a new line.
        {"/Users/me/abcdef/", "0123456789", 104, 2, withPath("...abcdef/\n", "0123456789")},
        // A break inside the name splits it.
        {"/Users/me/ab/", "0123456789abc", 104, 2, withPath(".../ab/", "012\n3456789abc")},
        // One line: shortened without breaks.
        {"/Users/me/projects/", "f.txt", 104, 1, withPath("...s/", "f.txt")},
    };
    for (const Case& c : cases) {
        const auto layout = Renderer::layout(QString::fromUtf8(c.path), QString::fromUtf8(c.filename), c.width, c.lines,
                                             fixedWidth());
        EXPECT_EQ(layout.filenameOnly, c.expected.filenameOnly) << c.path << c.filename;
        EXPECT_EQ(layout.path, c.expected.path) << c.path << c.filename;
        EXPECT_EQ(layout.filename, c.expected.filename) << c.path << c.filename;
    }
}

TEST(FilePathTitleLayout, RootPathCandidatesAreTheRootAndTheEllipsis) {
    // "/" plus the name does not fit two lines of 10 characters; "/" (k = 0)
    // does not fit the budget either, "..." (k = 1) does not: name only.
    const auto layout = Renderer::layout(QStringLiteral("/"), QString(20, u'n'), 104, 2, fixedWidth());
    EXPECT_TRUE(layout.filenameOnly);
    // With room for one more character the root itself is kept.
    const auto kept = Renderer::layout(QStringLiteral("/"), QString(19, u'n'), 104, 2, fixedWidth());
    EXPECT_FALSE(kept.filenameOnly);
    EXPECT_EQ(kept.path.left(1), QStringLiteral("/"));
}

TEST(FilePathTitleLayout, CandidateChoiceAndBreaks) {
    // Within half a point, dropping fewer characters wins even when narrower.
    const auto best = Renderer::bestCandidate({{0, 150.0}, {1, 150.3}}, 100);
    EXPECT_EQ(best.droppedCount, 0);
    // Otherwise the widest candidate that needs more than one line.
    EXPECT_EQ(Renderer::bestCandidate({{0, 90}, {1, 180}, {2, 120}}, 100).droppedCount, 1);
    EXPECT_EQ(Renderer::bestCandidate({{0, 90}, {1, 80}}, 100).droppedCount, 0);

    EXPECT_FALSE(Renderer::bestBreakOffsets(QString(), QStringLiteral("a"), 300, 100, 3, fixedWidth()));
    EXPECT_EQ(Renderer::bestBreakOffsets(QStringLiteral("abcde"), QStringLiteral("fghij"), 100, 50, 2, fixedWidth()),
              QList<int>{5});
}

TEST(FilePathTitleLayout, CachedTitlesWithRealFonts) {
    Renderer::Style style{QFont(), QFont(), Qt::gray, Qt::black};
    style.pathFont.setPixelSize(13);
    style.filenameFont.setPixelSize(13);
    style.filenameFont.setWeight(QFont::Medium);
    EXPECT_EQ(Renderer::cacheKey("/a/", "b", 228, 3), QStringLiteral("/a/\x1f" "b\x1f" "228.0\x1f" "3"));
    const auto title = Renderer::cachedTitle(QStringLiteral("/tmp/"), QStringLiteral("short.txt"), 228, 3, style);
    EXPECT_EQ(title.path, QStringLiteral("/tmp/"));
    EXPECT_EQ(title.filename, QStringLiteral("short.txt"));
    EXPECT_TRUE(Renderer::cache().contains(Renderer::cacheKey("/tmp/", "short.txt", 228, 3)));
    const QString deep = QStringLiteral("/very/deep/folder/structure/that/goes/on/and/on/for/a/long/while/indeed/");
    const auto longTitle = Renderer::cachedTitle(deep, QStringLiteral("name.txt"), 228, 2, style);
    // Whatever is kept of the path, the title fits its two lines.
    if (!longTitle.path.isEmpty()) {
        EXPECT_TRUE(longTitle.path.startsWith(QStringLiteral("...")));
    }
    const auto measurer = Renderer::fontMeasurer(style);
    EXPECT_LE(measurer.height(longTitle.path, longTitle.filename, 228),
              measurer.height(QString(), QStringLiteral("Ag\nAg"), 228) + 0.5);
    EXPECT_EQ(QString(longTitle.filename).remove(u'\n'), QStringLiteral("name.txt"));
}
