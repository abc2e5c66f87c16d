/*
 * Builds the panel's widgets and keeps list, preview and footer in step with the search text and
 * the selected row. Typing, arrow keys, row clicks, a language change and a finished conversion
 * all end in refresh(), which ranks the actions, passes them to the list, fills the preview and
 * enables the buttons. For a long or partly read text, refresh() also starts the selected
 * conversion on a worker, whose result comes back through refresh(). Keys and buttons share
 * submitSelectedAction(), which calls the owner's callback one event-loop turn later. Focus is
 * steered back to the search field throughout.
 */
#include "Views/Actions/ActionsPanelView.h"
#include "Base/PoolCall.h"

#include "Services/ClipRecordActionResolver.h"
#include "Views/Shell/Services.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Text/TextExcerpt.h"
#include "Views/Actions/ActionFooterButton.h"
#include "Views/Actions/ActionResultList.h"
#include "Views/Actions/ActionsPanelKeyMonitor.h"
#include "Views/Actions/TextPreviewCard.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The line has no parent yet: the layout it is added to gives it one. Only its thickness is fixed,
// so its length follows the layout unless the caller limits it, as the footer does with 18.
QFrame *divider(Qt::Orientation orientation)
{
    auto *line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(127, 127, 127, 90);"));
    line->setLineWidth(1);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// The search bar's magnifying glass, drawn.
class MagnifierIcon : public QWidget {
public:
    explicit MagnifierIcon(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(palette().color(QPalette::WindowText), 0.72), 2, Qt::SolidLine, Qt::RoundCap));
        // The circle has its center at 8.25 and a radius of 5.25, so it crosses the diagonal near
        // 12 (8.25 + 3.71), where the handle starts.
        painter.drawEllipse(QRectF(3, 3, 10.5, 10.5));
        painter.drawLine(QPointF(12, 12), QPointF(17, 17));
    }
};

QString tr10n(const char *key)
{
    return L10n::shared().text(QString::fromLatin1(key));
}

} // namespace

