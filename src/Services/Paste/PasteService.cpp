/*
 * Carries a clip from its record to the application that is to receive it. Image and file clips
 * are read first, off the main thread; performPaste then settles the permission, gives the focus
 * back, writes the clipboard and, from a timer, polls until the target holds the keyboard focus
 * before the keys go out. The clipboard writers meet in writeWithMarker, which also keeps the
 * content for terminals that paste from PRIMARY. Since a paste goes on after its first call has
 * returned, the callbacks hold copies of their data and weak links to the other services.
 */
#include "Services/Paste/PasteService.h"

#include "Platform/Clipboard/PrimarySelection.h"
#include "Platform/KeyEvents/KeyEventPoster.h"
#include "Platform/Workspace/Workspace.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "Services/Store/ClipItemLooks.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Paste/PasteFocusHandOff.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Utils/FileLooks.h"
#include "Utils/FileUtils.h"
#include "Base/Logging.h"
#include "Utils/ClipboardData/ClipboardMarker.h"
#include "Services/Paste/ClipboardWriter.h"
#include "Utils/TerminalApps.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

PELU_LOGGING_CATEGORY(lcPaste, "paste-service")

PasteService::PasteService(QObject* parent) : QObject(parent) {}

PasteService::~PasteService() = default;

// The QPointer is null both for a manager that is no QObject and for one that was destroyed. The
// tracked flag tells the two apart, so an untracked manager must outlive its use here or be
// replaced by null.
void PasteService::setMainWindowManager(PasteFocusHandOff* manager) {
    mainWindowManager_ = manager;
    auto* object = dynamic_cast<QObject*>(manager);
    mainWindowManagerLifetime_ = object;
    mainWindowManagerTracked_ = object != nullptr;
}

PasteFocusHandOff* PasteService::mainWindowManager() const {
    if (mainWindowManagerTracked_ && !mainWindowManagerLifetime_) {
        return nullptr;  // the manager is gone
    }
    return mainWindowManager_;
}

void PasteService::setUsageStatsStorageService(std::weak_ptr<UsageStatsStorageService> service) {
    usageStatsStorageService_ = std::move(service);
}

void PasteService::setClipRecordStorageService(std::weak_ptr<ClipRecordStorageService> service) {
    clipRecordStorageService_ = std::move(service);
}

// ---- Paste paths ----

void PasteService::paste(const ClipRecord& record) {
    const std::optional<FilePart> part = filePart(record);
    if (!part) {
        // An image or file clip without paths comes this way too: copyToClipboard then fails with
        // its own message and no keys are sent.
        performPaste(record, [this, record] { return copyToClipboard(record); });
        return;
    }
    // The files are read off the main thread, and the paste goes on once they
    // answered or their bound passed.
    FileLooks::later<FileRead>(this, part->what, part->paths, ClipItemLooks::bound, part->read,
                               [this, record, paths = part->paths](std::optional<FileRead> read) {
                                   // Permission and focus are dealt with only now, after the read,
                                   // so a slow disk delays the start of the paste and not its
                                   // middle. The record and the paths are copies because paste()
                                   // has returned by then.
                                   performPaste(record, [this, record, paths, read] {
                                       return writeFromFiles(record, paths, read);
                                   });
                               });
}

void PasteService::pasteText(const QString& text, const ClipRecord& record) {
    // The record serves only the statistics here; the clipboard gets the given text.
    performPaste(record, [this, text] { return writeTextToClipboard(text); });
}

void PasteService::pasteAsPlainText(const ClipRecord& record) {
    const std::optional<QString> text = plainTextContent(record);
    if (!text) {
        qCWarning(lcPaste).noquote() << "⚠️ 该卡片不支持纯文本粘贴:" << rawValue(record.type);
        return;
    }
    pasteText(*text, record);
}

