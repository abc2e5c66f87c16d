#include "Services/Capture/ClipboardMonitor.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Workspace/Workspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/Capture/IgnoreAppsService.h"
#include "Models/ImageInput.h"
#include "Services/Capture/OtherDeviceClipboard.h"
#include "Services/Enrichment/LinkMediaEnrichment.h"
#include "Services/Capture/SoundEffectService.h"
#include "Services/App/TrayNotices.h"
#include "Services/Store/UsageStatsStorageService.h"
#include "Storage/Settings/SettingsKeys.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/Images/ImageUtils.h"
#include "Base/Logging.h"
#include "Base/QueuedCall.h"
#include "Utils/TerminalApps.h"
#include "Utils/TraceMarks.h"
#include "Utils/ClipboardData/ClipboardMarker.h"

#include <QFileInfo>

#include <cmath>

PELU_LOGGING_CATEGORY(lcMonitor, "pasteboard-monitor")

namespace Resolver = ClipboardSnapshotResolver;


ClipboardMonitor::ClipboardMonitor(QObject* parent) : ClipboardMonitor(Clipboard::general(), parent) {
    // The workspace follows which application is in front from now on, so a
    // copy made while our panel is in front can be given to the one before it.
    Workspace::shared();
}

ClipboardMonitor::ClipboardMonitor(Clipboard& clipboard, QObject* parent)
    : QObject(parent), clipboard_(clipboard), lastChangeCount_(clipboard.changeCount()) {
    pollTimer_.setSingleShot(true);
    pollTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pollTimer_, &QTimer::timeout, this, &ClipboardMonitor::pollClipboard);
    reader_.setMaxThreadCount(1);
    reader_.setExpiryTimeout(-1);
    // Posted to the main thread; posted calls die with the monitor.
    changeListener_ = clipboard_.setChangeListener(
        [this] { QueuedCall::post(this, [this] { clipboardChanged(); }); });
}

ClipboardMonitor::~ClipboardMonitor() {
    clipboard_.removeChangeListener(changeListener_);
    stopMonitoring();
    reader_.waitForDone();
}

ClipRecordSource ClipboardMonitor::remoteClipboardSource() {
    return OtherDeviceClipboard::source();
}

void ClipboardMonitor::setIgnoreAppsService(IgnoreAppsService* service) {
    ignoreAppsService_ = service;
}

void ClipboardMonitor::setClipRecordStorageService(std::weak_ptr<ClipRecordStorageService> service) {
    clipRecordStorageService_ = std::move(service);
}

void ClipboardMonitor::setSoundEffectService(SoundEffectService* service) {
    soundEffectService_ = service;
}

void ClipboardMonitor::setUsageStatsStorageService(std::weak_ptr<UsageStatsStorageService> service) {
    usageStatsStorageService_ = std::move(service);
}

void ClipboardMonitor::setLinkMediaEnrichment(std::weak_ptr<LinkMediaEnrichment> enrichment) {
    linkMediaEnrichment_ = std::move(enrichment);
}

// ---- Polling ----

void ClipboardMonitor::startMonitoring(double interval) {
    if (isMonitoring_) {
        qCWarning(lcMonitor) << "⚠️ 剪贴板监听已在运行";
        return;
    }
    const double seconds = std::isfinite(interval) && interval > 0 ? interval : 0.5;
    intervalMs_ = int(std::lround(seconds * 1000));
    qCInfo(lcMonitor).noquote() << QStringLiteral("🚀 开始监听剪贴板，间隔 %1 秒，当前 changeCount: %2")
                                       .arg(seconds)
                                       .arg(clipboard_.changeCount());
    isMonitoring_ = true;
    if (!pollInFlight_) {
        scheduleNextPoll(0);  // the first poll at once
    }
    qCInfo(lcMonitor) << "✅ 剪贴板轮询已启动";
}

void ClipboardMonitor::stopMonitoring() {
    qCInfo(lcMonitor) << "🛑 停止监听剪贴板";
    isMonitoring_ = false;
    pollTimer_.stop();
    qCInfo(lcMonitor) << "✅ 剪贴板监听已停止";
}

