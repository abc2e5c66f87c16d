/*
 * Keeps a text field and the application state's search query in step, in a box that widens when
 * search is expanded. Every change of the field, typed or set by code, runs through draftChanged,
 * which passes the text to the query after a pause and starts a second timer that counts the
 * search. Changes of the query come back through synchronizeDraftQuery, where equal texts end the
 * loop. Expansion belongs to the state as well: the box asks for it and follows the state's
 * signal, and without a state it stays collapsed.
 */
#include "Views/MainWindow/SearchBox.h"
#include "Views/Components/BarCapsule.h"

#include "Views/Shell/Services.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "States/AppState.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Notifications/Notifications.h"
#include "Utils/Images/SymbolImages.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace {
// The modifiers that matter when matching a shortcut. Others, such as the keypad flag, are masked
// out and do not spoil a match, while Control+Shift+F still differs from Control+F.
constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QEasingCurve easeInOutCurve() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}
}  // namespace

SearchBox::SearchBox(AppState* appState, QWidget* parent) : QWidget(parent), appState_(appState) {
    setObjectName(QStringLiteral("SearchBox"));
    setFixedHeight(boxHeight);
    setCursor(Qt::PointingHandCursor);
    // A replaceable function; this default looks the service up when the search is counted, not
    // when the box is built.
    recordSearch = [] {
        if (Services* services = Services::shared(); services && services->usageStatsStorageService) {
            services->usageStatsStorageService->recordSearch();
        }
    };

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    icon_ = new QLabel(this);
    icon_->setFixedSize(16, 16);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setPixmap(QPixmap::fromImage(SymbolImages::image(QStringLiteral("magnifyingglass"), 14,
                                                            palette().color(QPalette::WindowText))));
    layout->addWidget(icon_);
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    field_->setPlaceholderText(L10n::shared().text(QStringLiteral("general.search")));
    field_->setCursor(Qt::IBeamCursor);
    field_->installEventFilter(this);
    layout->addWidget(field_, 1);
    clear_ = new QLabel(this);
    clear_->setObjectName(QStringLiteral("SearchBoxClear"));
    clear_->setFixedSize(16, 16);
    clear_->setAlignment(Qt::AlignCenter);
    clear_->setPixmap(QPixmap::fromImage(SymbolImages::image(QStringLiteral("xmark.circle.fill"), 14,
                                                             palette().color(QPalette::PlaceholderText))));
    // A label has no click signal, so its presses are caught in eventFilter.
    clear_->installEventFilter(this);
    layout->addWidget(clear_);

    queryDebounceTimer_ = new QTimer(this);
    queryDebounceTimer_->setSingleShot(true);
    queryDebounceTimer_->setInterval(queryDebounceMs);
    // Writes the text stored by the last scheduling, and skips a query that already holds it.
    connect(queryDebounceTimer_, &QTimer::timeout, this, [this] {
        if (appState_ && appState_->searchQuery() != pendingQuery_) {
            appState_->setSearchQuery(pendingQuery_);
        }
    });
    searchTrackingTimer_ = new QTimer(this);
    searchTrackingTimer_->setSingleShot(true);
    searchTrackingTimer_->setInterval(searchTrackingDelayMs);
    connect(searchTrackingTimer_, &QTimer::timeout, this, [this] {
        if (recordSearch) {
            recordSearch();
        }
    });

    // textChanged also fires for setText, unlike textEdited, so clearing and synchronizing take
    // the same path as typing.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { draftChanged(text); });
    connect(&L10n::shared(), &L10n::languageChanged, this,
            [this] { field_->setPlaceholderText(L10n::shared().text(QStringLiteral("general.search"))); });
    if (appState_) {
        connect(appState_, &AppState::searchExpandedChanged, this, [this] { applyExpansion(true); });
        connect(appState_, &AppState::searchQueryChanged, this,
                [this] { synchronizeDraftQuery(appState_->searchQuery()); });
        // A reset can leave the query as it was while the field holds newer text. With an empty
        // query and "abc" still waiting, this empties the field and stops the timer, so "abc" is
        // never applied.
        connect(appState_, &AppState::searchResetRevisionChanged, this,
                [this] { synchronizeDraftQuery(appState_->searchQuery()); });
        synchronizeDraftQuery(appState_->searchQuery());
    }
    lostFocusObserver_ = Notifications::observe<Notifications::SearchBoxLostFocus>(
        this, [this](const Notifications::SearchBoxLostFocus&) {
            if (field_->hasFocus()) {
                field_->clearFocus();
            }
        });
    requestFocusObserver_ = Notifications::observe<Notifications::SearchBoxRequestFocus>(
        this, [this](const Notifications::SearchBoxRequestFocus&) {
            expandSearchBox();
            // Focused by the keyboard, the field selects its text, so what is
            // typed next replaces the old search.
            field_->selectAll();
        });
    // The first width is set without animation, once the field has its initial text, on which the
    // clear symbol depends.
    applyExpansion(false);
}

SearchBox::~SearchBox() {
    // Text that has not reached the query yet is not lost when the box goes away.
    if (appState_ && appState_->isSearchExpanded() && appState_->searchQuery() != field_->text()) {
        const QString draft = field_->text();
        // The connections are still live here; a change signal finds the field equal to the query
        // and does nothing.
        appState_->setSearchQuery(draft);
    }
    queryDebounceTimer_->stop();
    // A search still waiting to be counted is dropped.
    searchTrackingTimer_->stop();
    lostFocusObserver_.remove();
    requestFocusObserver_.remove();
}