// Runs prepareClipboard at most once and before returning, so the callback is not kept. The
// permission choice comes first: a paste that was dismissed or turned into a copy leaves the focus
// and the window manager alone.
void PasteService::performPaste(const ClipRecord& record, const std::function<bool()>& prepareClipboard) {
    using Choice = AccessibilityPermissionService::PastePermissionChoice;
    AccessibilityPermissionService& permission = AccessibilityPermissionService::shared();
    switch (permission.requestPastePermissionChoice()) {
    case Choice::copyToClipboard: {
        // The outcome is passed on to the permission service in both cases, so it learns of a
        // failed copy as well.
        const bool written = prepareClipboard();
        if (written) {
            qCInfo(lcPaste) << "📋 已复制到剪贴板，跳过直接粘贴";
        } else {
            qCCritical(lcPaste) << "❌ 写入剪贴板失败，未复制任何内容";
        }
        permission.clipboardWritten(written);
        return;
    }
    case Choice::dismissed:
        qCWarning(lcPaste) << "⚠️ 缺少直接粘贴权限，已取消粘贴";
        return;
    case Choice::directPaste:
        break;
    }

    std::optional<RunningApplication> target;
    if (PasteFocusHandOff* manager = mainWindowManager()) {
        // Copied before anything else, because restoreKeyWindowAfterPaste makes the manager forget
        // the application, while the target is still needed for the wait and the keys.
        target = manager->previousActiveAppBeforeShow();
        manager->disableKeyWindowForPaste();
    }
    // The manager is looked up again before each step, since a tracked one may have been destroyed
    // during the step before.
    if (PasteFocusHandOff* manager = mainWindowManager()) {
        manager->hideForPaste();
    }
    if (PasteFocusHandOff* manager = mainWindowManager()) {
        manager->focusOnPasteTargetApp();
    }
    // Without the new content the keys would paste whatever the clipboard held before, so a failed
    // write ends the paste here. The panel must be allowed to become key again, as the timer that
    // does so otherwise is not started.
    if (!prepareClipboard()) {
        qCCritical(lcPaste) << "❌ 写入剪贴板失败，不发送粘贴快捷键";
        if (PasteFocusHandOff* manager = mainWindowManager()) {
            manager->restoreKeyWindowAfterPaste();
        }
        return;
    }
    // Counted once the clipboard holds the clip and before the keys go out, so a paste whose keys
    // fail later is still counted.
    startStatisticsTask(record, target);

    QPointer<PasteService> self(this);
    // A zero timer lets this call return to the event loop first, so events of the hiding and the
    // focus change can be handled before the first check. With the service as context the timer is
    // dropped when the service is destroyed; self covers the continuation that the wait holds.
    QTimer::singleShot(0, this, [self, target] {
        if (!self) {
            return;
        }
        self->waitForTargetAppToActivate(target, [self, target] {
            if (!self) {
                return;
            }
            // The keys go out before the panel may become key again, or it could take the focus
            // they are meant for. The restore follows even when posting failed, because
            // sendPasteKeyCommand only logs that.
            self->sendPasteKeyCommand(target);
            if (PasteFocusHandOff* manager = self->mainWindowManager()) {
                manager->restoreKeyWindowAfterPaste();
            }
        });
    });
}

void PasteService::startStatisticsTask(const ClipRecord& record, const std::optional<RunningApplication>& target) {
    // Only the id, the type and a weak pointer go into the callback, as it may run after the
    // record is gone and should not keep the store alive.
    const QUuid id = record.id;
    const ClipRecordType type = record.type;
    std::weak_ptr<ClipRecordStorageService> store = clipRecordStorageService_;
    const auto raiseStats = [store, id] {
        if (std::shared_ptr<ClipRecordStorageService> clips = store.lock()) {
            clips->incrementPasteStats(id);
        }
    };
    if (std::shared_ptr<UsageStatsStorageService> usage = usageStatsStorageService_.lock()) {
        // On the main thread, as every continuation of a store call: only
        // Qt's own code runs in a store worker's hand-over of a continuation.
        usage->recordPaste(UsageAppTarget::fromApp(target), type, id).then(qApp, raiseStats);
    } else {
        // With no usage service there is nothing to wait for, and the clip's own counter is raised
        // at once.
        raiseStats();
    }
}

// State of one wait, shared by its successive timer callbacks and freed with the last of them. The
// name is used for the log only.
struct PasteService::ActivationWait {
    RunningApplication target;
    QString name;
    int checks = 0;
    std::function<void()> then;
};

void PasteService::waitForTargetAppToActivate(std::optional<RunningApplication> target, std::function<void()> then) {
    // With no known target there is nothing to compare the focus with; the continuation runs at
    // once, inside this call.
    if (!target) {
        qCWarning(lcPaste) << "⚠️ 没有记录粘贴目标应用，跳过激活检查";
        then();
        return;
    }
    auto wait = std::make_shared<ActivationWait>();
    wait->target = *target;
    wait->name = target->name.isEmpty() ? QStringLiteral("Unknown") : target->name;
    wait->then = std::move(then);
    // The first check is made without a delay, so a target that already has the focus costs no
    // waiting time.
    checkActivation(wait);
}