void ClipboardMonitor::scheduleNextPoll(int delayMs) {
    if (isMonitoring_) {
        pollTimer_.start(delayMs);
    }
}

void ClipboardMonitor::scheduleIdlePoll() {
    // A clipboard that tells of every change is not polled while nothing
    // happens: the process sleeps until the next copy.
    if (clipboard_.reportsChanges()) {
        pollTimer_.stop();
        return;
    }
    scheduleNextPoll(intervalMs_);
}

void ClipboardMonitor::clipboardChanged() {
    // While a change is being handled, finishChange() polls again at once.
    if (isMonitoring_ && !pollInFlight_) {
        scheduleNextPoll(0);
    }
}

void ClipboardMonitor::pollClipboard() {
    if (!isMonitoring_ || pollInFlight_) {
        return;
    }
    const qint64 count = clipboard_.changeCount();
    if (count == lastChangeCount_) {
        scheduleIdlePoll();
        return;
    }
    qCInfo(lcMonitor).noquote() << QStringLiteral("📋 剪贴板变化: %1 → %2").arg(lastChangeCount_).arg(count);
    lastChangeCount_ = count;

    SampleInputs inputs;
    inputs.saveRemoteClipboardContent = SettingsStore::shared().value(SettingsKeys::saveRemoteClipboardContent);
    inputs.hasIgnoreList = !ignoreAppsService_.isNull();
    if (ignoreAppsService_) {
        inputs.ignoreApps = ignoreAppsService_->ignoreApps();
    }
    inputs.lastCapture = lastCapture_;
    inputs.lastIgnoredFingerprint = lastIgnoredFingerprint_;
    pollInFlight_ = true;
    // The reader hands its result over itself, as a marked call, rather than
    // through a future: a future's result goes with whichever holder of the
    // future lets go last, which Qt decides, and it may be the reader's thread
    // after the main thread read it, ordered only by Qt's count of references,
    // which ThreadSanitizer does not see. This way the result is made, handed
    // over and freed in our code. The task is marked the same way on its way
    // to the reader, whose pool takes it under a lock of Qt's. The monitor
    // waits for its reader before it goes, and a call still posted then goes
    // with it, unrun.
    reader_.start(QueuedCall::Marked([this, inputs] {
        SampleResult sampled = makeSnapshot(inputs);
        QueuedCall::post(this, [this, result = std::move(sampled)] {
            // The count of the content actually sampled is the one handled, so a
            // change between the poll's read and the sample is not taken twice.
            if (result.sampledChangeCount) {
                lastChangeCount_ = *result.sampledChangeCount;
            }
            if (!result.ignoredFingerprint.isEmpty()) {
                lastIgnoredFingerprint_ = result.ignoredFingerprint;
            }
            if (result.refusedAnswerSize > 0) {
                TrayNotices::shared().reportOversizedCopy();
            }
            if (!result.snapshot) {
                finishChange();
                return;
            }
            qCInfo(lcMonitor) << "💾 开始保存剪贴板内容";
            handleSnapshot(*result.snapshot, result.snapshot->content, result.snapshot->fallbackKinds,
                           [this] { finishChange(); });
        });
    }));
}

void ClipboardMonitor::finishChange() {
    pollInFlight_ = false;
    Q_EMIT changeHandled(lastChangeCount_);
    // A copy made while this one was stored is sampled now, before the next
    // copy can replace it.
    if (clipboard_.changeCount() != lastChangeCount_) {
        scheduleNextPoll(0);
    } else {
        scheduleIdlePoll();
    }
}

// ---- Sampling (reader thread) ----

