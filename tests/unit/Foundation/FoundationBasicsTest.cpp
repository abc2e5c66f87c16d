/*
 * Checks small building blocks one test at a time: fixed identifiers and addresses, the raw
 * strings and names of the settings, the retention cutoff, the bundled colours and images, and the
 * trace log. The tests share no fixture and pass no objects to each other. What they do touch in
 * common is the state of the process: the time zone is changed through a guard object, and the Qt
 * message handler and logging rules are changed by hand and put back before the results are
 * asserted.
 */
#include "Storage/Settings/CatCompanionVariant.h"
#include "Storage/Settings/HistoryRetentionDuration.h"
#include "Storage/Settings/PanelDockEdge.h"
#include "Utils/Assets.h"
#include "Base/Constants.h"
#include "Utils/TraceMarks.h"

#include <QStandardPaths>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Constants, IdentifierFolderAndAddresses) {
    EXPECT_EQ(Constants::appId(), QStringLiteral("com.bramblewick.pelu"));
    // A given id is used only if it is acceptable; a missing one, or one with a path in it such as
    // "../x", gives way to the fixed id. The id also names the data folder checked below, so a
    // path in it would lead elsewhere.
    EXPECT_EQ(Constants::appIdOr(QString()), QStringLiteral("com.bramblewick.pelu"));
    EXPECT_EQ(Constants::appIdOr(QStringLiteral("../x")), QStringLiteral("com.bramblewick.pelu"));
    EXPECT_EQ(Constants::appIdOr(QStringLiteral("org.example.app")), QStringLiteral("org.example.app"));

    // Taken from the environment so that the test follows the data home of the run. XDG_DATA_HOME
    // has to be set: without it the expected path would start at the root.
    const QString dataHome = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME"));
    EXPECT_EQ(Constants::appSupportURL(), dataHome + QStringLiteral("/com.bramblewick.pelu"));

    EXPECT_TRUE(Constants::websiteURL().isValid());
    EXPECT_EQ(Constants::websiteURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(Constants::supportEmailURL().scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(Constants::privacyPolicyURL().toString(),
              Constants::websiteURL().toString() + QStringLiteral("/privacy-policy"));
}

// Pins both the spelling and the order of the raw values, since the lists are built in the order
// of allCases(). Renaming, adding or reordering a case fails here.
TEST(SettingEnumerations, RawValuesMatchExactly) {
    QStringList edges;
    for (PanelDockEdge edge : PanelDockEdge::allCases()) {
        edges.append(edge.rawValue());
        // Reading a raw value back must give the same case, so no two cases can share a string.
        EXPECT_EQ(PanelDockEdge::fromRaw(edge.rawValue()), edge);
    }
    EXPECT_EQ(edges, (QStringList{"top", "bottom", "left", "right"}));
    QStringList durations;
    for (HistoryRetentionDuration duration : HistoryRetentionDuration::allCases()) {
        durations.append(duration.rawValue());
        EXPECT_EQ(HistoryRetentionDuration::fromRaw(duration.rawValue()), duration);
    }
    EXPECT_EQ(durations, (QStringList{"oneDay", "oneWeek", "oneMonth", "oneYear", "forever"}));
    QStringList variants;
    for (CatCompanionVariant variant : CatCompanionVariant::allCases()) {
        variants.append(variant.rawValue());
    }
    EXPECT_EQ(variants, (QStringList{"cream", "orange", "grey", "white"}));
    // Matching is exact: another letter case, a leading space or an empty string gives no value
    // rather than the nearest case or a default.
    EXPECT_EQ(PanelDockEdge::fromRaw(u"Left"), std::nullopt);
    EXPECT_EQ(PanelDockEdge::fromRaw(u" left"), std::nullopt);
    EXPECT_EQ(HistoryRetentionDuration::fromRaw(u"oneday"), std::nullopt);
    EXPECT_EQ(CatCompanionVariant::fromRaw(u""), std::nullopt);
}

TEST(SettingEnumerations, CatNamesAreChineseOnlyForZh) {
    const CatCompanionVariant cream = CatCompanionVariant::cream;
    EXPECT_EQ(cream.displayName(QStringLiteral("zh")), QStringLiteral("奶糖"));
    // The language is compared as a whole, not by its prefix: "zh-Hans" gets the same kind of name
    // as "de" and "en", and just "zh" gets the Chinese one.
    EXPECT_EQ(cream.displayName(QStringLiteral("zh-Hans")), QStringLiteral("Toffee"));
    EXPECT_EQ(CatCompanionVariant(CatCompanionVariant::orange).displayName(QStringLiteral("de")), QStringLiteral("Pipi"));
    EXPECT_EQ(CatCompanionVariant(CatCompanionVariant::grey).displayName(QStringLiteral("zh")), QStringLiteral("灰豆"));
    EXPECT_EQ(CatCompanionVariant(CatCompanionVariant::white).displayName(QStringLiteral("en")), QStringLiteral("Mili"));
}

// Runs the body with the process's local time zone set to `zone`.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        const char* old = std::getenv("TZ");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned. An
        // empty optional records that TZ was not set at all, which differs from being set to an
        // empty value.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", zone, 1);
        // The C library keeps the zone it read earlier until tzset reads TZ again.
        tzset();
    }
    // Runs on each way out of the test body, a failed ASSERT included. A variable that was unset
    // is removed again, not set to an empty string, which would select UTC instead of the system's
    // zone.
    ~LocalZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(HistoryRetentionCutoff, UsesCalendarArithmeticInLocalTime) {
    // Has to stand before the first local date-time is built, since those are interpreted in the
    // zone in force. Berlin moves its clocks forward on 30 March 2025, which some cases rely on.
    LocalZone zone("Europe/Berlin");
    // The default of 12:30 lies far from the hour skipped at night, so it exists on each day used
    // here.
    auto local = [](int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 30), Qt::LocalTime); };
    struct Case {
        HistoryRetentionDuration duration;
        QDateTime reference;
        QDateTime expected;
    };
    // A day the target month lacks is pulled back to its last day: 31 March less one month would
    // be 31 February, so it becomes the 28th in 2025 and the 29th in 2024. Subtracting a fixed 30
    // days would give 1 March instead. The week from 3 March 2024 passes over 29 February and so
    // ends on the 25th.
    const Case cases[] = {
        {HistoryRetentionDuration::oneMonth, local(2025, 3, 31), local(2025, 2, 28)},
        {HistoryRetentionDuration::oneMonth, local(2024, 3, 31), local(2024, 2, 29)},
        {HistoryRetentionDuration::oneMonth, local(2025, 1, 15), local(2024, 12, 15)},
        {HistoryRetentionDuration::oneYear, local(2024, 2, 29), local(2023, 2, 28)},
        {HistoryRetentionDuration::oneYear, local(2025, 6, 1), local(2024, 6, 1)},
        {HistoryRetentionDuration::oneDay, local(2025, 3, 1), local(2025, 2, 28)},
        {HistoryRetentionDuration::oneWeek, local(2024, 3, 3), local(2024, 2, 25)},
        // Across the spring daylight-saving change the wall-clock time is kept (23 hours back).
        {HistoryRetentionDuration::oneDay, local(2025, 3, 30), local(2025, 3, 29)},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> cutoff = c.duration.cutoffDate(c.reference);
        // Stops the test before an empty cutoff is dereferenced below.
        ASSERT_TRUE(cutoff) << qPrintable(c.duration.rawValue());
        EXPECT_EQ(cutoff->toLocalTime(), c.expected)
            << qPrintable(c.duration.rawValue() + QLatin1Char(' ') + c.reference.toString(Qt::ISODate) + " -> " +
                          cutoff->toLocalTime().toString(Qt::ISODate));
    }
    const QDateTime dstReference = local(2025, 3, 30);
    // 12:30 on the 30th is 10:30 UTC in summer time, and 12:30 on the 29th is 11:30 UTC in winter
    // time, so the two are 23 hours apart.
    EXPECT_EQ(HistoryRetentionDuration(HistoryRetentionDuration::oneDay).cutoffDate(dstReference)->secsTo(dstReference),
              23 * 3600);
    // A UTC reference is moved on the local calendar: 31 March 23:30 UTC is 1 April in Berlin.
    const QDateTime utc(QDate(2025, 3, 31), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(HistoryRetentionDuration(HistoryRetentionDuration::oneMonth).cutoffDate(utc)->toLocalTime().date(),
              QDate(2025, 3, 1));
    // Two ways to have no cutoff: a duration that never ends, and an invalid reference, which must
    // not turn into an invalid date.
    EXPECT_EQ(HistoryRetentionDuration(HistoryRetentionDuration::forever).cutoffDate(local(2025, 1, 1)), std::nullopt);
    EXPECT_EQ(HistoryRetentionDuration(HistoryRetentionDuration::oneDay).cutoffDate(QDateTime()), std::nullopt);
}

