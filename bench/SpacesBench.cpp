// Emoji picker figures: building the keyword index from the built-in file,
// one search over it (two words, and a one-letter prefix), and drawing the
// first screen of the picker's grid (36 colour emoji cells). Spaces bar
// figures: one typed search character with the bar on screen, and reading
// and drawing the bar when a space's stored icon holds 100,000 emoji.
#include "Services/Store/ClipSpaceStorageService.h"
#include "States/AppState.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Views/Components/EmojiPicker/EmojiCategoryItem.h"
#include "Views/Components/EmojiPicker/EmojiGridView.h"
#include "Views/Components/EmojiPicker/EmojiPicker.h"
#include "Views/Spaces/SpaceTabBar.h"

#include <QCoreApplication>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const QHash<QString, QStringList>& keywords() {
    static const QHash<QString, QStringList> map = [] {
        QHash<QString, QStringList> result;
        QFile file(QStringLiteral(":/emoji/EmojiKeywords.json"));
        file.open(QIODevice::ReadOnly);
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            QStringList words;
            for (const QJsonValue& w : it.value().toArray()) words.append(w.toString());
            result.insert(it.key(), words);
        }
        return result;
    }();
    return map;
}

void BM_EmojiIndexBuild(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(EmojiPicker::buildIndex(keywords()));
    }
}
BENCHMARK(BM_EmojiIndexBuild)->Unit(benchmark::kMillisecond);

void BM_EmojiSearch(benchmark::State& state) {
    const EmojiPicker::Index index = EmojiPicker::buildIndex(keywords());
    const QString query = state.range(0) == 0 ? QStringLiteral("thumbs up") : QStringLiteral("t");
    for (auto _ : state) {
        benchmark::DoNotOptimize(EmojiPicker::search(index, query));
    }
}
BENCHMARK(BM_EmojiSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EmojiGridFirstScreen(benchmark::State& state) {
    EmojiGridView grid({6, 16, 12, 12});
    QList<EmojiGridView::Section> sections;
    for (const EmojiCategoryItem& item : EmojiCategoryItem::all()) sections.append({item.title, item.emojis});
    grid.setSections(sections);
    grid.resize(318, grid.sizeHint().height());
    QImage image(318, 380, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        grid.render(&image, QPoint(), QRegion(0, 0, 318, 380));
    }
}
BENCHMARK(BM_EmojiGridFirstScreen)->Unit(benchmark::kMillisecond);

// A spaces bar on screen over an in-memory store with eight spaces.
struct ShownBar {
    std::shared_ptr<ModelContainer> container = ModelContainer::inMemory();
    ClipSpaceStorageService spaces{container};
    std::shared_ptr<ClipRecordQueries> queries = std::make_shared<ClipRecordQueries>(container);
    AppState appState;
    std::unique_ptr<SpaceTabBar> bar;

    explicit ShownBar(const QString& firstIcon) {
        for (int i = 0; i < 8; ++i) {
            spaces.createSpace(QStringLiteral("Space %1").arg(i), i == 0 ? firstIcon : QStringLiteral("⭐"),
                               IconType::emoji)
                .waitForFinished();
        }
        bar = std::make_unique<SpaceTabBar>(&appState, queries);
        bar->resize(900, SpaceTabBar::barHeight);
        bar->show();
        QCoreApplication::processEvents();
    }
};

// One debounced search keystroke: the query changes, the posted events
// (layout requests, paints) run.
void BM_SpaceBarSearchKeystroke(benchmark::State& state) {
    ShownBar shown(QStringLiteral("🍕"));
    int i = 0;
    for (auto _ : state) {
        shown.appState.setSearchQuery(QStringLiteral("q%1").arg(++i));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SpaceBarSearchKeystroke)->Unit(benchmark::kMicrosecond);

// Reading the spaces and drawing the whole bar while one stored icon holds
// 100,000 emoji.
void BM_SpaceBarHugeIconReadAndPaint(benchmark::State& state) {
    QString huge;
    for (int i = 0; i < 100000; ++i) huge += QStringLiteral("🍕");
    ShownBar shown(huge);
    QImage image(shown.bar->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        shown.bar->reloadSpaces();
        image.fill(Qt::white);
        shown.bar->render(&image);
    }
}
BENCHMARK(BM_SpaceBarHugeIconReadAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace
