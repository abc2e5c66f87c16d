#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipRecordAction.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ActionsPanelPopover;
class ActionsPanelView;
class AppState;
class ClipRecordStorageService;
class PasteService;

// Opens and closes the actions panel of a clip (one at a time) as a popup beside the
// clip's card, and carries out what the user chose in it: Paste pastes the
// conversion's output; Save and Paste first stores it as a new clip (text or colour,
// with this application as its source), then pastes it.
class ActionsPanelManager : public QObject {
    Q_OBJECT

public:
    // How the chosen output reaches the rest of the application; wired by the
    // service container to the paste service and the clip store.
    struct Hooks {
        // Pastes `text` into the application the user works in; `origin` is the clip
        // the conversion was made from.
        std::function<void(const QString &text, const ClipRecord &origin)> pasteText;
        // Stores a new clip with this content and calls `done` once the store has
        // answered (whatever the answer).
        std::function<void(const ClipRecordAction::SavedContent &content, std::function<void()> done)> store;
    };

    explicit ActionsPanelManager(AppState *appState = nullptr, QObject *parent = nullptr);
    ~ActionsPanelManager() override;

    void setHooks(Hooks hooks);

    // The shared UI state, kept in step with the open panel: showing a panel names
    // its clip in `actionsPopoverClipRecordID`, closing it clears that id, and any
    // other value set there (the main panel hiding clears it) closes the panel.
    // The panel's keys act only while the id names its clip.
    void setAppState(AppState *appState);
    AppState *appState() const;
    // The application's hooks: the paste service pastes, the clip store keeps the
    // saved output (as a text clip, or as a colour clip with this application as
    // source). Both are held weakly.
    static Hooks applicationHooks(std::weak_ptr<ClipRecordStorageService> clipStore, PasteService *pasteService);

    // Shows the panel of `clip` beside `anchor` (the card's rectangle in global
    // coordinates): below it when the screen has room, else above. Replaces any
    // open panel.
    void showPanel(const ClipRecord &clip, const QRect &anchor);
    // Closes the open panel, if any.
    void closePanel();

    std::optional<QUuid> openClipId() const;
    ActionsPanelView *panel() const;
    ActionsPanelPopover *popover() const;

    // What the panel's buttons and keys lead to; usable without a panel.
    void paste(const ClipRecordAction &action, const ClipRecord &origin);
    void saveAndPaste(const ClipRecordAction &action, const ClipRecord &origin);

Q_SIGNALS:
    // The open panel went away (closed by the user, by a click elsewhere or by
    // closePanel()); `clipId` is the clip it was open for.
    void panelClosed(const QUuid &clipId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appStateChanged();

    Hooks hooks;
    QPointer<AppState> state;
    QPointer<ActionsPanelPopover> openPopover;
    QUuid openId;
};
