#pragma once

#include "Utils/Notifications/NotificationObserverToken.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AppState;
class QLabel;
class QLineEdit;
class QTimer;
class QVariantAnimation;

// The search field of the horizontal toolbar: a capsule collapsed to a 36 x 36
// magnifying glass or expanded to 246 points with a text field. The typed text
// reaches AppState's search query 0.2 s after the last keystroke (at once when
// the field is emptied); a non-blank text that stays unchanged for 0.45 s
// counts as one search in the usage statistics.
class SearchBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedWidth = 36;
    static constexpr int expandedWidth = 246;
    static constexpr int boxHeight = 36;
    static constexpr int queryDebounceMs = 200;
    static constexpr int searchTrackingDelayMs = 450;

    explicit SearchBox(AppState* appState, QWidget* parent = nullptr);
    ~SearchBox() override;

    // Records one search; the default goes to the usage store of Services::shared().
    std::function<void()> recordSearch;

    QString draftQuery() const;
    void setDraftQuery(const QString& text);
    QLineEdit* textField() const { return field_; }
    QLabel* clearControl() const { return clear_; }
    bool isFocused() const;

    void expandSearchBox();
    void collapseSearchBox();
    void clearSearchQuery();
    void synchronizeDraftQuery(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyExpansion(bool animated);
    void scheduleSearchQueryUpdate(const QString& text);
    void trackSearchIfNeeded(const QString& text);
    void draftChanged(const QString& text);

    QPointer<AppState> appState_;
    QLabel* icon_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* clear_ = nullptr;
    QTimer* queryDebounceTimer_ = nullptr;
    QTimer* searchTrackingTimer_ = nullptr;
    QString pendingQuery_;
    QVariantAnimation* widthAnimation_ = nullptr;
    NotificationObserverToken lostFocusObserver_;
    NotificationObserverToken requestFocusObserver_;
};
