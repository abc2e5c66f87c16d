// The bound on HTML for the tree builders over pages made of comments, up to
// the 2 MiB a link fetch reads. It runs on link pages and on the GUI thread
// when an HTML clip's detail opens, so it has to stay linear in the page.
#include "Utils/Html/HtmlParseBound.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

namespace {

// Short comments, all closed by "-->" (or all by "--!>"), with text between
// them, and the start of a tag left open at the very end.
QByteArray commentPage(qsizetype bytes, bool bangEndings) {
    const QByteArray piece = bangEndings ? QByteArray("<!-- note --!>text ") : QByteArray("<!-- note -->text ");
    QByteArray html;
    html.reserve(bytes + piece.size());
    while (html.size() < bytes) {
        html += piece;
    }
    return html + "<p";
}

void BM_HtmlParseBoundComments(benchmark::State& state) {
    const QByteArray page = commentPage(state.range(0) * 1024, state.range(1) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HtmlParseBound::boundedLength(page));
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
// Page size in KiB; 0 "-->" endings, 1 "--!>" endings.
BENCHMARK(BM_HtmlParseBoundComments)
    ->ArgsProduct({{256, 1024, 2048}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
