#include "PeluApp.h"

#include "AppLifecycle.h"
#include "ChildSignals.h"
#include "PeluAppSingleInstance.h"
#include "StopDeadline.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Media/MediaModule.h"
#include "Platform/WebEngine/WebEngineShareContext.h"
#include "Platform/Windows/DisplayServer.h"
#include "Platform/Workspace/SessionManagerLink.h"
#include "Views/Shell/MainWindowManager.h"
#include "Views/Shell/TrayService.h"
#include "Views/Shell/Services.h"
#include "Services/Capture/ClipboardMonitor.h"
#include "Services/App/TrayNotices.h"
#include "Views/Shell/WindowPresenter.h"
#include "States/AppState.h"
#include "Storage/Clips/ModelContainer.h"
#include "Utils/Assets.h"
#include "Base/Constants.h"
#include "Utils/Localization/KeyNameTranslator.h"
#include "Utils/Localization/L10n.h"
#include "Utils/Localization/L10nQtTranslator.h"
#include "Base/Logging.h"
#include "Base/StopSignals.h"
#include "Platform/Modules/LazyModule.h"
#include "Utils/Enrichment/WebPageMetadataFetcher.h"
#include "Utils/Enrichment/HttpTransfer.h"
#include "Utils/FileLooks.h"
#include "Utils/Images/ImageRenderCache.h"
#include "Utils/InterruptibleDevice.h"
#include "Services/Store/ClipRecordBackgroundJobs.h"
#include "Storage/Clips/StoreWorker.h"
#include "Platform/WebEngine/WebEngineModule.h"
#include "Views/MainWindow/MainWindow.h"
#include "Views/Preferences/PreferencesWindow.h"
#include "Views/Statistics/UsageWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFile>
#include <QThreadPool>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

PELU_LOGGING_CATEGORY(lcApp, "app")

namespace {

// SIGTERM, SIGINT and SIGHUP end the event loop cleanly: one byte goes into a socket
// pair, and the event loop reads it and quits. This is in place before
// anything slow happens; a signal that comes before the event loop runs waits
// in the socket, and the loop quits as soon as it starts.
//
// One thread of our own takes them, waiting for nothing else: every other
// thread keeps them blocked, as the threads started later inherit. Otherwise
// the kernel hands the signal to whichever thread is running, and a thread
// that is held up (in a library's own wait, or under a sanitizer that keeps
// a handler until that thread next calls into the C library) would keep the
// stop from beginning at all. The programs started from those threads begin
// with them open all the same, and a child of fork() that runs on without an
// exec has them open at their defaults (ChildSignals).
//
// A SIGHUP that is ignored as Pelu starts (nohup) is left as it is: neither
// blocked, which would keep it for the taking thread (Linux never discards a
// blocked signal, ignored or not), nor caught. Pelu then outlives its
// terminal, and the programs it starts inherit the ignoring, as nohup means.
int terminationSockets[2] = {-1, -1};
sigset_t takenSignals;  // set before the taking thread starts, never after

sigset_t terminationSignals() { return takenSignals; }

void onTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationSockets[0], &byte, 1);
    errno = savedErrno;
    // The bound on the stop counts from here, even while the event loop is
    // held up and has not read the byte yet.
    StopDeadline::beginFromSignal();
}

void takeTerminationSignals() {
    ::pthread_setname_np(::pthread_self(), "stop-signals");
    const sigset_t signals = terminationSignals();
    for (;;) {
        const int signal = ::sigwaitinfo(&signals, nullptr);
        if (signal > 0) {
            onTerminationSignal(signal);
        }
    }
}

// Started with SIGHUP ignored (nohup), Pelu has the web engine start its
// helpers through a program of its own that keeps SIGHUP ignored in them (the
// web engine sets it back to its default as each starts). It lies where the
// modules do; a helper program the user named is left as it is.
void keepSighupIgnoredInTheWebEngine() {
    if (terminationSockets[0] < 0 || sigismember(&takenSignals, SIGHUP) ||
        !qEnvironmentVariableIsEmpty("QTWEBENGINEPROCESS_PATH")) {
        return;
    }
    const QString helper = LazyModule("pelu-web-process", "the web engine's helper program").filePath();
    if (QFileInfo(helper).isExecutable()) {
        qputenv("QTWEBENGINEPROCESS_PATH", QFile::encodeName(helper));
    }
}

}  // namespace