ActionsPanelView::ActionsPanelView(ClipRecord clipRecord, std::function<void()> onClose, ActionCallback onPaste,
                                   ActionCallback onSaveAndPaste, QWidget *parent)
    : QWidget(parent), record(std::move(clipRecord)), onClose(std::move(onClose)), onPaste(std::move(onPaste)),
      onSaveAndPaste(std::move(onSaveAndPaste)), search(new QLineEdit), listScroll(new QScrollArea),
      list(new ActionResultList), emptyLabel(new QLabel(listScroll)), preview(new TextPreviewCard),
      saveButton(new ActionFooterButton(QString(), {})),
      pasteOnlyButton(new ActionFooterButton(QString(), {QStringLiteral("↵")})),
      keyMonitor(new ActionsPanelKeyMonitor(this))
{
    // Fixed first: the popover takes its own size from the panel's when it is constructed.
    setFixedSize(panelWidth, panelHeight);
    setFocusPolicy(Qt::ClickFocus);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Search bar.
    auto *searchBar = new QWidget;
    searchBar->setFixedHeight(48);
    auto *searchRow = new QHBoxLayout(searchBar);
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->setSpacing(12);
    searchRow->addWidget(new MagnifierIcon, 0, Qt::AlignVCenter);
    QFont searchFont = font();
    searchFont.setPixelSize(19);
    searchFont.setWeight(QFont::Medium);
    search->setFont(searchFont);
    search->setFrame(false);
    search->setAttribute(Qt::WA_MacShowFocusRect, false);
    search->setStyleSheet(QStringLiteral("background: transparent;"));
    searchRow->addWidget(search, 1, Qt::AlignVCenter);
    root->addWidget(searchBar);
    root->addWidget(divider(Qt::Horizontal));

    // List and preview.
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->setContentsMargins(0, 0, 0, 0);
    listScroll->setFixedWidth(listWidth);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list follows the viewport's width, while its height can exceed the viewport and scroll.
    listScroll->setWidgetResizable(true);
    listScroll->setWidget(list);
    listScroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    list->onRowClicked = [this](int row) { selectRow(row); };
    QFont emptyFont = font();
    emptyFont.setPixelSize(13);
    emptyFont.setWeight(QFont::Medium);
    emptyLabel->setFont(emptyFont);
    emptyLabel->setAlignment(Qt::AlignCenter);
    // The label lies over the whole list area, so mouse events must pass through it to what is
    // beneath.
    emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette emptyPalette = emptyLabel->palette();
    emptyPalette.setColor(QPalette::WindowText, withAlpha(palette().color(QPalette::WindowText), 0.78));
    emptyLabel->setPalette(emptyPalette);
    middle->addWidget(listScroll);
    middle->addWidget(divider(Qt::Vertical));
    auto *previewPane = new QWidget;
    auto *previewLayout = new QVBoxLayout(previewPane);
    previewLayout->setContentsMargins(16, 16, 16, 16);
    previewLayout->addWidget(preview);
    middle->addWidget(previewPane, 1);
    root->addLayout(middle, 1);
    root->addWidget(divider(Qt::Horizontal));

    // Footer.
    auto *footer = new QWidget;
    footer->setFixedHeight(44);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(12, 0, 12, 0);
    footerRow->setSpacing(12);
    footerRow->addStretch(1);
    footerRow->addWidget(saveButton, 0, Qt::AlignVCenter);
    auto *buttonDivider = divider(Qt::Vertical);
    buttonDivider->setFixedHeight(18);
    footerRow->addWidget(buttonDivider, 0, Qt::AlignVCenter);
    footerRow->addWidget(pasteOnlyButton, 0, Qt::AlignVCenter);
    root->addWidget(footer);

    connect(saveButton, &QAbstractButton::clicked, this, [this] { submitSelectedAction(true); });
    connect(pasteOnlyButton, &QAbstractButton::clicked, this, [this] { submitSelectedAction(false); });
    connect(search, &QLineEdit::textChanged, this, &ActionsPanelView::queryChanged);

    // The search field keeps the keyboard focus while the panel is shown.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        if (old == search && isVisible())
            focusSearchField();
    });

    // Texts follow the interface language while the panel is open.
    connect(&L10n::shared(), &L10n::languageChanged, this, [this] {
        applyTexts();
        // applyTexts() does not cover the preview's title and the action rows; refresh() sets
        // those again.
        refresh();
    });
    applyTexts();

    // Fourteen conversions of megabytes take seconds and as many copies of
    // the text: such a text converts what is selected, when it is selected.
    // A clip read with only the beginning of its text converts the whole text,
    // read from the store on the worker thread.
    convertsOnDemand = record.text && (record.text->size() > TextExcerpt::maxLength || record.textIsPrefix);
    // These entries have ids to rank and select by, but no results; convert() makes a result for
    // one id at a time.
    if (convertsOnDemand)
        candidates = ClipRecordActionResolver::textActionsUnconverted(record.type, record.text);
    // Fetched here, so that the worker gets a ready function and does not touch the shared
    // services itself. Without a model context the reader stays empty, and a partly read clip then
    // ends with its unconverted action.
    if (record.textIsPrefix && Services::shared() && Services::shared()->modelContext)
        wholeRecordReader = Services::shared()->modelContext->wholeRecordReader();
    // The monitor starts disabled, so none of these run until setKeyHandlingEnabled(true).
    keyMonitor->onMove = [this](int step) { moveSelection(step); };
    keyMonitor->onSubmit = [this] { submitSelectedAction(false); };
    keyMonitor->onSaveAndSubmit = [this] { submitSelectedAction(true); };
    // The member is named through this because the constructor's parameter of the same name,
    // already moved from, hides it.
    keyMonitor->onCancel = [this] {
        if (this->onClose)
            this->onClose();
    };

    // Last, because it reads convertsOnDemand, candidates and the reader, and may start a
    // conversion at once.
    refresh();
}

ActionsPanelView::~ActionsPanelView()
{
    // The children go after this body: their focus changes must not reach a
    // panel that is no longer whole.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(&L10n::shared(), nullptr, this, nullptr);
}

QString ActionsPanelView::query() const
{
    return search->text();
}

// Setting the text emits textChanged just as typing does, so a changed query also resets the
// selection and refreshes; setting the same text again does neither.
void ActionsPanelView::setQuery(const QString &query)
{
    search->setText(query);
}

void ActionsPanelView::setKeyHandlingEnabled(bool enabled)
{
    keyMonitor->isEnabled = enabled;
}

bool ActionsPanelView::isKeyHandlingEnabled() const
{
    return keyMonitor->isEnabled;
}

