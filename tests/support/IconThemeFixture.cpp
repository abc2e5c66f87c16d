/*
 * Builds desktop data on disk and in memory for tests: icon themes, desktop entries, XSETTINGS
 * blocks and FIFOs. The writers create the folders they need and replace files of the same name.
 * FifoRelease runs a watching thread that shares two flags with the test under one mutex, and
 * finish() both stops that thread and reports what it did.
 */
#include "support/IconThemeFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelutest {

void writeIconTheme(const QString& iconsFolder, const QString& name, const QString& inherits,
                    const QList<std::pair<QString, QColor>>& icons) {
    const QDir theme(iconsFolder + u'/' + name);
    theme.mkpath(QStringLiteral("48x48/apps"));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    index.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray text = "[Icon Theme]\nName=" + name.toUtf8() + "\n";
    if (!inherits.isEmpty()) {
        text += "Inherits=" + inherits.toUtf8() + "\n";
    }
    // The one folder listed here is where the icons below are saved; an icon elsewhere would not
    // be found through this index.
    text += "Directories=48x48/apps\n\n[48x48/apps]\nSize=48\nContext=Applications\nType=Fixed\n";
    index.write(text);
    for (const auto& [icon, colour] : icons) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(colour);
        image.save(theme.filePath(QStringLiteral("48x48/apps/") + icon + QStringLiteral(".png")));
    }
}

void writeDesktopEntry(const QString& applicationsFolder, const QString& id, const QString& name,
                       const QString& icon) {
    QDir().mkpath(applicationsFolder);
    QFile entry(applicationsFolder + u'/' + id + QStringLiteral(".desktop"));
    entry.open(QIODevice::WriteOnly | QIODevice::Truncate);
    entry.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=" + id.toUtf8() +
                "\nIcon=" + icon.toUtf8() + "\n");
}

// A 48 by 48 image is read at pixel (24, 24); a null image gives an invalid colour.
QColor middleColour(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QByteArray xsettingsData(const QList<std::pair<QByteArray, QVariant>>& settings, bool mostSignificantFirst,
                         quint32 serial) {
    QByteArray data;
    // Appends the low `bytes` bytes of a number in the chosen order: 258 in two bytes becomes 01
    // 02 with the most significant first, and 02 01 otherwise.
    const auto card = [&](quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = mostSignificantFirst ? 8 * (bytes - 1 - i) : 8 * i;
            data.append(char((value >> shift) & 0xff));
        }
    };
    // Fills up to a multiple of four with zeros: 5 bytes get 3 more, 8 get none. The length
    // written beforehand counts only the real bytes.
    const auto padded = [&](const QByteArray& bytes) {
        data.append(bytes);
        data.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
    };
    // The first byte tells the reader the order of the numbers that follow, so it must agree with
    // what card() does.
    card(mostSignificantFirst ? 1 : 0, 1);
    data.append(QByteArray(3, '\0'));
    card(serial, 4);
    card(quint32(settings.size()), 4);
    for (const auto& [name, value] : settings) {
        // Whatever is neither an int nor a QColor goes out as a string, so a bool is written as
        // text.
        const int type = value.typeId() == QMetaType::Int ? 0 : value.typeId() == QMetaType::QColor ? 2 : 1;
        card(type, 1);
        data.append('\0');
        card(quint32(name.size()), 2);
        padded(name);
        card(serial, 4);
        if (type == 0) {
            card(quint32(value.toInt()), 4);
        } else if (type == 2) {
            const QColor colour = value.value<QColor>();
            for (const int component : {colour.red(), colour.green(), colour.blue(), colour.alpha()}) {
                // Multiplying by 257 stretches 8 bits over 16 evenly: 0 stays 0 and 255 becomes
                // 65535.
                card(quint32(component * 257), 2);
            }
        } else {
            const QByteArray text = value.toString().toUtf8();
            card(quint32(text.size()), 4);
            padded(text);
        }
    }
    return data;
}

bool makeFifo(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Also false when something already exists at the path.
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

FifoRelease::FifoRelease(QStringList fifos, std::chrono::seconds bound) {
    for (const QString& fifo : fifos) {
        fifos_.append(QFile::encodeName(fifo));
    }
    // Started last, once the encoded paths are in place, because the thread reads them at will.
    thread_ = std::thread([this, bound] {
        std::unique_lock lock(mutex_);
        // The wait gives up the mutex, so finish() can set the flag; testing the flag as well
        // covers a finish() that came before the wait began.
        if (wake_.wait_for(lock, bound, [this] { return finished_; })) {
            return;
        }
        // Past the bound: a reader still waiting is released, until finish().
        while (!finished_) {
            for (const QByteArray& fifo : std::as_const(fifos_)) {
                // Without O_NONBLOCK this would itself wait for a reader. With it, opening a FIFO
                // that has no reader fails, so a valid descriptor proves that one was there.
                const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    released_ = true;
                    ::close(fd);
                }
            }
            // Tries again every 50 ms, which also catches a reader that arrives after the bound.
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; });
        }
    });
}

FifoRelease::~FifoRelease() { finish(); }

bool FifoRelease::finish() {
    {
        std::lock_guard lock(mutex_);
        // The lock ends with this block: the thread needs the mutex to wake up, so joining while
        // holding it would never return.
        finished_ = true;
    }
    wake_.notify_all();
    // A second call, such as the destructor's after an explicit finish(), finds nothing to join
    // and just returns the same answer.
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    return released_;
}

}  // namespace pelutest