void PasteService::checkActivation(const std::shared_ptr<ActivationWait>& wait) {
    // In front for the keys means holding the keyboard focus: the window
    // manager may call the target active while the focus is still elsewhere.
    const std::optional<RunningApplication> front = Workspace::shared().keyboardFocusApplication();
    const RunningApplication& target = wait->target;
    // Either the process or the window may match. Zero means unknown and is left out, otherwise
    // two unknown ids would count as equal: a target with pid 0 and window 42 matches by its
    // window alone.
    if (front && ((target.pid != 0 && front->pid == target.pid) ||
                  (target.window != 0 && front->window == target.window))) {
        qCInfo(lcPaste).noquote() << "✅ 已确认目标应用激活:" << wait->name;
        wait->then();
        return;
    }
    if (wait->checks == 0) {
        qCInfo(lcPaste).noquote() << "⏳ 等待目标应用激活:" << wait->name;
    }
    // Counted before the timer is set. With 300 ms and 10 ms the limit is 30: check 1 runs at 0
    // ms, check 30 at about 290 ms, and the timer after it finds 30 >= 30 and gives up at about
    // 300 ms.
    ++wait->checks;
    QTimer::singleShot(activationCheckIntervalMs, this, [this, wait] {
        if (wait->checks >= activationTimeoutMs / activationCheckIntervalMs) {
            qCWarning(lcPaste) << "⚠️ 等待目标应用激活超时，仍然发送粘贴事件";
            // A timeout still continues, so the keys are sent and the panel is restored in either
            // case.
            wait->then();
            return;
        }
        checkActivation(wait);
    });
}

void PasteService::sendPasteKeyCommand(const std::optional<RunningApplication>& target) {
    // The keys go to the window with the focus; a terminal pastes with keys of its own.
    std::optional<RunningApplication> receiver = Workspace::shared().keyboardFocusApplication();
    // When the focus cannot be told, the remembered target decides which keys are used.
    if (!receiver) {
        receiver = target;
    }
    const PasteKeystroke keystroke = TerminalApps::pasteKeystroke(receiver);
    const QString keys = keystrokeName(keystroke);
    qCInfo(lcPaste).noquote() << QStringLiteral("⌨️ 发送 ") + keys + QStringLiteral(" 键盘事件");
    // The name is looked up for the log only; the keystroke is already chosen and goes out even if
    // no application is found.
    const ActiveApp app = getCurrentActiveApp();
    if (!app.name) {
        qCWarning(lcPaste) << "⚠️ 无法确认目标应用，继续粘贴";
    } else {
        qCInfo(lcPaste).noquote() << "🎯 目标应用:" << *app.name;
    }
    if (keystroke == PasteKeystroke::shiftInsert) {
        // Shift+Insert pastes the PRIMARY selection: give it the clip too.
        if (!PrimarySelection::shared().write(lastWrittenContent_)) {
            qCWarning(lcPaste) << "⚠️ 无法写入 PRIMARY 选区，终端可能粘贴旧内容";
        }
    }
    if (!KeyEventPoster::shared().postPasteShortcut(keystroke)) {
        qCWarning(lcPaste) << "⚠️ 粘贴键盘事件发送失败";
        return;
    }
    qCInfo(lcPaste) << "✅ 粘贴键盘事件已发送";
}

QString PasteService::keystrokeName(PasteKeystroke keystroke) {
    switch (keystroke) {
    case PasteKeystroke::controlV:
        return QStringLiteral("Ctrl+V");
    case PasteKeystroke::shiftInsert:
        return QStringLiteral("Shift+Insert");
    case PasteKeystroke::controlShiftV:
        return QStringLiteral("Ctrl+Shift+V");
    }
    return QString();
}

