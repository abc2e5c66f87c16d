// The guide's application card on a real X server: dragged with the pointer
// onto another program's window, it hands that program Pelu's application.
#include "PermissionFlow/FlowApplications.h"
#include "PermissionFlow/PermissionFlowController.h"
#include "PermissionFlow/UI/AppDragItemView.h"
#include "PermissionFlow/UI/FloatingDropPanel.h"
#include "PermissionFlow/UI/PermissionFlowPanelView.h"
#include "Services/Paste/AccessibilityPermissionService.h"
#include "support/ExternalCommand.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using pelutest::waitUntil;

namespace {

// The pointer moves this process has been handed.
struct MoveLog : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            last = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        }
        return false;
    }
    QPoint last{-1, -1};
};

// A gesture of xdotool commands, each sent once what the one before it did
// has been seen. It runs from a timer, so it goes on inside the event loop a
// drag runs until its drop.
class Steps : public QObject {
public:
    struct Step {
        QString name;
        QStringList xdotool;             // nothing to send when empty
        std::function<bool()> seen;      // what shows the step arrived
    };
    explicit Steps(QList<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] { advance(); });
        timer_.start();
    }
    bool done() const { return next_ >= steps_.size(); }
    QString pending() const { return done() ? QString() : steps_[next_].name; }

private:
    void advance() {
        while (!done()) {
            Step& step = steps_[next_];
            if (!sent_) {
                sent_ = true;
                if (!step.xdotool.isEmpty()) {
                    QProcess::startDetached(QStringLiteral("xdotool"), step.xdotool);
                }
            }
            if (!step.seen()) {
                return;
            }
            ++next_;
            sent_ = false;
        }
        timer_.stop();
    }

    QList<Step> steps_;
    qsizetype next_ = 0;
    bool sent_ = false;
    QTimer timer_;
};

QStringList moveTo(QPoint p) {
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

TEST(AppDragCardX11, TheCardDraggedOntoAnotherProgramHandsItPelusApplication) {
    // Pelu's desktop entry, where the desktop looks for applications.
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                          QStringLiteral("/com.bramblewick.pelu.desktop");
    ASSERT_TRUE(pelutest::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Pelu\nExec=pelu\n"));

    // Another program, whose window takes drops.
    QProcess target;
    QByteArray received;
    QObject::connect(&target, &QProcess::readyReadStandardOutput, [&] { received += target.readAllStandardOutput(); });
    const QRect targetFrame(900, 150, 300, 300);
    target.start(pelutest::besideTests(QStringLiteral(PELU_DROP_TARGET)),
                 {QString::number(targetFrame.x()), QString::number(targetFrame.y()),
                  QString::number(targetFrame.width()), QString::number(targetFrame.height())});
    ASSERT_TRUE(target.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return received.contains("ready"); }, 60s));

    // The guide opens where the pointer is, far from that window.
    ASSERT_TRUE(pelutest::xdotool(moveTo(QPoint(300, 600))));
    AccessibilityPermissionService::presentPostEventPermissionFlow(FlowApplications::ownApplicationURL(),
                                                                   QStringLiteral("en"));
    PermissionFlowController* flow = AccessibilityPermissionService::activePermissionFlowController();
    ASSERT_NE(flow, nullptr);
    FloatingDropPanel* panel = flow->panel();
    ASSERT_NE(panel, nullptr);
    AppDragItemView* card = panel->view()->card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->url(), QUrl::fromLocalFile(entry));
    EXPECT_EQ(card->name(), QStringLiteral("Pelu"));
    ASSERT_TRUE(waitUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }, 60s));
    const QRect cardFrame(card->mapToGlobal(QPoint(0, 0)), card->size());
    ASSERT_FALSE(cardFrame.intersects(targetFrame));

    // Press on the card, move past 4 px, glide onto the other window, let go.
    bool pressed = false;
    struct PressSeen : QObject {
        bool* pressed;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress) *pressed = true;
            return false;
        }
    } pressSeen;
    pressSeen.pressed = &pressed;
    card->installEventFilter(&pressSeen);
    MoveLog moves;
    double opacityWhileDragging = -1;
    bool clickThroughWhileDragging = false;
    QList<bool> dragStates;
    QObject::connect(flow, &PermissionFlowController::changed, [&] {
        if (dragStates.isEmpty() || dragStates.last() != flow->isDraggingApp()) dragStates.append(flow->isDraggingApp());
    });

    const QPoint start = cardFrame.center();
    const QPoint onTarget = targetFrame.center();
    QList<Steps::Step> steps{
        {QStringLiteral("pointer on the card"), moveTo(start), [&] { return card->underMouse(); }},
        {QStringLiteral("press"), {QStringLiteral("mousedown"), QStringLiteral("1")}, [&] { return pressed; }},
        {QStringLiteral("drag begins"), moveTo(start + QPoint(8, 0)),
         [&] {
             if (!flow->isDraggingApp()) return false;
             // Installed now, it is asked before the drag eats the moves.
             qApp->installEventFilter(&moves);
             opacityWhileDragging = panel->windowOpacity();
             clickThroughWhileDragging = panel->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput);
             return true;
         }},
    };
    for (int i = 1; i <= 10; ++i) {
        const QPoint p = start + QPoint(8, 0) + (onTarget - start - QPoint(8, 0)) * i / 10;
        steps.append({QStringLiteral("move to (%1, %2)").arg(p.x()).arg(p.y()), moveTo(p),
                      [&moves, p] { return moves.last == p; }});
    }
    steps.append({QStringLiteral("over the other window"), moveTo(onTarget + QPoint(1, 1)),
                  [&] { return received.contains("move "); }});
    steps.append({QStringLiteral("release"), {QStringLiteral("mouseup"), QStringLiteral("1")},
                  [&] { return received.contains("dropped") && !flow->isDraggingApp(); }});
    Steps gesture(steps);
    ASSERT_TRUE(waitUntil([&] { return gesture.done(); }, 120s))
        << "not seen: " << gesture.pending().toStdString() << "; the other program said: " << received.toStdString();
    qApp->removeEventFilter(&moves);

    EXPECT_TRUE(received.contains("uri " + QUrl::fromLocalFile(entry).toEncoded() + '\n')) << received.toStdString();
    EXPECT_TRUE(received.contains("text " + entry.toUtf8() + '\n')) << received.toStdString();
    EXPECT_EQ(dragStates, (QList<bool>{true, false}));
    // Aside while dragged, whole and in front again after the drop.
    EXPECT_NEAR(opacityWhileDragging, 0.72, 0.005);  // kept in 8 bits
    EXPECT_TRUE(clickThroughWhileDragging);
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    EXPECT_FALSE(panel->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(panel->isVisible());

    AccessibilityPermissionService::releasePermissionFlow();
    target.kill();
    target.waitForFinished();
    QFile::remove(entry);
}

}  // namespace
