// Emoji picker figures: building the keyword index from the built-in file,
// one search over it (two words, and a one-letter prefix), and drawing the
// first screen of the picker's grid (36 colour emoji cells).
#include "Views/Components/EmojiPicker/EmojiCategoryItem.h"
#include "Views/Components/EmojiPicker/EmojiGridView.h"
#include "Views/Components/EmojiPicker/EmojiPicker.h"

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

}  // namespace