PasteService::ActiveApp PasteService::getCurrentActiveApp() {
    const std::optional<RunningApplication> front = Workspace::shared().frontmostApplication();
    if (!front) {
        qCWarning(lcPaste) << "⚠️ 无法获取当前活跃应用信息";
        return {};
    }
    // Empty strings become absent values, so a caller has one way to test for an unknown name or
    // id.
    ActiveApp app;
    if (!front->name.isEmpty()) {
        app.name = front->name;
    }
    if (!front->identifier.isEmpty()) {
        app.appId = front->identifier;
    }
    qCInfo(lcPaste).noquote() << QStringLiteral("%1 (%2)").arg(app.name.value_or(QStringLiteral("Unknown")),
                                                              app.appId.value_or(QStringLiteral("Unknown")));
    return app;
}

// ---- Writers ----

std::optional<PasteService::FilePart> PasteService::filePart(const ClipRecord& record) const {
    // Only describes the read; the files are touched when part.read is called. That function runs
    // off the main thread, so it captures copies of the paths and neither the record nor the
    // service.
    FilePart part;
    if (record.type == ClipRecordType::image) {
        if (!record.imageFilePath) return std::nullopt;
        const QString path = *record.imageFilePath;
        part.what = QStringLiteral("image pasted: ") + path;
        part.paths = {path};
        part.read = [path] { return FileRead{{}, ClipboardWriter::imageContent(path)}; };
        return part;
    }
    if (record.type != ClipRecordType::files && record.type != ClipRecordType::video) return std::nullopt;
    for (const FileRecord& file : filesOf(record)) part.paths.append(file.path);
    if (part.paths.isEmpty()) return std::nullopt;
    // Text that names the read: three paths starting with /a give "files pasted: /a and 2 more".
    part.what = QStringLiteral("files pasted: ") + part.paths.first() +
                (part.paths.size() > 1 ? QStringLiteral(" and %1 more").arg(part.paths.size() - 1) : QString());
    part.read = [paths = part.paths] {
        FileRead read;
        for (const QString& path : paths) {
            if (FileUtils::existsOnDisk(path)) read.existing.append(path);
        }
        return read;
    };
    return part;
}

bool PasteService::writeFromFiles(const ClipRecord& record, const QStringList& paths,
                                  const std::optional<FileRead>& read) {
    if (record.type == ClipRecordType::image) {
        return writeImageToClipboard(record, read ? read->image : std::nullopt);
    }
    // An answered read with no existing entries stays an empty list and fails the write, while no
    // answer stays none and leads to the stored paths.
    return writeFilesToClipboard(paths, read ? std::optional(read->existing) : std::nullopt);
}

QList<FileRecord> PasteService::filesOf(const ClipRecord& record) const {
    if (record.filesLoaded) {
        return record.files.value_or(QList<FileRecord>());
    }
    // A list row carries no files: read them from the store.
    if (std::shared_ptr<ClipRecordStorageService> store = clipRecordStorageService_.lock()) {
        // Asked for by record id; if the store is gone the list is empty, and filePart then
        // reports nothing to read.
        return ClipRecordQueries(store->modelContainer()).files(record.id);
    }
    return {};
}

bool PasteService::copyToClipboard(const ClipRecord& record) {
    switch (record.type) {
    case ClipRecordType::text:
    case ClipRecordType::color:
    case ClipRecordType::link:
        if (!record.text) {
            qCCritical(lcPaste) << "❌ 文本卡片没有内容";
            return false;
        }
        return writeTextToClipboard(*record.text);
    case ClipRecordType::image:
        // Tested before the shared branch so that a missing image gets its own message instead of
        // the one about file paths.
        if (!record.imageFilePath) {
            qCCritical(lcPaste) << "❌ 找不到图片数据";
            return false;
        }
        [[fallthrough]];
    case ClipRecordType::files:
    case ClipRecordType::video: {
        const std::optional<FilePart> part = filePart(record);
        if (!part) {
            qCCritical(lcPaste) << "❌ 找不到文件路径";
            return false;
        }
        // Unlike paste(), this waits for the read on the calling thread, up to the bound, because
        // the caller gets the result as the return value.
        return writeFromFiles(record, part->paths,
                              FileLooks::within<FileRead>(part->what, part->paths, ClipItemLooks::bound, part->read));
    }
    case ClipRecordType::richText:
        if (!record.richText) {
            qCCritical(lcPaste) << "❌ 找不到富文本数据";
            return false;
        }
        // A clip without a stored format is taken as RTF. Missing plain text becomes an empty
        // string, which richTextContent leaves out of the offer.
        return writeRichTextToClipboard(*record.richText, record.richTextFormat.value_or(RichTextFormat::rtf),
                                         record.text.value_or(QString()));
    }
    return false;
}

