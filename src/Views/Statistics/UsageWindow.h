#pragma once

#include <memory>

#include "Services/Store/UsageStatsSummary.h"
#include "Services/Store/UsageStatsSummaryResult.h"
#include "Base/ColorScheme.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The "statistics" window: the usage summary as metric cards and charts. It
// loads the summary when shown and again whenever it becomes the active
// window, one load at a time, and shows loading, an error, "No Data" or the
// statistics. A failed load shows the error until a later load succeeds; a
// window closed during a load is left alone when the answer comes.
class UsageWindow : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, error, empty, statistics };

    static constexpr int contentSpacing = 16;
    static constexpr int contentPadding = 20;
    static constexpr int topSectionHeight = 396;
    static constexpr int minimumContentWidth = 800;
    static constexpr int maximumContentWidth = 1200;
    static constexpr QSize defaultSize{1024, 760};

    // The summary comes from the shared usage store unless a source is given.
    using SummarySource = std::function<QFuture<UsageStatsSummaryResult>()>;
    explicit UsageWindow(SummarySource source = {}, QWidget* parent = nullptr);
    ~UsageWindow() override;

    void loadSummary();
    State state() const;
    bool isLoading() const { return isLoading_; }
    const std::optional<UsageStatsSummary>& summary() const { return summary_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

    // Six rows, text (with rich text added), image, video, files, color, link.
    static QList<UsageContentTypeStat> completeCopyTypeDistribution(const QList<UsageContentTypeStat>& rows);
    static QString displayContentType(ClipRecordType type);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Cleared when the window goes: a load answered during its destruction
    // must not touch it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    void render();
    QWidget* statistics(const UsageStatsSummary& summary, ColorScheme scheme);
    ColorScheme colorScheme() const;

    SummarySource source_;
    std::optional<UsageStatsSummary> summary_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QScrollArea* scroll_;
    QLabel* header_;
    QVBoxLayout* contentLayout_;
    QPointer<QWidget> stateArea_;
    std::optional<State> renderedState_;
};