TEST(Assets, CatalogueEntriesLoad) {
    EXPECT_TRUE(PeluAsset::Assets::accentColor.color().isValid());
    EXPECT_FALSE(PeluAsset::Assets::lindro.image().isNull());
    EXPECT_FALSE(PeluAsset::Assets::menuBarIcon.image().isNull());
    EXPECT_FALSE(PeluAsset::Assets::menuBarIcon.icon().isNull());
    // The IfPresent variants report an unknown name as no value, where color() and image() end the
    // program, as the death test below shows. A name that climbs out of its folder finds nothing
    // either.
    EXPECT_EQ(PeluColors(QStringLiteral("Nope")).colorIfPresent(), std::nullopt);
    EXPECT_EQ(PeluImages(QStringLiteral("../l10n/en")).imageIfPresent(), std::nullopt);
}

TEST(AssetsDeathTest, MissingEntriesStopWithTheirMessage) {
    // Has the child process start the test program afresh instead of continuing from a bare fork,
    // which is unreliable once other threads run. GoogleTest resets its flags after each test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text is a regular expression matched against what the dying child writes to stderr,
    // hence the escaped full stop.
    EXPECT_DEATH(PeluColors(QStringLiteral("Missing")).color(), "Unable to load color asset named Missing\\.");
    EXPECT_DEATH(PeluImages(QStringLiteral("Missing")).image(), "Unable to load image asset named Missing\\.");
}