void PeluApp::catchTerminationSignals() {
    if (terminationSockets[0] >= 0) {
        return;  // caught already
    }
    ChildSignals::prepare();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, terminationSockets) != 0) {
        terminationSockets[0] = terminationSockets[1] = -1;
        return;
    }
    takenSignals = StopSignals::set();
    struct sigaction hangUp {};
    if (::sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler == SIG_IGN) {
        sigdelset(&takenSignals, SIGHUP);
    }
    const sigset_t signals = terminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(takeTerminationSignals).detach();
    // A thread that opens them again for itself still ends the loop.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigismember(&signals, signal)) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

namespace {

void quitOnTerminationSignals(QCoreApplication& app) {
    if (terminationSockets[1] < 0) {
        qCWarning(lcApp) << "⚠️ Could not set up the termination signal handler";
        return;
    }
    auto* notifier = new QSocketNotifier(terminationSockets[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(terminationSockets[1], &byte, 1);
        QCoreApplication::quit();
    });
}

// Hides every window and the tray item, and makes the X server see it now.
void leaveTheScreen(PeluApp& pelu) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    if (Services* services = pelu.services(); services && services->trayService &&
                                               services->trayService->trayItem()) {
        services->trayService->trayItem()->hide();
    }
    DisplayServer::flush();
}

// How long the stop waits for the work on other threads to end; it ends at
// once unless a read does not answer (a named pipe, a mount that hangs).
constexpr int kBackgroundWorkBoundMs = 10'000;
// How long a stop may take in all, from SIGTERM or the event loop's end to
// the process's end: the wait above, then the services' and Qt's teardown.
constexpr std::chrono::seconds kStopBound{30};

bool backgroundWorkEnded(const Services* services) {
    return QThreadPool::globalInstance()->activeThreadCount() == 0 && ClipRecordBackgroundJobs::allEndedWithStoreWork() &&
           !(services && services->clipboardMonitor && services->clipboardMonitor->isReading()) &&
           FileLooks::waiting().isEmpty();
}

// Ends the work still running on other threads, and returns once it has, or
// false when some of it has not ended within the bound: the store's
// background jobs, the clipboard reader, the looks at a clip's items
// (FileLooks), the global thread pool's tasks and the image decodes use
// the services, the web engine and the network module, Qt's and our
// statics, all of which go after this. Their reads stop answering first,
// so each ends at its next step. The store workers finish their queues: a
// job's continuation looks at the object it reports to (a service) from the
// worker's thread, which must not be while that object goes. The GUI thread
// answers meanwhile: a page being read, a result posted by a job, a
// continuation and the store jobs it starts need it.
bool endBackgroundWork(const Services* services) {
    InterruptibleDevice::stopAll();
    ClipRecordBackgroundJobs::stopAll();  // a folder being measured, too
    HttpTransfer::stopAll();
    if (WebEngineModule::isLoaded()) {
        if (WebEngineComponents* engine = WebEngineModule::components()) {
            engine->stopReading();
        }
    }
    ImageRenderCache::shared().stopPrefetching();
    QThreadPool::globalInstance()->clear();
    const QDeadlineTimer deadline(kBackgroundWorkBoundMs);
    bool ended = backgroundWorkEnded(services);
    while (!ended && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ClipRecordBackgroundJobs::waitForAll(std::chrono::milliseconds(10));
        ended = backgroundWorkEnded(services);
    }
    if (!ended) {
        // What still runs, for whoever reads why the stop took its time.
        QStringList running;
        if (const QStringList jobs = ClipRecordBackgroundJobs::running(); !jobs.isEmpty()) {
            running << QStringLiteral("jobs=%1 (%2)").arg(jobs.size()).arg(jobs.join(QStringLiteral("; ")));
        }
        if (const int tasks = QThreadPool::globalInstance()->activeThreadCount()) {
            running << QStringLiteral("tasks=%1").arg(tasks);
        }
        if (const QStringList looks = FileLooks::waiting(); !looks.isEmpty()) {
            running << QStringLiteral("looks=%1 (%2)").arg(looks.size()).arg(looks.join(QStringLiteral("; ")));
        }
        if (!StoreWorker::allIdle()) running << QStringLiteral("store");
        if (services && services->clipboardMonitor && services->clipboardMonitor->isReading()) {
            running << QStringLiteral("clipboard");
        }
        qCWarning(lcApp).noquote() << "⚠️ 后台任务未能按时结束:" << running.join(QLatin1Char(' '));
        return false;
    }
    // The pages dropped above, and whatever else the jobs' results let go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

}  // namespace

