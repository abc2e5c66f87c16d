#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <chrono>

namespace pelutest {

// What a program run to its end left behind.
struct CommandResult {
    bool succeeded = false;  // it ended by itself, in time, with exit code 0
    QByteArray output;       // its standard output
    QByteArray errors;       // its standard error
};

// Runs `program` to its end, writing `input` to it first. The event loop
// turns meanwhile, so our own windows and clipboard keep answering it. A
// program still running when the time is up is killed. `display` names the X
// display it runs on (the test's own when empty).
CommandResult runCommand(const QString& program, const QStringList& arguments,
                         std::chrono::milliseconds timeout = std::chrono::seconds(20),
                         const QByteArray& input = {}, const QString& display = {});

// Runs xdotool with these arguments; true when it succeeded.
bool xdotool(const QStringList& arguments, const QString& display = {});

// Presses the keys (a key, or a combination such as "ctrl+f") as a hand
// does: down, held `heldSeconds`, up.
bool pressKeys(const QString& keys, double heldSeconds = 0.1, const QString& display = {});

// Another X client takes the clipboard: xclip offers `data` under `target`
// and serves it from the background until someone else takes it.
bool copyWithXclip(const QByteArray& data, const QString& target = QStringLiteral("UTF8_STRING"));

// What another X client reads from the clipboard, in one target or in xclip's
// usual one when empty.
QByteArray readWithXclip(const QString& target = {});

// Moves the pointer to `global` and clicks `button` there, held about 100 ms.
bool clickAt(QPoint global, int button = 1);

}  // namespace pelutest
