#pragma once

#include "Models/ClipRecord.h"
#include "Models/ClipSpace.h"
#include "Utils/Notifications/NotificationObserverToken.h"
#include "Utils/Video/VideoFileMetadata.h"
#include "Views/Detail/ClipRecordDetailAction.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class ClipRecordDetailKeyMonitor;
class ClipRecordDetailPopoverLayout;
class ClipRecordDetailVideoContent;

// The detail popover of one clip: the kind title and space menu, the clip in
// full (one content view per kind), information rows and at most one action.
// It shows the clip as stored now: every store commit reads it again; a clip
// that is gone closes the popover. Space closes it.
class ClipRecordDetailPopoverView : public QWidget {
    Q_OBJECT
public:
    // `record` may be a list row: the full clip is read from the store.
    ClipRecordDetailPopoverView(const ClipRecord& record, AppState* appState, QWidget* parent = nullptr);
    ~ClipRecordDetailPopoverView() override;

    // How clips and spaces are read (tests replace them; empty restores).
    using RecordReader = std::function<std::optional<ClipRecord>(const QUuid& id)>;
    using SpacesReader = std::function<QList<ClipSpace>()>;
    static void setReaders(RecordReader records, SpacesReader spaces);

    const ClipRecord& clipRecord() const { return record_; }
    ClipRecordDetailPopoverLayout* layoutView() const { return layout_; }
    QList<QStringList> footerRows() const { return footerRows_; }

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
    Parts partsFor(const ClipRecord& record) const;
    QWidget* makeContent(const ClipRecord& record);
    QString contentKey(const ClipRecord& record) const;
    void retainFileVideoMetadata();
    void showRecord(const ClipRecord& record, bool forceContent);

    ClipRecord record_;
    QPointer<AppState> appState_;
    QList<ClipSpace> spaces_;
    ClipRecordDetailPopoverLayout* layout_;
    ClipRecordDetailKeyMonitor* keyMonitor_;
    QPointer<ClipRecordDetailVideoContent> videoContent_;
    QList<QStringList> footerRows_;
    QString shownContentKey_;
    std::optional<VideoFileMetadata> videoMetadata_;
    NotificationObserverToken videoObserver_;
};
