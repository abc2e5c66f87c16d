#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace pelutest {

// Writes the icon theme `name` into `iconsFolder` (an icons folder of the XDG
// data folders): an index.theme that inherits `inherits` (none when empty)
// and, for each name given, a 48-pixel application icon filled with one
// colour.
void writeIconTheme(const QString& iconsFolder, const QString& name, const QString& inherits,
                    const QList<std::pair<QString, QColor>>& icons);

// Writes the desktop entry `<id>.desktop` into `applicationsFolder`.
void writeDesktopEntry(const QString& applicationsFolder, const QString& id, const QString& name,
                       const QString& icon);

// The colour in the middle of an image.
QColor middleColour(const QImage& image);

// Settings as a settings daemon publishes them (_XSETTINGS_SETTINGS): each
// value an int (an integer setting), a QColor (a colour) or a QString.
QByteArray xsettingsData(const QList<std::pair<QByteArray, QVariant>>& settings, bool mostSignificantFirst = false,
                         quint32 serial = 1);

// Makes a FIFO at the path (its folder made first); false when it cannot.
bool makeFifo(const QString& path);

// Releases a reader blocked on FIFOs, so that a call that would wait for a
// writer forever returns and the test goes on to fail: once `bound` has
// passed without finish(), it opens the write end of each FIFO that has a
// reader and closes it again, which ends the reader's wait with end of file.
// A FIFO that nobody waits on cannot be opened so, and is left alone.
class FifoRelease {
public:
    explicit FifoRelease(QStringList fifos, std::chrono::seconds bound = std::chrono::seconds(10));
    ~FifoRelease();
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

    // Stops the watch; whether a reader had been blocked and was released.
    bool finish();

private:
    QList<QByteArray> fifos_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool released_ = false;
    std::thread thread_;
};

}  // namespace pelutest
