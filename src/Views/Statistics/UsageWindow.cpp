/*
 * Loads the usage summary asynchronously and shows it as cards under a header that stays in place.
 * Showing or activating the window starts loadSummary(), whose callbacks store a summary or an
 * error and call render(). render() asks state() what to show and replaces one widget, the state
 * area, only when the state differs from renderedState_. Code that changes the data, language or
 * colours must therefore reset renderedState_ first, or the old area stays.
 */
#include "Views/Statistics/UsageWindow.h"

#include <QPointer>

#include "Views/Shell/Services.h"
#include "Views/Shell/WindowPresenter.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Utils/Localization/L10n.h"
#include "Views/Statistics/AppTopChart.h"
#include "Views/Statistics/CopyTypeDistributionPieCard.h"
#include "Views/Statistics/HourlyActivityChart.h"
#include "Views/Statistics/MetricCard.h"
#include "Views/Statistics/StatsCard.h"
#include "Views/Statistics/UsageStatisticsColors.h"
#include "Views/Statistics/UsageStatisticsText.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>


namespace C = UsageStatisticsColors;

// Qt::Window makes this a window of its own even when it has a parent.
UsageWindow::UsageWindow(SummarySource source, QWidget* parent) : QWidget(parent, Qt::Window), source_(std::move(source)) {
    setObjectName(QStringLiteral("statistics"));
    setWindowIcon(QApplication::windowIcon());
    setMinimumWidth(minimumContentWidth);
    setMaximumWidth(maximumContentWidth);
    resize(defaultSize);
    // A screen narrower than the usual minimum gets a narrower window.
    WindowPresenter::fitToScreen(this);
    // Without a given source the stored totals are used. The services are looked up at each load,
    // not here, and a missing store answers with an error that ends up on the error card.
    if (!source_) {
        source_ = []() -> QFuture<UsageStatsSummaryResult> {
            Services* services = Services::shared();
            if (!services || !services->usageStatsStorageService) {
                return QtFuture::makeReadyFuture(UsageStatsSummaryResult{std::nullopt, QStringLiteral("No usage store")});
            }
            return services->usageStatsStorageService->cumulativeSummary();
        };
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Since nothing scrolls sideways, the content has to shrink with the window; this is why the
    // cards below ignore their width hints.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
    auto* content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("UsageContent"));
    content->setAutoFillBackground(false);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    contentLayout_ = new QVBoxLayout(content);
    contentLayout_->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    contentLayout_->setSpacing(contentSpacing);
    header_ = usageStatisticsLabel(QString(), 46, QFont::Bold, C::primaryText(colorScheme()), content);
    header_->setObjectName(QStringLiteral("UsageHeader"));
    header_->setContentsMargins(0, 10, 0, 10);
    contentLayout_->addWidget(header_);
    // The stretch stays last and takes the spare height; render() inserts the state area between
    // it and the header.
    contentLayout_->addStretch(1);

    connect(&L10n::shared(), &L10n::languageChanged, this, [this] {
        // The state is the same after a language change, but the texts were fixed when the area
        // was built, so it must be built anew.
        renderedState_.reset();
        render();
    });
    render();
}

ColorScheme UsageWindow::colorScheme() const { return C::schemeFor(palette()); }

// The order of the tests matters. Loading counts only while there is no summary, so a reload does
// not hide the figures. An error comes before an older summary, so a failed reload shows the error
// card. Empty is left for when there is no load, error or summary, as before the first load.
UsageWindow::State UsageWindow::state() const {
    if (isLoading_ && !summary_) {
        return State::loading;
    }
    if (errorMessage_) {
        return State::error;
    }
    if (summary_) {
        return State::statistics;
    }
    return State::empty;
}

void UsageWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    loadSummary();
}

void UsageWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Coming back to the window refreshes the figures. Showing it may also activate it, and the
    // second trigger is dropped if the first load still runs.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        loadSummary();
    } else if (event->type() == QEvent::PaletteChange) {
        // The cards received their colours when they were built, so a new palette needs a rebuild
        // even in the same state.
        renderedState_.reset();
        render();
    }
}

void UsageWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The fill comes from the statistics' own colours; the palette only decides between light and
    // dark.
    painter.fillRect(rect(), C::windowBackground(colorScheme()));
}

// The callbacks of a pending load hold copies of alive_ and test it before they touch any member.
UsageWindow::~UsageWindow() {
    *alive_ = false;
}

