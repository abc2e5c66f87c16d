#pragma once

#include "Models/ClipRecord.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/KeyEvents/PasteKeystroke.h"
#include "Platform/Workspace/RunningApplication.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClipRecordStorageService;
class PasteFocusHandOff;
class UsageStatsStorageService;

// Pastes a clip into the application the user was in before the panel opened:
// asks whether key events may be posted, hands the focus back, writes the clip
// to the clipboard (tagged with the own-write marker), records the paste and
// posts the paste keys once the target is in front: Control+V, or the keys a
// terminal pastes with (Shift+Insert, with the clip in the PRIMARY selection
// too, or Control+Shift+V). Also writes clips to the clipboard without
// pasting. Main thread only; a clip's files are read within a look
// (FileLooks), which a paste waits for without blocking, and copyToClipboard
// for ClipItemLooks::bound at most.
class PasteService : public QObject {
    Q_OBJECT

public:
    static constexpr int activationCheckIntervalMs = 10;
    static constexpr int activationTimeoutMs = 300;  // 30 checks

    explicit PasteService(QObject* parent = nullptr);
    ~PasteService() override;

    // Links set by the service container; each is held weakly.
    void setMainWindowManager(PasteFocusHandOff* manager);
    void setUsageStatsStorageService(std::weak_ptr<UsageStatsStorageService> service);
    void setClipRecordStorageService(std::weak_ptr<ClipRecordStorageService> service);

    void paste(const ClipRecord& record);
    // Pastes a text taken from a clip (a conversion of it); the paste counts for that clip.
    void pasteText(const QString& text, const ClipRecord& record);
    void pasteAsPlainText(const ClipRecord& record);

    // Writes the clip in the types of its kind, followed by the marker. False,
    // with the clipboard untouched, when the clip lacks its content.
    bool copyToClipboard(const ClipRecord& record);
    static std::optional<QString> plainTextContent(const ClipRecord& record);

    struct ActiveApp {
        std::optional<QString> name;
        std::optional<QString> appId;
    };
    ActiveApp getCurrentActiveApp();

private:
    void performPaste(const ClipRecord& record, const std::function<bool()>& prepareClipboard);
    void startStatisticsTask(const ClipRecord& record, const std::optional<RunningApplication>& target);
    void waitForTargetAppToActivate(std::optional<RunningApplication> target, std::function<void()> then);
    struct ActivationWait;
    void checkActivation(const std::shared_ptr<ActivationWait>& wait);
    void sendPasteKeyCommand(const std::optional<RunningApplication>& target);
    static QString keystrokeName(PasteKeystroke keystroke);
    PasteFocusHandOff* mainWindowManager() const;

    // What an image, files or video clip's files hold for the clipboard: the
    // image's content, or the entries that exist. Read within a look
    // (FileLooks), never on the main thread.
    struct FileRead {
        QStringList existing;
        std::optional<ClipboardContent> image;
    };
    struct FilePart {
        QString what;
        QStringList paths;
        std::function<FileRead()> read;
    };
    // None for a clip of another kind, or one without its paths.
    std::optional<FilePart> filePart(const ClipRecord& record) const;
    // Writes such a clip from what its files held; none when they did not
    // answer: the files are then written as stored, and an image not at all.
    bool writeFromFiles(const ClipRecord& record, const QStringList& paths, const std::optional<FileRead>& read);

    bool writeTextToClipboard(const QString& text);
    bool writeImageToClipboard(const ClipRecord& record, const std::optional<ClipboardContent>& content);
    bool writeRichTextToClipboard(const QString& richText, RichTextFormat format, const QString& plainText);
    // `found`: those of `paths` that exist, none when the file system did not answer.
    bool writeFilesToClipboard(const QStringList& paths, const std::optional<QStringList>& found);
    bool writeWithMarker(ClipboardContent content);
    QList<FileRecord> filesOf(const ClipRecord& record) const;

    PasteFocusHandOff* mainWindowManager_ = nullptr;
    QPointer<QObject> mainWindowManagerLifetime_;
    bool mainWindowManagerTracked_ = false;
    std::weak_ptr<UsageStatsStorageService> usageStatsStorageService_;
    std::weak_ptr<ClipRecordStorageService> clipRecordStorageService_;
    // What the last successful write put on the clipboard, for the PRIMARY
    // selection of a terminal that pastes from there.
    ClipboardContent lastWrittenContent_;
};