PeluApp::PeluApp(const QStringList& arguments, std::shared_ptr<ModelContainer> modelContainer)
    : appLifecycle_(new AppLifecycle(this)) {
    // Pelu lives in the tray: closing its last window leaves it running.
    QApplication::setQuitOnLastWindowClosed(false);
    LoginItem::setLaunchArguments(arguments);
    L10n::shared();
    // Qt's own texts in the interface language; the key names' translator is
    // installed after it, so it is asked first.
    qtTexts_ = new L10nQtTranslator(nullptr, {}, this);
    QCoreApplication::installTranslator(qtTexts_);
    keyNames_ = new KeyNameTranslator(this);
    QCoreApplication::installTranslator(keyNames_);
    if (QApplication::windowIcon().isNull()) {
        QApplication::setWindowIcon(PeluImages(QStringLiteral("AppIcon")).icon());
    }
    appState_ = new AppState(this);
    modelContainer_ = modelContainer ? std::move(modelContainer)
                                     : createModelContainer(Constants::appSupportURL(),
                                                            [](StoreFileProblem problem, const QString& path) {
                                                                TrayNotices::shared().reportStoreProblem(problem, path);
                                                            });
    appLifecycle_->modelContainer = modelContainer_;
    services_ = std::make_unique<Services>(modelContainer_, appState_);
    Services::setShared(services_.get());
    services_->trayService->openWindow = [](const QString& id) { openWindow(id); };
    // The panel shows the clip list.
    MainWindowManager::setRootViewFactory(
        [](MainWindowManager& manager) -> QWidget* { return new MainWindow(manager.appState(), manager.modelContext()); });
    qCInfo(lcApp).noquote() << "✅ Pelu Application Support Directory: " + Constants::appSupportURL();
}

PeluApp::~PeluApp() {
    QCoreApplication::removeTranslator(keyNames_);
    QCoreApplication::removeTranslator(qtTexts_);
    if (Services::shared() == services_.get()) {
        Services::setShared(nullptr);
    }
    for (const QString& id : {QStringLiteral("preferences"), QStringLiteral("statistics")}) {
        delete WindowPresenter::findWindow(id);
    }
}

QWidget* PeluApp::makeSceneWindow(const QString& id) {
    if (id == QLatin1String("statistics")) {
        return new UsageWindow();
    }
    Services* services = Services::shared();
    return new PreferencesWindow(services ? services->appState : nullptr);
}

void PeluApp::openWindow(const QString& id) {
    if (id != QLatin1String("preferences") && id != QLatin1String("statistics")) {
        return;
    }
    if (!WindowPresenter::findWindow(id)) {
        makeSceneWindow(id);
    }
}

int PeluApp::run(int argc, char** argv) {
    catchTerminationSignals();
    StopDeadline::prepare(lcApp(), "👋 Pelu stopped", kStopBound);
    WebPageMetadataFetcher::prepareProcess();  // web-engine switches must precede the application object
    MediaModule::prepareProcess();
    int status = 0;
    {
        QApplication app(argc, argv);
        SessionManagerLink::outliveItsEnd();
        WebEngineShareContext::provide();  // before the web engine module can load
        keepSighupIgnoredInTheWebEngine();
        PeluAppSingleInstance instance;
        switch (instance.start()) {
        case PeluAppSingleInstance::Role::handedOver:
            qCInfo(lcApp) << "🪟 Pelu 已在运行，已请求它展示主面板";
            return 0;
        case PeluAppSingleInstance::Role::failed:
            return 1;
        case PeluAppSingleInstance::Role::running:
            break;
        }
        quitOnTerminationSignals(app);

        auto pelu = std::make_unique<PeluApp>(QApplication::arguments());
        AppLifecycle* delegate = pelu->appLifecycle();
        QObject::connect(&instance, &PeluAppSingleInstance::reopenRequested, delegate,
                         [delegate] { delegate->applicationShouldHandleReopen(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, delegate,
                         [delegate] { delegate->applicationWillTerminate(); });
        QTimer::singleShot(0, delegate, [delegate] { delegate->applicationDidFinishLaunching(); });
        status = QApplication::exec();
        StopDeadline::begin(status);

        // Gone at once: the windows and the tray item leave the screen, and a
        // launch from now on starts a Pelu of its own rather than asking this one.
        leaveTheScreen(*pelu);
        instance.release();
        // No image still being read, link being looked up or page being read
        // holds the end: each stops at its next step (a capture not yet kept
        // is dropped, a thumbnail or a link preview not made), and nothing
        // runs on another thread from here on but what the services' own
        // ending hands to the store workers.
        if (!endBackgroundWork(pelu->services())) {
            // Work that does not end still holds the services, the store and
            // Qt: none of them goes under it. The process ends here; what the
            // store committed is in its journal.
            StopDeadline::endNow();
        }
        // Pending writes are committed as the services go: each store worker
        // finishes its queue, each writer thread its file.
        pelu.reset();
    }
    StopDeadline::sayGoodbye();
    return status;
}