ClipboardMonitor::SampleResult ClipboardMonitor::makeSnapshot(const SampleInputs& inputs) {
    TraceInterval signpost(TraceMarks::traceMarker(), "Pasteboard Snapshot");
    SampleResult result;
    // Forget refusals and reads cut short of earlier reads.
    clipboard_.takeRefusedAnswerSize();
    clipboard_.takeReadCutShort();
    const qint64 changeCount = clipboard_.changeCount();
    const QStringList types = clipboard_.types();
    // Right after the copy, while the window it was made in is most likely still in front.
    const quint32 ownerWindowInFront = clipboard_.ownerWindowInFront();
    result.sampledChangeCount = changeCount;
    if (clipboard_.changeCount() != changeCount || clipboard_.takeReadCutShort()) {
        // A new owner took over while the old one was asked (the read ends
        // at once then): the new content is sampled by the next poll, once
        // the change is counted.
        qCInfo(lcMonitor) << "⚠️ 采样期间剪贴板已变化，丢弃本次快照";
        return result;
    }

    if (ClipboardMarker::hasMarker(types)) {
        qCInfo(lcMonitor) << "⏭️ 发现内部标记，跳过本次变化";
        return result;
    }
    if (Resolver::isMarkedSecret(clipboard_, types)) {
        qCInfo(lcMonitor) << "🔒 密码管理器标记为机密的内容，不保存";
        return result;
    }

    const bool isRemote = isFromOtherDevice();
    ClipRecordSource source;
    std::optional<RunningApplication> ownerApplication;  // the clipboard owner's, when known
    if (isRemote) {
        if (!inputs.saveRemoteClipboardContent) {
            qCInfo(lcMonitor) << "⏭️ 设置已关闭其他设备内容的保存，跳过";
            return result;
        }
        source = remoteClipboardSource();
    } else {
        ownerApplication = getOwnerApplication();
        source = getSourceApplication(ownerApplication)
                     .value_or(ClipRecordSource{QStringLiteral("Unknown"), QStringLiteral("Unknown")});
    }
    qCInfo(lcMonitor).noquote() << QStringLiteral("📱 来源应用: %1 (%2)").arg(source.name, source.appId);

    if (!isRemote) {
        if (!inputs.hasIgnoreList) {
            qCCritical(lcMonitor) << "❌ 忽略应用服务未初始化";
            return result;
        }
        if (IgnoreAppsService::listContains(inputs.ignoreApps, source.appId)) {
            qCInfo(lcMonitor).noquote() << "🙈 应用在忽略列表中，跳过:" << source.name;
            // When the program quits, the desktop's clipboard manager may take
            // this content over under its own name: it is passed over then too.
            const QList<ContentKind> kinds = Resolver::advertisedContentKinds(types);
            if (const std::optional<ResolvedContent> content = Resolver::resolvedContent(clipboard_, types, kinds)) {
                result.ignoredFingerprint = Resolver::fingerprint(*content);
            }
            return result;
        }
    }

    const QList<ContentKind> kinds = Resolver::advertisedContentKinds(types);
    std::optional<ResolvedContent> content = Resolver::resolvedContent(clipboard_, types, kinds);
    if (const qint64 refused = clipboard_.takeRefusedAnswerSize(); !content && refused > 0) {
        qCWarning(lcMonitor).noquote() << QStringLiteral("⚠️ 剪贴板内容过大（至少 %1 字节，上限 %2 字节），不保存")
                                              .arg(refused)
                                              .arg(Clipboard::maximumAnswerSize);
        result.refusedAnswerSize = refused;
        return result;
    }
    if (!content) {
        qCInfo(lcMonitor) << "⚠️ 没有找到可保存的内容";
        return result;
    }
    if (clipboard_.changeCount() != changeCount || clipboard_.takeReadCutShort()) {
        // Part of it may come from the new owner.
        qCInfo(lcMonitor) << "⚠️ 采样期间剪贴板已变化，丢弃本次快照";
        return result;
    }
    QByteArray fingerprint = Resolver::fingerprint(*content);
    if (isRetakenWithoutCopy(inputs, changeCount, *content, fingerprint, ownerWindowInFront,
                             TerminalApps::isTerminal(ownerApplication))) {
        qCInfo(lcMonitor) << "🚪 程序关闭窗口时重新占用了刚保存的内容，不是新的复制";
        return result;
    }
    if (!inputs.lastCapture.fingerprint.isEmpty() && fingerprint == inputs.lastCapture.fingerprint &&
        clipboard_.ownerIsClipboardManager()) {
        qCInfo(lcMonitor) << "📥 剪贴板管理器接管了刚保存的内容，不是新的复制";
        return result;
    }
    if (!inputs.lastIgnoredFingerprint.isEmpty() && fingerprint == inputs.lastIgnoredFingerprint &&
        clipboard_.ownerIsClipboardManager()) {
        qCInfo(lcMonitor) << "🙈 剪贴板管理器接管了忽略列表中应用的内容，跳过";
        return result;
    }
    ClipboardSnapshot snapshot;
    snapshot.source = source;
    snapshot.isRemoteClipboard = isRemote;
    snapshot.changeCount = changeCount;
    snapshot.ownerWindow = clipboard_.ownerWindow();
    snapshot.ownerWindowInFront = ownerWindowInFront;
    snapshot.primaryAtTake = clipboard_.primaryAtTake();
    snapshot.fallbackKinds = Resolver::kindsAfter(kinds, content->kind);
    snapshot.content = std::move(*content);
    snapshot.fingerprint = std::move(fingerprint);
    result.snapshot = std::move(snapshot);
    return result;
}

