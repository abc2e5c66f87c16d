// Small X clients for the capture tests, run as this same test program with
// PELU_CAPTURE_HELPER set, before any test starts:
//   "copier": a window that puts the formats of the JSON file named by
//             PELU_CAPTURE_FORMATS ({type: base64}) on the clipboard and serves them;
//   "paste-target": a window with a text field that writes its text to the
//             file named by PELU_CAPTURE_OUT whenever it changes.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

namespace {

int runCopier(int argc, char** argv) {
    QApplication app(argc, argv);
    QFile file(qEnvironmentVariable("PELU_CAPTURE_FORMATS"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 2;
    }
    const QJsonObject formats = QJsonDocument::fromJson(file.readAll()).object();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Copier"));
    window.resize(200, 100);
    window.show();
    auto* mime = new QMimeData();
    for (auto it = formats.begin(); it != formats.end(); ++it) {
        mime->setData(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    }
    QApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

int runPasteTarget(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString outPath = qEnvironmentVariable("PELU_CAPTURE_OUT");
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("Paste Target"));
    field.resize(300, 40);
    QObject::connect(&field, &QLineEdit::textChanged, [outPath](const QString& text) {
        QSaveFile out(outPath);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(text.toUtf8());
            out.commit();
        }
    });
    field.show();
    field.activateWindow();
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

const int helperHook = [] {
    const QByteArray mode = qgetenv("PELU_CAPTURE_HELPER");
    if (mode.isEmpty()) {
        return 0;
    }
    static QByteArray name = "capture-" + mode;
    static char* argv[] = {name.data(), nullptr};
    static int argc = 1;
    qunsetenv("PELU_CAPTURE_HELPER");
    std::exit(mode == "copier" ? runCopier(argc, argv) : mode == "paste-target" ? runPasteTarget(argc, argv) : 3);
}();

}  // namespace