QString SearchBox::draftQuery() const { return field_->text(); }

void SearchBox::setDraftQuery(const QString& text) { field_->setText(text); }

bool SearchBox::isFocused() const { return field_->hasFocus(); }

void SearchBox::applyExpansion(bool animated) {
    const bool expanded = appState_ && appState_->isSearchExpanded();
    field_->setVisible(expanded);
    clear_->setVisible(expanded && !field_->text().isEmpty());
    const int target = expanded ? expandedWidth : collapsedWidth;
    // A change of direction midway drops the running animation; the new one starts from the width
    // reached so far, so the box does not jump.
    if (widthAnimation_) {
        widthAnimation_->stop();
        widthAnimation_->deleteLater();
        widthAnimation_ = nullptr;
    }
    // Nothing to animate when the box is hidden or already has the target width; the width is
    // fixed at once.
    if (!animated || width() == target || !isVisible()) {
        setFixedWidth(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(200);
    animation->setEasingCurve(easeInOutCurve());
    animation->setStartValue(width());
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setFixedWidth(value.toInt());
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation, target] {
        setFixedWidth(target);
        // Clears the pointer only if it still means this animation, not one that has replaced it.
        if (widthAnimation_ == animation) {
            widthAnimation_ = nullptr;
        }
        animation->deleteLater();
    });
    widthAnimation_ = animation;
    animation->start();
}

void SearchBox::expandSearchBox() {
    if (appState_) {
        appState_->setSearchExpanded(true);
    }
    // Applied here as well as from the state's signal, so that the field is visible before it is
    // given the focus.
    applyExpansion(true);
    field_->setFocus(Qt::OtherFocusReason);
}

void SearchBox::collapseSearchBox() {
    if (appState_) {
        appState_->setSearchExpanded(false);
    }
    field_->clearFocus();
}

void SearchBox::draftChanged(const QString& text) {
    clear_->setVisible(field_->isVisible() && !text.isEmpty());
    scheduleSearchQueryUpdate(text);
    trackSearchIfNeeded(text);
}

void SearchBox::scheduleSearchQueryUpdate(const QString& text) {
    // Stopped first in every case, so an older text cannot reach the query after a newer one.
    // Typing "abc" over the query "ab" and deleting the "c" again before the pause ends sends
    // nothing.
    queryDebounceTimer_->stop();
    if (!appState_ || text == appState_->searchQuery()) {
        return;
    }
    // Emptying the field takes effect at once; only text that is being typed waits for the pause.
    if (text.isEmpty()) {
        appState_->setSearchQuery(QString());
        return;
    }
    pendingQuery_ = text;
    queryDebounceTimer_->start();
}

void SearchBox::trackSearchIfNeeded(const QString& text) {
    // Each change restarts the delay, so a word typed without long pauses counts as one search,
    // and emptying the field in time counts as none. Spaces alone are not counted either, though
    // they do reach the query.
    searchTrackingTimer_->stop();
    if (text.trimmed().isEmpty()) {
        return;
    }
    searchTrackingTimer_->start();
}

void SearchBox::clearSearchQuery() {
    queryDebounceTimer_->stop();
    field_->setText(QString());
    // Emptying the field normally empties the query through draftChanged; this covers a field that
    // was already empty while the query was not.
    if (appState_ && !appState_->searchQuery().isEmpty()) {
        appState_->setSearchQuery(QString());
    }
    // The keyboard stays in the field so that a new search can be typed, and an empty field that
    // has the focus does not collapse.
    if (!field_->hasFocus()) {
        field_->setFocus(Qt::OtherFocusReason);
    }
}

void SearchBox::synchronizeDraftQuery(const QString& text) {
    if (field_->text() == text) {
        return;
    }
    // A pending older text would otherwise overwrite the query that has just arrived.
    queryDebounceTimer_->stop();
    field_->setText(text);
}

void SearchBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        expandSearchBox();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool SearchBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clear_ && event->type() == QEvent::MouseButtonPress) {
        clearSearchQuery();
        // Consumed, so the press does not go on to the box as a click to expand it.
        return true;
    }
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        // Control+F while the field already has the keyboard selects its text too.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F && (key->modifiers() & kShortcutModifiers) == Qt::ControlModifier) {
            field_->selectAll();
            return true;
        }
    }
    if (watched == field_ && event->type() == QEvent::FocusOut && field_->text().isEmpty()) {
        // Waits for the event loop, when the focus has settled, and checks again: the field may
        // have regained the focus or received text. As the timer's context, the box cancels the
        // call if it is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (!field_->hasFocus() && field_->text().isEmpty()) {
                collapseSearchBox();
            }
        });
    }
    return QWidget::eventFilter(watched, event);
}

void SearchBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Built from the current size at each paint, so the ends stay round while the width is
    // animated.
    const QPainterPath capsule = BarCapsule::path(*this);
    const bool dark = BarCapsule::isDark(*this);
    painter.fillPath(capsule, BarCapsule::background(dark, BarCapsule::overlay(dark)));
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 45) : QColor(0, 0, 0, 28), 1));
    painter.drawPath(capsule);
}
