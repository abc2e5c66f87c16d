#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace enrichtest {

// Media made with the ffmpeg program at test time, once per process, in a
// private folder. Each call returns the path of the named file.
class TestMedia {
public:
    // An H.264 MP4 of the given size and length (test pattern, 25 fps).
    static QString video(int width, int height, double seconds);
    // A 320x240 clip whose display matrix turns it a quarter.
    static QString rotatedVideo();
    // An MP4 whose first stream is a 64x64 red cover picture.
    static QString videoWithCoverFirst();
    // A Matroska file with a PNG attachment named "../escape.png" and a font.
    static QString matroskaWithAttachments();
    static QString attachedPng();
    static QString folder();
    // PNG bytes of a square of one colour.
    static QByteArray png(int size, QColor color = Qt::green);
    // Runs ffmpeg with the arguments (quiet, overwrite); aborts the test process on failure.
    static void ffmpeg(const QStringList& arguments);
};

}  // namespace enrichtest
