// One Pelu per user and X display: a Pelu on another display neither stops a
// new launch nor is asked to show its panel; a second launch on the same
// display hands over to the first and ends, also when both start at the same
// moment or the first is still starting.
#include "PeluAppSingleInstance.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"
#include "x11/Shell/PeluProcess.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using pelutest::waitUntil;
using shelltest::PeluProcess;

namespace {

constexpr char kStarted[] = "Installed local click monitor";
constexpr char kReopened[] = "用户重新打开应用";
constexpr char kHandedOver[] = "Pelu 已在运行";

// Notices when anyone opens a file (as a launch does to try the lock).
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN);
        }
    }
    ~OpenWatch() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool opened() {
        std::array<char, 4096> events{};
        while (fd_ >= 0 && ::read(fd_, events.data(), events.size()) > 0) {
            opened_ = true;
        }
        return opened_;
    }

private:
    int fd_;
    bool opened_ = false;
};

// A launch caught in the middle of its start: it holds the instance lock and
// has bound the socket, but does not listen yet.
class StartingLaunch {
public:
    StartingLaunch() {
        QFile::remove(PeluAppSingleInstance::serverPath());
        lockFd_ = ::open(QFile::encodeName(PeluAppSingleInstance::lockPath()).constData(),
                         O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        locked_ = lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
        socketFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(PeluAppSingleInstance::serverPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        bound_ = ::bind(socketFd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~StartingLaunch() { die(); }

    bool ready() const { return locked_ && bound_; }

    // Listens and reads what the first launch that connects says (waiting
    // at most 60 s for it).
    QByteArray listenAndRead() {
        if (::listen(socketFd_, 4) != 0) {
            return {};
        }
        pollfd waiting{socketFd_, POLLIN, 0};
        if (::poll(&waiting, 1, 60000) != 1) {
            return {};
        }
        const int peer = ::accept(socketFd_, nullptr, nullptr);
        QByteArray message;
        std::array<char, 64> chunk{};
        for (ssize_t count = 0; peer >= 0 && (count = ::read(peer, chunk.data(), chunk.size())) > 0;) {
            message.append(chunk.data(), count);
        }
        if (peer >= 0) {
            ::close(peer);
        }
        return message;
    }

    // Ends as a crash does: the lock goes, the socket file stays behind.
    void die() {
        if (socketFd_ >= 0) {
            ::close(socketFd_);
            socketFd_ = -1;
        }
        if (lockFd_ >= 0) {
            ::close(lockFd_);
            lockFd_ = -1;
        }
    }

private:
    int lockFd_ = -1;
    int socketFd_ = -1;
    bool locked_ = false;
    bool bound_ = false;
};

TEST(SingleInstanceX11, OnePeluPerDisplay) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    pelutest::XvfbServer otherServer;
    ASSERT_TRUE(otherServer.start());

    PeluProcess elsewhere;
    ASSERT_TRUE(elsewhere.start(otherServer.display()));
    ASSERT_TRUE(elsewhere.waitForLog(kStarted)) << elsewhere.log().constData();

    // The same user on this display gets a Pelu of its own.
    PeluProcess here;
    ASSERT_TRUE(here.start());
    ASSERT_TRUE(here.waitForLog(kStarted)) << here.log().constData();
    EXPECT_TRUE(here.running());

    // A second launch here reopens this display's Pelu only.
    PeluProcess again;
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.finished()) << again.log().constData();
    EXPECT_EQ(again.exitCode(), 0);
    EXPECT_TRUE(here.waitForLog(kReopened)) << here.log().constData();
    // The other display's Pelu answers a launch there, and only that one.
    PeluProcess againElsewhere;
    ASSERT_TRUE(againElsewhere.start(otherServer.display()));
    ASSERT_TRUE(againElsewhere.finished()) << againElsewhere.log().constData();
    EXPECT_TRUE(elsewhere.waitForLog(kReopened)) << elsewhere.log().constData();
    EXPECT_EQ(elsewhere.count(kReopened), 1);
    EXPECT_EQ(here.count(kReopened), 1);

    here.stop();
    elsewhere.stop();
}

// Launches `second` while `first` is still starting, and waits until it has
// tried the lock: it has neither started nor ended.
void launchWhileStarting(StartingLaunch& first, PeluProcess& second) {
    ASSERT_TRUE(first.ready());
    OpenWatch lockTried(PeluAppSingleInstance::lockPath());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(waitUntil([&] { return lockTried.opened() || second.count(kStarted) > 0 || !second.running(); },
                          std::chrono::seconds(60)));
    ASSERT_FALSE(second.count(kStarted) > 0) << second.log().constData();
    ASSERT_TRUE(second.running()) << second.log().constData();
}

TEST(SingleInstanceX11, ALaunchWaitsForTheOneThatIsStillStarting) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    // The one still starting answers once it listens: the new launch hands over to it.
    {
        StartingLaunch first;
        PeluProcess second;
        ASSERT_NO_FATAL_FAILURE(launchWhileStarting(first, second));
        EXPECT_EQ(first.listenAndRead(), QByteArray(PeluAppSingleInstance::reopenMessage));
        ASSERT_TRUE(second.finished()) << second.log().constData();
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(second.log().contains(kHandedOver)) << second.log().constData();
    }
    // The one still starting dies without answering: the new launch runs.
    StartingLaunch first;
    PeluProcess second;
    ASSERT_NO_FATAL_FAILURE(launchWhileStarting(first, second));
    first.die();
    ASSERT_TRUE(second.waitForLog(kStarted)) << second.log().constData();
    EXPECT_TRUE(second.running());
    second.stop();
}

TEST(SingleInstanceX11, LaunchesAtTheSameMomentLeaveOneRunning) {
    ASSERT_TRUE(PeluProcess::isBuilt()) << "pelu is not built beside the tests: " << qPrintable(PeluProcess::program());
    QFile::remove(PeluAppSingleInstance::serverPath());
    std::array<std::unique_ptr<PeluProcess>, 4> launches;
    for (auto& launch : launches) {
        launch = std::make_unique<PeluProcess>();
    }
    for (auto& launch : launches) {
        ASSERT_TRUE(launch->start());
    }
    // Every launch but one hands over and ends; that one runs and hears them all.
    ASSERT_TRUE(waitUntil(
        [&] {
            int ended = 0;
            for (auto& launch : launches) {
                ended += launch->running() ? 0 : 1;
            }
            return ended == int(launches.size()) - 1;
        },
        std::chrono::seconds(60)));
    PeluProcess* survivor = nullptr;
    for (auto& launch : launches) {
        if (launch->running()) {
            survivor = launch.get();
        } else {
            EXPECT_EQ(launch->exitCode(), 0) << launch->log().constData();
            EXPECT_TRUE(launch->log().contains(kHandedOver)) << launch->log().constData();
        }
    }
    ASSERT_NE(survivor, nullptr);
    EXPECT_TRUE(survivor->waitForLog(kReopened, int(launches.size()) - 1)) << survivor->log().constData();
    EXPECT_TRUE(survivor->waitForLog(kStarted)) << survivor->log().constData();
    survivor->stop();
}

}  // namespace
