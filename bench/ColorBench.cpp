// Colour toolkit speed: classifying captured texts (most of them not colours) and
// producing every conversion of a colour clip.
#include "Services/ClipRecordActionResolver.h"
#include "Utils/Color/ColorUtils.h"
#include "Views/Actions/ActionsPanelView.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

// 100,000 texts like those a clipboard sees: prose, addresses, code, paths,
// numbers, JSON and long pastes, with one in twenty a colour notation.
const QList<QString> &capturedTexts()
{
    static const QList<QString> texts = [] {
        const QStringList plain = {
            QStringLiteral("Meeting moved to Thursday at 3pm, see you there."),
            QStringLiteral("https://example.com/articles/2024/colour-spaces?ref=newsletter#section-2"),
            QStringLiteral("const color = theme.palette.primary.main; // keep in sync"),
            QStringLiteral("/home/user/Projects/pelu/src/Utils/ColorUtils/ColorUtils.cpp"),
            QStringLiteral("42"),
            QStringLiteral("{\"name\": \"Pelu\", \"version\": \"1.0.0\", \"colors\": [\"red\", \"blue\"]}"),
            QStringLiteral("git commit -m \"Fix the colour picker\" && git push origin main"),
            QStringLiteral("hello"),
            QStringLiteral("SELECT id, text FROM clips WHERE type = 'color' ORDER BY created_at DESC;"),
            QStringLiteral("  indented line with trailing spaces   \n"),
            QStringLiteral("background-color: rgb(12, 34, 56); border: 1px solid #ccc;"),
            QStringLiteral("Das Treffen ist um 15:30 Uhr – bitte pünktlich sein. 会议在下午三点。"),
            QStringLiteral("#hashtag"),
            QStringLiteral("call color() later"),
            QString(QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ")).repeated(40),
        };
        const QStringList colours = {
            QStringLiteral("#336699"),        QStringLiteral("rgb(255, 0, 0)"),
            QStringLiteral("hsl(120 100% 25%)"), QStringLiteral("oklch(62.8% 0.2577 29.23)"),
            QStringLiteral("UIColor(red: 1, green: 0.5, blue: 0, alpha: 1)"), QStringLiteral("cmyk(0 1 1 0)"),
            QStringLiteral("lab(54.29% 80.82 69.9)"),
        };
        QList<QString> result;
        result.reserve(100000);
        QRandomGenerator random(20240601);
        for (int i = 0; i < 100000; ++i) {
            if (i % 20 == 0)
                result.append(colours[random.bounded(int(colours.size()))]);
            else
                result.append(plain[random.bounded(int(plain.size()))]);
        }
        return result;
    }();
    return texts;
}

// What text capture does with each text: try the notations; a colour becomes its
// stored colour text and notation.
void BM_ClassifyCapturedTexts(benchmark::State &state)
{
    const QList<QString> &texts = capturedTexts();
    for (auto _ : state) {
        int colours = 0;
        for (const QString &text : texts) {
            if (const auto color = ColorUtils::stringToColor(text)) {
                const QString stored = color->toRGBAString();
                const auto format = ColorUtils::inferredColorFormat(text);
                benchmark::DoNotOptimize(stored);
                benchmark::DoNotOptimize(format);
                ++colours;
            }
        }
        benchmark::DoNotOptimize(colours);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
    state.counters["ns_per_text"] =
        benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ClassifyCapturedTexts)->Unit(benchmark::kMillisecond);

// Non-colour texts only, one at a time.
void BM_ClassifyOneNonColourText(benchmark::State &state)
{
    const QString text = QStringLiteral("const color = theme.palette.primary.main; // keep in sync");
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorUtils::stringToColor(text));
}
BENCHMARK(BM_ClassifyOneNonColourText);

// The ten colour conversions of a captured colour clip.
void BM_ColourConversionsOfAClip(benchmark::State &state)
{
    ClipRecord clip;
    clip.type = ClipRecordType::color;
    clip.text = QStringLiteral("hsl(120 100% 25%)");
    clip.color = QStringLiteral("rgba(0, 127, 0, 1.0)");
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipRecordActionResolver::colorActions(clip));
}
BENCHMARK(BM_ColourConversionsOfAClip)->Unit(benchmark::kMicrosecond);

// Everything the actions panel computes per keystroke for a text clip holding a colour.
void BM_RankedActionsOfAColourText(benchmark::State &state)
{
    ClipRecord clip;
    clip.type = ClipRecordType::text;
    clip.text = QStringLiteral("#336699");
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipRecordActionResolver::filteredActions(clip, u"rgb"));
}
BENCHMARK(BM_RankedActionsOfAColourText)->Unit(benchmark::kMicrosecond);

} // namespace

// Opening the actions panel of a text of 3.3 MB: the panel itself converts
// nothing (the selected conversion runs on a worker thread) and previews at
// most the beginning of a result.
static void BM_ActionsPanelOpensForALongText(benchmark::State &state)
{
    ClipRecord record;
    record.id = QUuid::createUuid();
    record.type = ClipRecordType::text;
    record.text = QStringLiteral("Some Words ").repeated(300'000);
    for (auto _ : state) {
        {
            ActionsPanelView view(record, [] {}, [](const ClipRecordAction &) {}, [](const ClipRecordAction &) {});
            benchmark::DoNotOptimize(view.actions().size());
        }
        // The conversion it started is not part of the opening.
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActionsPanelOpensForALongText)->Unit(benchmark::kMillisecond)->Iterations(20);
