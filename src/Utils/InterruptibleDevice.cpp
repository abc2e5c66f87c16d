/*
 * Wraps a source device and checks two stop flags before each read: one for the whole process and
 * an optional one shared with whoever holds it. Once either is set, reads fail with an error,
 * while size() and seek() still work on the source.
 */
#include "Utils/InterruptibleDevice.h"

namespace {

std::atomic<bool> everythingStopped{false};

}  // namespace

InterruptibleDevice::InterruptibleDevice(std::unique_ptr<QIODevice> source, StopFlag stop)
    : source_(std::move(source)), stop_(std::move(stop)) {
    if (source_ && source_->isReadable()) {
        // Unbuffered, so QIODevice does not read ahead and reads reach the check in readData().
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
}

InterruptibleDevice::~InterruptibleDevice() = default;

InterruptibleDevice::StopFlag InterruptibleDevice::makeStopFlag() {
    return std::make_shared<std::atomic<bool>>(false);
}

void InterruptibleDevice::stopAll() {
    everythingStopped = true;
}

bool InterruptibleDevice::isStopped() const {
    return everythingStopped.load(std::memory_order_relaxed) || (stop_ && stop_->load(std::memory_order_relaxed));
}

bool InterruptibleDevice::isSequential() const {
    return !source_ || source_->isSequential();
}

qint64 InterruptibleDevice::size() const {
    return source_ ? source_->size() : 0;
}

bool InterruptibleDevice::seek(qint64 position) {
    // Both positions have to move together, since readData() reads from wherever the source
    // stands.
    return source_ && QIODevice::seek(position) && source_->seek(position);
}

qint64 InterruptibleDevice::readData(char* data, qint64 maxSize) {
    if (!source_) {
        return -1;
    }
    if (isStopped()) {
        setErrorString(QStringLiteral("Reading was stopped"));
        return -1;
    }
    return source_->read(data, maxSize);
}

qint64 InterruptibleDevice::writeData(const char*, qint64) {
    return -1;
}