TEST(TraceMarker, IntervalsAreTimedUnderTheSharedCategory) {
    // Static because the handler is a plain function pointer, so the lambda cannot capture a
    // local. Cleared for the case that the test is repeated in one process.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context,
                                                                  const QString& message) {
        lines.append(QString::fromUtf8(context.category) + QLatin1Char(' ') + message);
    });
    QLoggingCategory::setFilterRules(QStringLiteral("com.bramblewick.pelu.main-window-performance.debug=true"));
    TraceMarker& traceMarker = TraceMarks::traceMarker();
    const quint64 first = traceMarker.makeTraceId();
    EXPECT_NE(first, traceMarker.makeTraceId());
    {
        // The scope is the interval: construction logs the begin line, destruction the end line
        // with the time taken.
        TraceInterval interval(traceMarker, "Pasteboard Snapshot");
    }
    traceMarker.emitEvent("Cat Animation Started");
    // Withdraws the rule that switched the category on, so the next event must leave no line.
    QLoggingCategory::setFilterRules(QString());
    traceMarker.emitEvent("Not Logged By Default");
    // Put back before the ASSERT below, which may return early and would otherwise leave the
    // handler installed for later tests.
    qInstallMessageHandler(previous);

    // Begin, end and the one event logged while the category was on; the fourth message is
    // missing.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("com.bramblewick.pelu.main-window-performance ")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("begin Pasteboard Snapshot")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("end Pasteboard Snapshot")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" ms")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Cat Animation Started")));
}

}  // namespace
