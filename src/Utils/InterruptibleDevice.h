#pragma once

#include <QIODevice>

#include <atomic>
#include <memory>

// A read-only device over another that fails every read once it is stopped,
// by a flag of its own or by the process-wide one, so a decoder reading
// through it gives up at its next read rather than going on to the end. Image
// files are read through it wherever the reading may outlast whoever asked
// for it: a popover that closed, a capture or a thumbnail when Pelu quits.
class InterruptibleDevice : public QIODevice {
public:
    using StopFlag = std::shared_ptr<std::atomic<bool>>;

    // Opened for reading over `source`, open for reading at its start; with
    // no flag only the process-wide stop applies.
    explicit InterruptibleDevice(std::unique_ptr<QIODevice> source, StopFlag stop = {});
    ~InterruptibleDevice() override;

    static StopFlag makeStopFlag();
    // From now on every read of every such device fails: the process is ending.
    static void stopAll();

    bool isStopped() const;

    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::unique_ptr<QIODevice> source_;
    StopFlag stop_;
};
