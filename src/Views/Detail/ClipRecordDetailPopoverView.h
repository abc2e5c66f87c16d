#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Utils/Notifications/NotificationObserverToken.h"
#include "Utils/Video/VideoFileMetadata.h"
#include "Views/Detail/ClipRecordDetailAction.h"
#include "Views/Detail/ClipRecordDetailFooterFormatter.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class ClipRecordDetailKeyMonitor;
class ClipRecordDetailPopoverLayout;
class ClipRecordDetailVideoContent;

// The detail popover of one clip: the kind title and space menu, the clip
// (one content view per kind; of a long text its beginning, read so from the
// store), information rows and at most one action.
// It shows the clip as stored now: every store commit reads it again; a clip
// that is gone closes the popover. Space closes it.
class ClipRecordDetailPopoverView : public QWidget {
    Q_OBJECT
public:
    // `record` may be a list row: the clip is then read from the store.
    ClipRecordDetailPopoverView(const ClipRecord& record, AppState* appState, QWidget* parent = nullptr);
    ~ClipRecordDetailPopoverView() override;

    // How clips and spaces are read (tests replace them; empty restores).
    using RecordReader = std::function<std::optional<ClipRecord>(const QUuid& id)>;
    using SpacesReader = std::function<QList<ClipSpace>()>;
    static void setReaders(RecordReader records, SpacesReader spaces);

    const ClipRecord& clipRecord() const { return record_; }
    ClipRecordDetailPopoverLayout* layoutView() const { return layout_; }
    QList<QStringList> footerRows() const { return footerRows_; }
    // Whether the counts of a long text are still being made (the footer then
    // shows them once they are there).
    bool isCountingText() const { return countedText_ != nullptr; }

    // The files in the order shown: oldest first, stable.
    static QList<FileRecord> sortedFiles(const ClipRecord& record);
    // The video metadata shown: the latest announced one, else the stored one.
    std::optional<VideoFileMetadata> displayedVideoMetadata() const;

    // Reads the clip and the spaces again and shows what changed.
    void reload();

private:
    struct Parts {
        QList<QStringList> footerRows;
        std::optional<ClipRecordDetailAction> action;
    };
    Parts partsFor(const ClipRecord& record);
    QWidget* makeContent(const ClipRecord& record);
    QStringList contentKey(const ClipRecord& record) const;
    // The footer row of a text or rich-text clip: made here for an ordinary
    // text, on a worker thread for a long one or one read only in part (empty
    // until it is there).
    QStringList textRow(const ClipRecord& record);
    void stopCounting();
    void retainFileVideoMetadata();
    void showRecord(const ClipRecord& record, bool forceContent);

    ClipRecord record_;
    QPointer<AppState> appState_;
    QList<ClipSpace> spaces_;
    ClipRecordDetailPopoverLayout* layout_;
    ClipRecordDetailKeyMonitor* keyMonitor_;
    QPointer<ClipRecordDetailVideoContent> videoContent_;
    QList<QStringList> footerRows_;
    QStringList shownContentKey_;
    std::shared_ptr<std::atomic<bool>> countStop_;
    std::unique_ptr<QString> countedText_;  // the text being counted, while it is
    std::optional<std::pair<QString, ClipRecordDetailFooterFormatter::TextCounts>> lastCounts_;
    std::optional<VideoFileMetadata> videoMetadata_;
    NotificationObserverToken videoObserver_;
};
