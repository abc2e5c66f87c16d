#pragma once

#include "Models/ClipRecordSource.h"
#include "Models/ClipRecordType.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Storage/Settings/IgnoreApp.h"
#include "Services/Capture/ClipboardSnapshotResolver.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Clipboard;
class ClipRecordStorageService;
class IgnoreAppsService;
class LinkMediaEnrichment;
class SoundEffectService;
class UsageStatsStorageService;

// Watches the clipboard and turns every change made by another application
// into a clip.
//
// A poll every `interval` seconds compares the clipboard's change count with
// the last one handled. A new change is sampled on a reader thread of the
// monitor (reading the clipboard may wait on the owning client and move many
// megabytes) and the resulting snapshot is stored through the clip store; the
// next poll is scheduled only when that is done. Everything else runs on the
// main thread.
//
// A clipboard that reports its changes (the X11 one does, from the server's
// owner events) is polled at once when it changes, and after a change was
// handled the next poll comes at once when the clipboard changed meanwhile:
// a copy is sampled while its owner still serves it, not up to an interval
// plus the time of storing later, when the next copy may already have
// replaced it.
//
// When a program quits, GTK and Qt hand what it copied to the desktop's
// clipboard manager, which then owns the same content. That change is no
// copy of the user's: when the new owner is the clipboard manager and the
// content is the one last captured, nothing is stored, counted or played.
//
// VTE terminals (LXTerminal, MATE's, Xfce's and GNOME's) take the clipboard
// once more with what they copied when a tab or window of theirs closes,
// right before the manager takes it over; they take the primary selection
// again with it when they hold it, as they do while the line they copied is
// still selected. When the program that made the last capture takes the
// clipboard again, with the same content, as the very next change, that is
// no copy if it took the primary selection right after it, or if the window
// it had in front at that capture has closed meanwhile and no other window of
// it is in front. A copy takes the clipboard alone: the same program copying
// the same content again, in the same window or in another one after the
// first closed, makes a clip.
//
// A terminal copies the text selected in it, so it holds the primary
// selection with that text as it copies. When the user has selected something
// else since, in another program or in another tab, a closing tab takes only
// the clipboard again. So when the last capture was made while its program
// held the primary selection, that program taking the same text again is no
// copy either if the primary selection has since gone to another program, to
// nobody, or to other text: copying that text again means selecting it again.
// This holds only for programs known as terminals: an editor keeps its text
// highlighted when another program takes the primary selection, and copying
// it again with a key is a copy.
class ClipboardMonitor : public QObject {
    Q_OBJECT

public:
    using ContentKind = ClipboardSnapshotResolver::ContentKind;
    using ResolvedContent = ClipboardSnapshotResolver::ResolvedContent;

    // A sampled clipboard change.
    struct ClipboardSnapshot {
        ClipRecordSource source;
        bool isRemoteClipboard = false;
        qint64 changeCount = 0;
        ResolvedContent content;
        QList<ContentKind> fallbackKinds;
        QByteArray fingerprint;  // of `content`
        quint32 ownerWindow = 0;
        quint32 ownerWindowInFront = 0;  // the owner's window in front as it was sampled; 0 for none
        std::optional<Clipboard::PrimaryAtTake> primaryAtTake;
    };

    // Seeds the last handled change count with the current one, so whatever is
    // on the clipboard when the monitor is made is never captured.
    explicit ClipboardMonitor(QObject* parent = nullptr);
    // The same over another clipboard (tests).
    explicit ClipboardMonitor(Clipboard& clipboard, QObject* parent = nullptr);
    ~ClipboardMonitor() override;

    void startMonitoring(double interval);
    void stopMonitoring();
    bool isMonitoring() const { return isMonitoring_; }
    // Whether a change is still being read on the reader's thread (a copied
    // path on a mount that does not answer may hold it).
    bool isReading() const { return reader_.activeThreadCount() > 0; }
    qint64 lastChangeCount() const { return lastChangeCount_; }

    // Links set by the service container; any of them may be absent.
    void setIgnoreAppsService(IgnoreAppsService* service);
    void setClipRecordStorageService(std::weak_ptr<ClipRecordStorageService> service);
    void setSoundEffectService(SoundEffectService* service);
    void setUsageStatsStorageService(std::weak_ptr<UsageStatsStorageService> service);
    // Tells video files apart for the copy statistic; without it a single file counts as files.
    void setLinkMediaEnrichment(std::weak_ptr<LinkMediaEnrichment> enrichment);

