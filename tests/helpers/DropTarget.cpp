// Plays a program that takes dropped files, such as a file manager: one
// window at the given place that accepts every drop and prints what it is
// handed on standard output: "enter" and "move X Y" while a drag is over it,
// then a "uri ADDRESS" line for each address, "text TEXT" and "dropped".
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <cstdio>

namespace {
void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Target : public QWidget {
protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        say("enter");
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        const QPoint global = mapToGlobal(event->position().toPoint());
        say("move " + QByteArray::number(global.x()) + ' ' + QByteArray::number(global.y()));
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        for (const QUrl& url : event->mimeData()->urls()) {
            say("uri " + url.toEncoded());
        }
        say("text " + event->mimeData()->text().toUtf8());
        event->acceptProposedAction();
        say("dropped");
    }
    void paintEvent(QPaintEvent*) override {
        // Drawn once it is on the screen: from then on drags can find it.
        if (!painted_) {
            painted_ = true;
            say("ready");
        }
    }

private:
    bool painted_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Target window;
    window.setWindowTitle(QStringLiteral("Drop target"));
    window.setAcceptDrops(true);
    window.setGeometry(args.value(1, "600").toInt(), args.value(2, "100").toInt(), args.value(3, "300").toInt(),
                       args.value(4, "300").toInt());
    window.show();
    return app.exec();
}
