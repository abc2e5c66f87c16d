#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class AppLifecycle;
class AppState;
class KeyNameTranslator;
class L10nQtTranslator;
class ModelContainer;
class PeluAppSingleInstance;
class Services;
class QWidget;

// The application: builds the few objects everything hangs on (the delegate,
// the shared texts, the one UI state, the store and the service container),
// declares the two window scenes "preferences" and "statistics" and runs the
// event loop.
class PeluApp : public QObject {
    Q_OBJECT
public:
    // Needs the QApplication to exist. Sets Services::shared().
    explicit PeluApp(const QStringList& arguments, std::shared_ptr<ModelContainer> modelContainer = nullptr);
    ~PeluApp() override;

    // The process entry: one instance per user, SIGTERM, SIGINT and SIGHUP stop cleanly.
    static int run(int argc, char** argv);
    // From now on SIGTERM, SIGINT and SIGHUP make the event loop quit, at once if it
    // runs, else as soon as it starts. run() does it first; the program may
    // do it earlier. Idempotent.
    static void catchTerminationSignals();

    AppLifecycle* appLifecycle() const { return appLifecycle_; }
    AppState* appState() const { return appState_; }
    Services* services() const { return services_.get(); }

    // Opens the window scene of that identifier, making its window on first use.
    static void openWindow(const QString& id);
    static QWidget* makeSceneWindow(const QString& id);

private:
    AppLifecycle* appLifecycle_;
    AppState* appState_;
    L10nQtTranslator* qtTexts_;
    KeyNameTranslator* keyNames_;
    std::shared_ptr<ModelContainer> modelContainer_;
    std::unique_ptr<Services> services_;
};
