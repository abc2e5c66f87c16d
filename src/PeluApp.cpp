#include "PeluApp.h"

#include "Utils/Logging.h"

#include <QApplication>

PELU_LOGGING_CATEGORY(lcApp, "app")

int PeluApp::run(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qCInfo(lcApp) << "✅ Pelu started";
    return QApplication::exec();
}