// When converting on demand, the finished conversion with the row's id replaces the bare
// candidate. Until there is one, the candidate itself is returned, so a returned action does not
// mean that its conversion is done.
std::optional<ClipRecordAction> ActionsPanelView::selectedAction() const
{
    if (currentActions.isEmpty())
        return std::nullopt;
    const ClipRecordAction &action =
        selected >= 0 && selected < currentActions.size() ? currentActions[selected] : currentActions.first();
    if (convertsOnDemand)
        return converted(action.id).value_or(action);
    return action;
}

// Returns a copy, which stays valid when convert() later drops the entry from the list.
std::optional<ClipRecordAction> ActionsPanelView::converted(const QString &id) const
{
    for (const ClipRecordAction &action : conversions) {
        if (action.id == id)
            return action;
    }
    return std::nullopt;
}

// Starts the conversion of one id on a worker unless one is running or the result is already kept.
// A refused request is not queued: if the user moves from A to B while A converts, the refresh()
// at A's end finds B selected without a result and starts it.
void ActionsPanelView::convert(const QString &id)
{
    if (converting || converted(id))
        return;  // one at a time; the selected one follows when this one is done
    converting = id;
    std::optional<ClipRecordAction> unconverted;
    for (const ClipRecordAction &candidate : candidates) {
        if (candidate.id == id)
            unconverted = candidate;
    }
    // The work captures values only, not the panel, because it runs beside the GUI thread. The
    // second function changes members and widgets, so it belongs to the GUI thread.
    PoolCall::run(
        this,
        [id, type = record.type, text = record.text, cut = record.textIsPrefix, recordID = record.id,
         reader = wholeRecordReader, unconverted] {
            if (!cut)
                return ClipRecordActionResolver::textAction(id, type, text);
            // Converting the prefix would give a result for part of the clip, so the whole record
            // is read first. An empty reader counts as a clip that is gone.
            const std::optional<ClipRecord> whole = reader ? reader(recordID) : std::nullopt;
            // A clip gone meanwhile offers nothing to paste (and is not asked again).
            if (!whole || !whole->text)
                return unconverted;
            return ClipRecordActionResolver::textAction(id, type, whole->text);
        },
        [this](const std::optional<ClipRecordAction> &made) {
            // Must come before refresh(): convert() returns at once while this is set, and a newly
            // selected conversion would not start.
            converting.reset();
            if (made) {
                // Appending before trimming keeps the newest result. After A, B and C the list
                // holds B and C, and selecting A again converts it anew.
                conversions.append(*made);
                // Each result may be as long as the text: two are kept.
                while (conversions.size() > 2)
                    conversions.removeFirst();
            }
            refresh();
            // Emitted after refresh(), so listeners find the preview up to date; the next
            // conversion may already be running by then.
            Q_EMIT conversionFinished();
        });
}

void ActionsPanelView::applyTexts()
{
    search->setPlaceholderText(tr10n("actions.search_placeholder"));
    emptyLabel->setText(tr10n("actions.no_results"));
    saveButton->setText(tr10n("actions.footer.save_and_paste"));
    // The modifier as the desktop names it in the interface language ("Strg" in German).
    saveButton->setKeyCaps({QCoreApplication::translate("QShortcut", "Ctrl"), QStringLiteral("↵")});
    pasteOnlyButton->setText(tr10n("actions.footer.paste"));
    // New texts and key caps can change the buttons' widths, so the footer's layout has to ask for
    // their sizes again.
    saveButton->updateGeometry();
    pasteOnlyButton->updateGeometry();
}

// A new query ranks the rows anew, so the old index would point at an unrelated action; selection
// and scroll position return to the top. The scroll waits one turn, so that it comes after the
// list has taken its new rows.
void ActionsPanelView::queryChanged()
{
    selected = 0;
    refresh();
    QTimer::singleShot(0, this, [this] { listScroll->verticalScrollBar()->setValue(0); });
}

// Recomputes everything shown from the record, the query and the selected index. The order
// matters: selectedAction() reads currentActions, and preview and buttons depend on its answer. It
// may run at any time, as convert() ignores repeated requests.
void ActionsPanelView::refresh()
{
    // On demand, only the unconverted candidates are ranked, so typing in the search field does
    // not convert a long text.
    currentActions = convertsOnDemand ? ClipRecordActionResolver::rankedActions(candidates, search->text())
                                      : ClipRecordActionResolver::filteredActions(record, search->text());
    list->setActions(currentActions, selected);
    emptyLabel->setVisible(currentActions.isEmpty());
    const auto action = selectedAction();
    if (convertsOnDemand && action && !converted(action->id))
        convert(action->id);
    // With no action, the preview gets an empty text and no error, and both buttons are disabled
    // below.
    preview->setContent(tr10n("actions.result"), action ? action->output : QString(),
                        action ? action->outputError : std::nullopt);
    const bool enabled = action && action->isOutputValid;
    saveButton->setEnabled(enabled);
    pasteOnlyButton->setEnabled(enabled);
}