bool ClipboardMonitor::isRetakenWithoutCopy(const SampleInputs& inputs, qint64 changeCount,
                                            const ResolvedContent& content, const QByteArray& fingerprint,
                                            quint32 ownerWindowInFront, bool ownerIsTerminal) {
    const LastCapture& last = inputs.lastCapture;
    // The program still held the clipboard: nobody else took it in between.
    if (last.fingerprint.isEmpty() || changeCount != last.changeCount + 1 || fingerprint != last.fingerprint ||
        !clipboard_.ownerMadeWindow(last.ownerWindow)) {
        return false;
    }
    // A terminal tearing down a tab or a window takes every selection it
    // holds again at once (the line the user selected to copy it with it);
    // a copy takes the clipboard alone. A terminal copies only what is
    // selected in it and drops its highlight when another program takes the
    // primary selection; another program may keep its text highlighted then,
    // and the same key copies it again.
    if (clipboard_.ownerTookPrimaryToo() || (ownerIsTerminal && isRetakenAfterTheSelectionMoved(last, content))) {
        return true;
    }
    // The window it had in front at the copy has closed, and the user is not
    // at work in another window of it: one open in front now is where the
    // user copied the same content again.
    return last.ownerWindowInFront != 0 && clipboard_.windowClosed(last.ownerWindowInFront) &&
           (ownerWindowInFront == 0 || ownerWindowInFront == last.ownerWindowInFront);
}

bool ClipboardMonitor::isRetakenAfterTheSelectionMoved(const LastCapture& last, const ResolvedContent& content) {
    // Only after a copy made while its program held the primary selection,
    // as a terminal does: a program that copies with nothing of its own
    // selected (a copy button) may well copy the same again so.
    if (content.kind != ContentKind::text || !last.primaryAtTake || !last.primaryAtTake->ownersProgram) {
        return false;
    }
    const std::optional<Clipboard::PrimaryAtTake> now = clipboard_.primaryAtTake();
    if (!now || now->changes == last.primaryAtTake->changes) {
        return false;  // what was selected at the copy still is: copied again
    }
    if (!now->ownersProgram) {
        return true;
    }
    // Selected again and copied again, or another text selected in another tab.
    const std::optional<QByteArray> selected = clipboard_.ownersPrimaryText();
    return selected && QString::fromUtf8(*selected) != content.text;
}

bool ClipboardMonitor::isFromOtherDevice() {
    // The program that owns the clipboard brings copies from other devices.
    const quint32 owner = clipboard_.ownerWindow();
    if (!owner) {
        return false;
    }
    const std::optional<WindowProgram> program = Workspace::shared().programOfWindow(owner);
    return program && OtherDeviceClipboard::isDeliveredBy(*program);
}

