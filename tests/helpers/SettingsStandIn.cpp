// Plays the settings application in tests: one window of the given frame
// whose window class names the settings application. Reads commands from
// standard input: "move X Y" and "resize W H".
#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <unistd.h>

// Shows one plain widget at a position and size taken from the arguments, then lets lines on
// standard input move and resize it while Qt's event loop runs. The class is set before the window
// is shown, and "ready" is printed after show(), so a test can wait for that line before it sends
// commands.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing argument takes its default; one that is no number becomes 0.
    const int x = args.value(1, "100").toInt();
    const int y = args.value(2, "100").toInt();
    const int w = args.value(3, "800").toInt();
    const int h = args.value(4, "500").toInt();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Settings"));
    window.setGeometry(x, y, w, h);
    // Creates the native window now, so that it can carry a property before it is shown.
    window.winId();
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>()) {
        // Instance and class, each closed by a NUL; sizeof counts the last one too.
        static const char wmClass[] = "com.apple.systempreferences\0com.apple.systempreferences";
        xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
        xcb_flush(x11->connection());
    }
    window.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[128];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            // At the end of input the descriptor stays readable and would fire without pause.
            input.setEnabled(false);
            return;
        }
        line[n] = 0;
        int a = 0;
        int b = 0;
        if (std::sscanf(line, "move %d %d", &a, &b) == 2) {
            window.move(a, b);
        } else if (std::sscanf(line, "resize %d %d", &a, &b) == 2) {
            window.resize(a, b);
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
