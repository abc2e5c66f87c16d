#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class ModelContainer;

// The two actions that create and show the main panel; they reach the window
// manager through Services::shared() when they run.
struct ApplicationIconActivationCoordinator {
    std::function<void()> createMainWindowIfNeeded;
    std::function<void()> showMainWindow;
};

// Connects the application's life to the services: the launch sequence once
// the event loop runs, the reopen sequence when the program is launched again,
// and the stop sequence at termination.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject* parent = nullptr);

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    bool applicationShouldHandleReopen();

    std::shared_ptr<ModelContainer> modelContainer;

private:
    ApplicationIconActivationCoordinator& coordinator();

    std::optional<ApplicationIconActivationCoordinator> applicationIconActivationCoordinator_;
};