std::optional<RunningApplication> ClipboardMonitor::getOwnerApplication() {
    // The application that took the clipboard, as the X server names its window.
    if (const quint32 owner = clipboard_.ownerWindow()) {
        return Workspace::shared().applicationForWindow(owner);
    }
    return std::nullopt;
}

std::optional<ClipRecordSource> ClipboardMonitor::getSourceApplication(
    const std::optional<RunningApplication>& ownerApplication) {
    // The one in front is only a guess, used when the owner's application is
    // not known, and the guess is never ourselves: our panel in front says
    // nothing of who copied, the application in front before it is the better
    // guess.
    std::optional<RunningApplication> app = ownerApplication;
    if (!app) {
        app = Workspace::shared().frontmostApplicationOtherThanOurs();
    }
    if (!app || app->name.isEmpty()) {
        return std::nullopt;
    }
    return ClipRecordSource{app->name, app->identifier};
}

std::optional<ClipboardMonitor::ResolvedContent> ClipboardMonitor::resolveFallbackContent(
    qint64 changeCount, const QList<ContentKind>& kinds) {
    if (kinds.isEmpty()) {
        return std::nullopt;
    }
    if (clipboard_.changeCount() != changeCount) {
        qCInfo(lcMonitor) << "⚠️ 保存失败后剪贴板已变化，不再读取备选内容";
        return std::nullopt;
    }
    return Resolver::resolvedContent(clipboard_, clipboard_.types(), kinds);
}

// ---- Storing (main thread) ----

void ClipboardMonitor::handleSnapshot(const ClipboardSnapshot& snapshot, const ResolvedContent& content,
                                       const QList<ContentKind>& remaining, const std::function<void()>& finished) {
    save(content, snapshot, [this, snapshot, remaining, finished](bool saved) {
        if (saved) {
            lastCapture_ = {snapshot.fingerprint, snapshot.changeCount, snapshot.ownerWindow,
                            snapshot.ownerWindowInFront, snapshot.primaryAtTake};
            finished();
            return;
        }
        // Handed over both ways as the sample is, and for the same reason.
        reader_.start(QueuedCall::Marked([this, snapshot, remaining, finished] {
            std::optional<ResolvedContent> resolved = resolveFallbackContent(snapshot.changeCount, remaining);
            QueuedCall::post(this, [this, snapshot, remaining, finished, next = std::move(resolved)] {
                if (!next) {
                    qCInfo(lcMonitor) << "⚠️ 所有候选内容都无法保存";
                    finished();
                    return;
                }
                handleSnapshot(snapshot, *next, Resolver::kindsAfter(remaining, next->kind), finished);
            });
        }));
    });
}

void ClipboardMonitor::save(const ResolvedContent& content, const ClipboardSnapshot& snapshot, Done done) {
    switch (content.kind) {
    case ContentKind::files: saveFiles(content.files, content.folders, snapshot, std::move(done)); return;
    case ContentKind::image: saveImage(content.image, snapshot, std::move(done)); return;
    case ContentKind::text: saveText(content, snapshot, std::move(done)); return;
    }
}

void ClipboardMonitor::saveFiles(const QList<QUrl>& files, const QList<QUrl>& folders, const ClipboardSnapshot& snapshot,
                                 Done done) {
    const bool singleImageFile =
        files.size() == 1 && ImageUtils::isImageFileExtension(QFileInfo(files.first().toLocalFile()).suffix());
    if (!singleImageFile) {
        saveFilesAsFiles(files, folders, snapshot, std::move(done));
        return;
    }
    const QString path = files.first().toLocalFile();
    qCInfo(lcMonitor) << "🖼️ 单个图片文件，按图片保存";
    playCopySoundIfNeeded(snapshot.isRemoteClipboard);
    std::shared_ptr<ClipRecordStorageService> store = clipRecordStorageService_.lock();
    if (!store) {
        done(false);
        return;
    }
    store->addImage(snapshot.source, ImageInput::fromFilePath(path))
        .then(this, [this, files, folders, snapshot, done](const std::optional<QUuid>& id) {
            if (!id) {
                // A file that only looks like an image is still a file: keep it
                // as one before trying what else the clipboard offers.
                qCInfo(lcMonitor) << "⚠️ 图片文件无法解码，改为按文件保存";
                saveFilesAsFiles(files, folders, snapshot, done);
                return;
            }
            recordCopy(snapshot.source, ClipRecordType::image, *id, done);
        });
}

