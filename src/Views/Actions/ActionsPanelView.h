#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipRecordAction.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ActionFooterButton;
class ActionResultList;
class ActionsPanelKeyMonitor;
class QLabel;
class QLineEdit;
class QScrollArea;
class TextPreviewCard;

// The actions panel of one clip: a search field, the ranked list of the clip's
// conversions, a preview of the selected conversion's result and a footer with
// "Save and Paste" and "Paste". It hands the chosen action to its owner through
// onPaste or onSaveAndPaste (at most once in its life, only a valid action, one
// event-loop turn after the request) and asks to be closed through onClose; it
// pastes, stores and closes nothing itself. A text too long to convert at once
// (TextExcerpt::maxLength), or of which only the beginning was read, converts
// only the selected conversion, on a worker thread (reading the whole text
// first); until its result is there the preview is empty and nothing submits.
class ActionsPanelView : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 520;
    static constexpr int panelHeight = 430;
    static constexpr int listWidth = 214;

    using ActionCallback = std::function<void(const ClipRecordAction &)>;

    ActionsPanelView(ClipRecord clipRecord, std::function<void()> onClose, ActionCallback onPaste,
                     ActionCallback onSaveAndPaste, QWidget *parent = nullptr);
    ~ActionsPanelView() override;

    const ClipRecord &clipRecord() const { return record; }

    QString query() const;
    void setQuery(const QString &query);
    int selectedIndex() const { return selected; }
    // The ranked conversions for the current query.
    const QList<ClipRecordAction> &actions() const { return currentActions; }
    // The action at the selected row, else the first one; none for an empty list.
    std::optional<ClipRecordAction> selectedAction() const;

    void moveSelection(int step);
    void selectRow(int row);
    void submitSelectedAction(bool saveAndPaste);
    bool hasSubmittedAction() const { return submitted; }

    // Keys act only while enabled (while this panel is the open one).
    void setKeyHandlingEnabled(bool enabled);
    bool isKeyHandlingEnabled() const;

    QLineEdit *searchField() const { return search; }
    QScrollArea *actionScrollArea() const { return listScroll; }
    ActionResultList *actionList() const { return list; }
    TextPreviewCard *previewCard() const { return preview; }
    ActionFooterButton *saveAndPasteButton() const { return saveButton; }
    ActionFooterButton *pasteButton() const { return pasteOnlyButton; }
    QLabel *noResultsLabel() const { return emptyLabel; }
    // Whether the selected conversion is still being made.
    bool isConverting() const { return converting.has_value(); }

Q_SIGNALS:
    void conversionFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void queryChanged();
    void refresh();
    void scrollSelectedActionIntoVisibleRangeIfNeeded();
    void focusSearchField();
    void applyTexts();
    // The long text's conversions: made one at a time, the last few kept.
    std::optional<ClipRecordAction> converted(const QString &id) const;
    void convert(const QString &id);

    ClipRecord record;
    bool convertsOnDemand = false;
    QList<ClipRecordAction> candidates;  // unconverted, when converting on demand
    QList<ClipRecordAction> conversions;  // made, newest last
    std::optional<QString> converting;
    // Reads the clip whole, for a clip read with only the beginning of its text.
    std::function<std::optional<ClipRecord>(const QUuid &)> wholeRecordReader;
    std::function<void()> onClose;
    ActionCallback onPaste;
    ActionCallback onSaveAndPaste;

    QList<ClipRecordAction> currentActions;
    int selected = 0;
    bool submitted = false;

    QLineEdit *search;
    QScrollArea *listScroll;
    ActionResultList *list;
    QLabel *emptyLabel;
    TextPreviewCard *preview;
    ActionFooterButton *saveButton;
    ActionFooterButton *pasteOnlyButton;
    ActionsPanelKeyMonitor *keyMonitor;
};