void UsageWindow::loadSummary() {
    if (isLoading_) {
        return;  // one load at a time; this trigger is dropped
    }
    isLoading_ = true;
    // Clearing the error before rendering brings an earlier summary back while the retry runs;
    // without one, the loading card appears.
    errorMessage_.reset();
    render();
    // The continuation runs on this window's thread, and not at all once the window is gone.
    source_()
        .then(this,
              [this, alive = alive_](const UsageStatsSummaryResult& result) {
                  if (!*alive) {
                      return;
                  }
                  if (result.summary) {
                      // A failed load leaves summary_ alone, so the last good figures are still
                      // there for the next attempt.
                      summary_ = result.summary;
                  } else {
                      errorMessage_ = L10n::shared().text(QStringLiteral("usage_stats.error.read_failed"),
                                                          result.errorDescription);
                  }
                  isLoading_ = false;
                  // A reload usually goes from statistics to statistics, and without the reset
                  // render() would return early and keep the old figures.
                  renderedState_.reset();
                  render();
              })
        .onCanceled(this, [this, alive = alive_] {
            // A request dropped while the window itself goes away leaves it alone.
            if (!*alive) {
                return;
            }
            // An answer that never came (the store went away) ends the load too.
            errorMessage_ = L10n::shared().text(QStringLiteral("usage_stats.error.read_failed"),
                                                QStringLiteral("canceled"));
            // Without this, each later trigger would be dropped and the window could not load
            // again.
            isLoading_ = false;
            renderedState_.reset();
            render();
        });
}

// Gives one row for each of six types in a fixed order, whatever rows come in. Rows of the same
// type are added up and missing types get 0: text 3, rich text 2 and image 1 become text 5, image
// 1 and four zeros. The fixed order keeps the legend's lines in place between loads.
QList<UsageContentTypeStat> UsageWindow::completeCopyTypeDistribution(const QList<UsageContentTypeStat>& rows) {
    QHash<int, qint64> counts;
    for (const UsageContentTypeStat& row : rows) {
        counts[int(row.contentType)] += row.count;
    }
    // take() removes the rich text count as it is added to text, and yields 0 when there is none.
    counts[int(ClipRecordType::text)] += counts.take(int(ClipRecordType::richText));
    QList<UsageContentTypeStat> result;
    for (ClipRecordType type : {ClipRecordType::text, ClipRecordType::image, ClipRecordType::video,
                                ClipRecordType::files, ClipRecordType::color, ClipRecordType::link}) {
        result.append(UsageContentTypeStat{type, counts.value(int(type), 0)});
    }
    return result;
}

// Rich text shares the title of text, in line with the merged counts above.
QString UsageWindow::displayContentType(ClipRecordType type) {
    const L10n& l10n = L10n::shared();
    switch (type) {
    case ClipRecordType::text:
    case ClipRecordType::richText: return l10n.text(QStringLiteral("card.title_text"));
    case ClipRecordType::image: return l10n.text(QStringLiteral("card.title_image"));
    case ClipRecordType::files: return l10n.text(QStringLiteral("card.title_files"));
    case ClipRecordType::video: return l10n.text(QStringLiteral("card.title_video"));
    case ClipRecordType::color: return l10n.text(QStringLiteral("card.title_color"));
    case ClipRecordType::link: return l10n.text(QStringLiteral("card.title_link"));
    }
    // Reached only by a value outside the listed types, which is then titled as text.
    return l10n.text(QStringLiteral("card.title_text"));
}

// The window title and header are refreshed on every call, before the early return, while the area
// below is rebuilt only when needed. Each area is built from scratch, so no card has to support
// updates.
void UsageWindow::render() {
    const L10n& l10n = L10n::shared();
    const ColorScheme scheme = colorScheme();
    setWindowTitle(l10n.text(QStringLiteral("usage_stats.title")));
    header_->setText(l10n.text(QStringLiteral("usage_stats.title")));
    QPalette headerPalette = header_->palette();
    headerPalette.setColor(QPalette::WindowText, C::primaryText(scheme));
    header_->setPalette(headerPalette);

    const State current = state();
    if (renderedState_ == current && stateArea_) {
        return;  // e.g. a reload while the statistics show keeps them until the new summary
    }
    if (stateArea_) {
        // Hiding takes the old area out of the layout at once; the deletion waits for the event
        // loop, so widgets still handling an event are not destroyed under it.
        stateArea_->hide();
        stateArea_->deleteLater();
    }
    QWidget* area = nullptr;
    // The label has no parent yet; the card or layout it is put into adopts it.
    const auto note = [&](const QString& text) {
        QLabel* label = usageStatisticsLabel(text, 13, QFont::Medium, C::secondaryText(scheme));
        label->setWordWrap(true);
        return label;
    };
    switch (current) {
    case State::loading: {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto* progress = new QProgressBar(row);
        // An empty range makes the bar show a busy animation, as the progress is unknown.
        progress->setRange(0, 0);
        progress->setFixedWidth(120);
        progress->setTextVisible(false);
        layout->addWidget(progress);
        QLabel* wait = note(l10n.text(QStringLiteral("usage_stats.loading.message")));
        // Replaces the note's small font with the application's.
        wait->setFont(QApplication::font());
        layout->addWidget(wait, 1);
        area = new StatsCard(l10n.text(QStringLiteral("usage_stats.loading.title")), row, scheme);
        break;
    }
    case State::error:
        // state() returns error only while errorMessage_ is set, so the value is present here; the
        // same holds for summary_ in the statistics case.
        area = new StatsCard(l10n.text(QStringLiteral("usage_stats.error.title")), note(*errorMessage_), scheme);
        break;
    case State::empty:
        area = new StatsCard(l10n.text(QStringLiteral("usage_stats.empty.title")),
                             note(l10n.text(QStringLiteral("usage_stats.empty.message"))), scheme);
        break;
    case State::statistics: area = statistics(*summary_, scheme); break;
    }
    area->setObjectName(QStringLiteral("UsageStateArea"));
    // Index 1 is right after the header. An old area awaiting deletion moves down one place but is
    // hidden.
    contentLayout_->insertWidget(1, area);
    stateArea_ = area;
    renderedState_ = current;
}