void ClipboardMonitor::saveFilesAsFiles(const QList<QUrl>& files, const QList<QUrl>& folders,
                                        const ClipboardSnapshot& snapshot, Done done) {
    ClipRecordType statisticKind = ClipRecordType::files;
    // The resolver looked at the entries, through the name's own bytes (a
    // folder named in Latin-1 is a folder too): nothing here waits on them.
    if (files.size() == 1 && !folders.contains(files.first())) {
        if (std::shared_ptr<LinkMediaEnrichment> media = linkMediaEnrichment_.lock();
            media && media->canGenerateThumbnail(files.first().toLocalFile())) {
            statisticKind = ClipRecordType::video;
        }
    }
    qCInfo(lcMonitor).noquote() << QStringLiteral("📁 检测到 %1 个文件").arg(files.size());
    playCopySoundIfNeeded(snapshot.isRemoteClipboard);
    std::shared_ptr<ClipRecordStorageService> store = clipRecordStorageService_.lock();
    if (!store) {
        done(false);
        return;
    }
    store->addFiles(snapshot.source, files)
        .then(this, [this, snapshot, statisticKind, done](const std::optional<QUuid>& id) {
            if (!id) {
                done(false);
                return;
            }
            recordCopy(snapshot.source, statisticKind, *id, done);
        });
}

void ClipboardMonitor::saveImage(const QByteArray& data, const ClipboardSnapshot& snapshot, Done done) {
    qCInfo(lcMonitor) << "🖼️ 按图片保存图片数据";
    playCopySoundIfNeeded(snapshot.isRemoteClipboard);
    std::shared_ptr<ClipRecordStorageService> store = clipRecordStorageService_.lock();
    if (!store) {
        done(false);
        return;
    }
    store->addImage(snapshot.source, ImageInput::fromData(data))
        .then(this, [this, snapshot, done](const std::optional<QUuid>& id) {
            if (!id) {
                done(false);
                return;
            }
            recordCopy(snapshot.source, ClipRecordType::image, *id, done);
        });
}

void ClipboardMonitor::saveText(const ResolvedContent& text, const ClipboardSnapshot& snapshot, Done done) {
    std::shared_ptr<ClipRecordStorageService> store = clipRecordStorageService_.lock();
    if (!store) {
        qCCritical(lcMonitor) << "❌ 剪贴板存储服务未初始化";
        done(false);
        return;
    }
    playCopySoundIfNeeded(snapshot.isRemoteClipboard);
    store->addCapturedText(snapshot.source, text.text, text.richText, text.richTextFormat)
        .then(this, [this, snapshot, done](const std::optional<ClipRecordStorageService::CapturedTextInsertResult>& result) {
            if (!result) {
                qCInfo(lcMonitor) << "⚠️ 保存文本失败";
                done(false);
                return;
            }
            recordCopy(snapshot.source, result->contentType, result->recordID, done);
        });
}

void ClipboardMonitor::recordCopy(const ClipRecordSource& source, ClipRecordType type, const QUuid& id, Done done) {
    std::shared_ptr<UsageStatsStorageService> usage = usageStatsStorageService_.lock();
    if (!usage) {
        done(true);
        return;
    }
    usage->recordCopy(source, type, id).then(this, [done] { done(true); });
}

void ClipboardMonitor::playCopySoundIfNeeded(bool isRemoteClipboard) {
    if (isRemoteClipboard) {
        qCInfo(lcMonitor) << "🔕 通用剪贴板内容静默保存";
        return;
    }
    if (soundEffectService_) {
        soundEffectService_->playCopySoundEffect();
    }
}