std::optional<QString> PasteService::plainTextContent(const ClipRecord& record) {
    switch (record.type) {
    case ClipRecordType::text:
    case ClipRecordType::richText:
    case ClipRecordType::color:
    case ClipRecordType::link:
        return record.text;
    case ClipRecordType::files:
    case ClipRecordType::video: {
        QStringList paths;
        for (const FileRecord& file : record.files.value_or(QList<FileRecord>())) {
            paths.append(file.path);
        }
        if (paths.isEmpty()) {
            return std::nullopt;
        }
        // One path on each line: /a and /b give "/a\n/b".
        return paths.join(QLatin1Char('\n'));
    }
    case ClipRecordType::image:
        return std::nullopt;
    }
    return std::nullopt;
}

bool PasteService::writeWithMarker(ClipboardContent content) {
    // The marker goes last, behind the clip's own types, and lets a reader of the clipboard
    // recognise this write as the application's own.
    content.append(ClipboardMarker::format());
    if (!Clipboard::general().write(content)) {
        return false;
    }
    // Kept only after a successful write, so a failed one leaves the content of the write before
    // in place. The marker is part of it and therefore reaches PRIMARY too.
    lastWrittenContent_ = std::move(content);
    return true;
}

bool PasteService::writeTextToClipboard(const QString& text) {
    qCInfo(lcPaste) << "📋 开始复制文本到剪贴板";
    if (!writeWithMarker(ClipboardWriter::textContent(text))) {
        qCCritical(lcPaste) << "❌ 写入文本失败";
        return false;
    }
    return true;
}

bool PasteService::writeImageToClipboard(const ClipRecord& record, const std::optional<ClipboardContent>& content) {
    qCInfo(lcPaste) << "🖼️ 开始粘贴图片";
    if (!record.imageFilePath) {
        qCCritical(lcPaste) << "❌ 找不到图片路径";
        return false;
    }
    const QString& path = *record.imageFilePath;  // stored canonical
    // None stands both for an image that could not be read or decoded and for a read that gave no
    // answer in time.
    if (!content) {
        qCCritical(lcPaste).noquote() << "❌ 无法从文件路径获取图片:" << path + ", recordID=" + record.idText();
        return false;
    }
    if (!writeWithMarker(*content)) {
        qCCritical(lcPaste) << "❌ 写入图片失败";
        return false;
    }
    return true;
}

bool PasteService::writeRichTextToClipboard(const QString& richText, RichTextFormat format, const QString& plainText) {
    qCInfo(lcPaste).noquote() << "📝 开始粘贴富文本:" << rawValue(format);
    if (!writeWithMarker(ClipboardWriter::richTextContent(richText, format, plainText))) {
        qCCritical(lcPaste) << "❌ 设置富文本数据失败";
        qCCritical(lcPaste) << "❌ 富文本粘贴设置失败";
        return false;
    }
    qCInfo(lcPaste) << "✅ 富文本数据已设置";
    return true;
}

bool PasteService::writeFilesToClipboard(const QStringList& paths, const std::optional<QStringList>& found) {
    qCInfo(lcPaste).noquote() << "📁 开始粘贴文件:" << paths.size();
    if (!found) {
        qCWarning(lcPaste).noquote() << "⚠️ 文件系统未应答，按保存的路径粘贴:" << paths.join(u' ');
    }
    // Without an answer the stored paths are taken as they are, since a slow file system does not
    // prove that the files are gone.
    const QStringList existing = found.value_or(paths);
    if (existing.isEmpty()) {
        qCCritical(lcPaste) << "❌ 没有可粘贴的有效文件";
        return false;
    }
    // A partial loss does not stop the paste: with three stored paths and two found, it logs 2/3
    // and writes the two.
    if (existing.size() < paths.size()) {
        qCWarning(lcPaste).noquote() << QStringLiteral("⚠️ 部分文件不存在: %1/%2").arg(existing.size()).arg(paths.size());
    }
    if (!writeWithMarker(ClipboardWriter::filesContent(existing))) {
        qCCritical(lcPaste) << "❌ 写入文件失败";
        return false;
    }
    qCInfo(lcPaste) << "✅ 文件粘贴已设置";
    return true;
}