    // The source of content from other devices.
    static ClipRecordSource remoteClipboardSource();

Q_SIGNALS:
    // After each poll that found a change, once its handling has ended, with
    // the change count now taken as handled.
    void changeHandled(qint64 changeCount);

private:
    // The last change that became a clip (all empty before the first).
    struct LastCapture {
        QByteArray fingerprint;
        qint64 changeCount = 0;
        quint32 ownerWindow = 0;
        quint32 ownerWindowInFront = 0;
        std::optional<Clipboard::PrimaryAtTake> primaryAtTake;
    };
    // What the sampling needs from the main thread, read when the change is seen.
    struct SampleInputs {
        bool saveRemoteClipboardContent = true;
        bool hasIgnoreList = false;
        QList<IgnoreApp> ignoreApps;
        LastCapture lastCapture;
        QByteArray lastIgnoredFingerprint;
    };
    struct SampleResult {
        std::optional<qint64> sampledChangeCount;
        std::optional<ClipboardSnapshot> snapshot;
        qint64 refusedAnswerSize = 0;  // a copy too large to take
        QByteArray ignoredFingerprint;  // of a copy passed over for its program
    };

    void scheduleNextPoll(int delayMs);
    void scheduleIdlePoll();
    void clipboardChanged();
    void pollClipboard();
    SampleResult makeSnapshot(const SampleInputs& inputs);
    // Whether the change is the owner of the last capture taking the same
    // content again as a tab or window of it closes, with no copy of the user's.
    bool isRetakenWithoutCopy(const SampleInputs& inputs, qint64 changeCount, const ResolvedContent& content,
                              const QByteArray& fingerprint, quint32 ownerWindowInFront, bool ownerIsTerminal);
    // Whether the text the last capture copied from the selection is taken
    // again after the primary selection went to other text or another program.
    bool isRetakenAfterTheSelectionMoved(const LastCapture& last, const ResolvedContent& content);
    // Whether the clipboard's owner brings content from other devices.
    bool isFromOtherDevice();
    std::optional<RunningApplication> getOwnerApplication();
    std::optional<ClipRecordSource> getSourceApplication(const std::optional<RunningApplication>& ownerApplication);
    void finishChange();

    using Done = std::function<void(bool saved)>;
    void handleSnapshot(const ClipboardSnapshot& snapshot, const ResolvedContent& content,
                        const QList<ContentKind>& remaining, const std::function<void()>& finished);
    std::optional<ResolvedContent> resolveFallbackContent(qint64 changeCount, const QList<ContentKind>& kinds);
    void save(const ResolvedContent& content, const ClipboardSnapshot& snapshot, Done done);
    // `folders`: those of `files` known to be folders.
    void saveFiles(const QList<QUrl>& files, const QList<QUrl>& folders, const ClipboardSnapshot& snapshot, Done done);
    void saveFilesAsFiles(const QList<QUrl>& files, const QList<QUrl>& folders, const ClipboardSnapshot& snapshot,
                          Done done);
    void saveImage(const QByteArray& data, const ClipboardSnapshot& snapshot, Done done);
    void saveText(const ResolvedContent& text, const ClipboardSnapshot& snapshot, Done done);
    void recordCopy(const ClipRecordSource& source, ClipRecordType type, const QUuid& id, Done done);
    void playCopySoundIfNeeded(bool isRemoteClipboard);

    Clipboard& clipboard_;
    QTimer pollTimer_;
    QThreadPool reader_;
    int intervalMs_ = 500;
    bool isMonitoring_ = false;
    bool pollInFlight_ = false;
    int changeListener_ = 0;
    qint64 lastChangeCount_ = 0;
    // The clipboard manager taking over the content of the last change that
    // became a clip, or its program taking it again as it closes, is no new copy.
    LastCapture lastCapture_;
    QByteArray lastIgnoredFingerprint_;

    QPointer<IgnoreAppsService> ignoreAppsService_;
    std::weak_ptr<ClipRecordStorageService> clipRecordStorageService_;
    QPointer<SoundEffectService> soundEffectService_;
    std::weak_ptr<UsageStatsStorageService> usageStatsStorageService_;
    std::weak_ptr<LinkMediaEnrichment> linkMediaEnrichment_;
};