// Builds the whole statistics page from one summary: metrics beside the type distribution, then
// the two application rankings, the hourly chart and the footer. The returned widget has no parent
// until render() inserts it.
QWidget* UsageWindow::statistics(const UsageStatsSummary& summary, ColorScheme scheme) {
    const L10n& l10n = L10n::shared();
    auto* blocks = new QWidget;
    auto* column = new QVBoxLayout(blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(contentSpacing);

    // Top section: two thirds metric grid, one third distribution.
    auto* top = new QWidget(blocks);
    top->setObjectName(QStringLiteral("UsageTopSection"));
    top->setFixedHeight(topSectionHeight);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(contentSpacing);
    auto* grid = new QWidget(top);
    grid->setObjectName(QStringLiteral("UsageMetricGrid"));
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(contentSpacing);
    // Without a busiest day the card shows the placeholder text.
    const QString busiest = summary.peakActivityDay ? summary.peakActivityDay->dayKey
                                                    : l10n.text(QStringLiteral("usage_stats.value.placeholder"));
    const QList<std::pair<QString, QString>> metrics{
        {QStringLiteral("usage_stats.metric.total_copies"), usageStatisticsCountText(summary.copyCount)},
        {QStringLiteral("usage_stats.metric.total_pastes"), usageStatisticsCountText(summary.pasteCount)},
        {QStringLiteral("usage_stats.metric.app_activations"), usageStatisticsCountText(summary.windowOpenCount)},
        {QStringLiteral("usage_stats.metric.active_days"), usageStatisticsDayText(summary.activeDaysCount)},
        {QStringLiteral("usage_stats.metric.total_searches"), usageStatisticsCountText(summary.searchCount)},
        {QStringLiteral("usage_stats.metric.busiest_day"), busiest},
    };
    for (int i = 0; i < metrics.size(); ++i) {
        auto* card = new MetricCard(l10n.text(metrics[i].first), metrics[i].second, scheme, grid);
        // Fills two columns row by row: the sixth metric, index 5, lands in row 2, column 1.
        gridLayout->addWidget(card, i / 2, i % 2);
    }
    // Equal stretches give the three rows the same height whatever their cards ask for.
    for (int r = 0; r < 3; ++r) {
        gridLayout->setRowStretch(r, 1);
    }
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    topLayout->addWidget(grid, 2);
    auto* distribution =
        new StatsCard(l10n.text(QStringLiteral("usage_stats.section.copy_type_distribution")),
                      new CopyTypeDistributionPieCard(completeCopyTypeDistribution(summary.copyTypeDistribution), scheme,
                                                      &UsageWindow::displayContentType),
                      scheme, top);
    distribution->setObjectName(QStringLiteral("UsageDistributionCard"));
    topLayout->addWidget(distribution, 1);
    for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(distribution)}) {
        w->setMinimumWidth(0);
        // With the width hints ignored, the stretch factors 2 and 1 alone divide the width, so a
        // long title or value cannot shift the split.
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }
    column->addWidget(top);

    // Rankings.
    auto* ranking = new QWidget(blocks);
    auto* rankingLayout = new QHBoxLayout(ranking);
    rankingLayout->setContentsMargins(0, 0, 0, 0);
    rankingLayout->setSpacing(contentSpacing);
    auto* sources = new StatsCard(l10n.text(QStringLiteral("usage_stats.section.top_copy_sources")),
                                  new AppTopChart(summary.copySourceAppsTop10, scheme), scheme, ranking);
    sources->setObjectName(QStringLiteral("UsageTopCopySources"));
    auto* targets = new StatsCard(l10n.text(QStringLiteral("usage_stats.section.top_paste_targets")),
                                  new AppTopChart(summary.pasteTargetAppsTop10, scheme), scheme, ranking);
    targets->setObjectName(QStringLiteral("UsageTopPasteTargets"));
    for (StatsCard* card : {sources, targets}) {
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Aligned to the top, each card keeps its own height: one without rows stays short beside
        // a full one.
        rankingLayout->addWidget(card, 1, Qt::AlignTop);
    }
    column->addWidget(ranking);

    auto* hourly = new StatsCard(l10n.text(QStringLiteral("usage_stats.section.activity_by_hour")),
                                 new HourlyActivityChart(summary.hourlyActivity, scheme), scheme, blocks);
    hourly->setObjectName(QStringLiteral("UsageHourlyCard"));
    column->addWidget(hourly);

    // The start date is optional; without it the footer says that nothing has been recorded yet.
    auto* footer = usageStatisticsLabel(usageStatisticsStartText(summary.firstRecordedAt), 11, QFont::Normal,
                                        C::tertiaryText(scheme), blocks);
    footer->setObjectName(QStringLiteral("UsageFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setFixedHeight(56);
    column->addWidget(footer);
    return blocks;
}