// The selection stops at both ends instead of wrapping: with 5 rows, a step of 1 from row 4 stays
// at 4. The empty list has its own branch because clamp needs an upper bound not below the lower
// one, and here it would be -1.
void ActionsPanelView::moveSelection(int step)
{
    if (currentActions.isEmpty()) {
        selected = 0;
    } else {
        selected = std::clamp<int>(selected + step, 0, int(currentActions.size()) - 1);
    }
    refresh();
    scrollSelectedActionIntoVisibleRangeIfNeeded();
}

// The row is stored unchecked; for one outside the list, selectedAction() falls back to the first
// action and the scrolling below does nothing.
void ActionsPanelView::selectRow(int row)
{
    selected = row;
    refresh();
    scrollSelectedActionIntoVisibleRangeIfNeeded();
    focusSearchField();
}

// Shifts the view by one row pitch when the selected row is partly or wholly outside it, which
// suits arrow keys moving one row at a time. The list area is 336 high (430 less 48, 44 and two
// dividers). Row 7 ends at 310 and fits; row 8 spans 312 to 348, so an offset of 0 becomes 38, if
// the list is tall enough.
void ActionsPanelView::scrollSelectedActionIntoVisibleRangeIfNeeded()
{
    if (selected < 0 || selected >= currentActions.size())
        return;
    QScrollBar *bar = listScroll->verticalScrollBar();
    const int visibleTop = bar->value();
    const int visibleHeight = listScroll->viewport()->height();
    const int rowTop = selected * ActionResultList::rowPitch + ActionResultList::inset;
    // Zero when all rows fit, so a short list does not scroll.
    const int largestOffset = std::max(0, list->height() - visibleHeight);
    int newTop;
    if (rowTop < visibleTop) {
        newTop = std::max(0, visibleTop - ActionResultList::rowPitch);
    } else if (rowTop + ActionResultList::rowHeight > visibleTop + visibleHeight) {
        newTop = std::max(0, std::min(visibleTop + ActionResultList::rowPitch, largestOffset));
    } else {
        return;
    }
    bar->setValue(newTop);
}

// An invalid or absent action returns before the flag is set, so a later attempt can still
// succeed. Once set, the flag is not cleared, and a second Return or click in the same turn is
// dropped.
void ActionsPanelView::submitSelectedAction(bool saveAndPaste)
{
    if (submitted)
        return;
    const auto action = selectedAction();
    if (!action || !action->isOutputValid)
        return;
    submitted = true;
    // Deferred so that the key or click handler has returned before the owner reacts, perhaps by
    // closing the panel. The action is copied, so a later refresh cannot change what is submitted;
    // if the panel is destroyed first, the call is dropped.
    QTimer::singleShot(0, this, [this, action = *action, saveAndPaste] {
        const ActionCallback &callback = saveAndPaste ? onSaveAndPaste : onPaste;
        if (callback)
            callback(action);
    });
}

// Deferred so that a focus change or mouse press in progress finishes first and does not take the
// focus away again. Visibility is tested when the timer fires, as the panel may have been hidden
// meanwhile.
void ActionsPanelView::focusSearchField()
{
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            search->setFocus(Qt::OtherFocusReason);
    });
}

void ActionsPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inward, the 1-wide pen covers exactly the outermost pixels instead of being cut
    // in half at the edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.setPen(QPen(QColor(255, 255, 255, int(0.14 * 255)), 1));
    painter.drawPath(shape);
}

// A press on the panel's bare area gives the panel the focus through its click focus policy; this
// hands it back to the search field.
void ActionsPanelView::mousePressEvent(QMouseEvent *event)
{
    focusSearchField();
    QWidget::mousePressEvent(event);
}

void ActionsPanelView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusSearchField();
}

void ActionsPanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages this label, so it is fitted to the list area by hand.
    emptyLabel->setGeometry(listScroll->rect());
}
