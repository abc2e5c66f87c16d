#include "Platform/IconTheme/XSettingsData.h"

#include <QtEndian>

namespace XSettingsData {

namespace {

enum class Type : quint8 { integer = 0, string = 1, color = 2 };

// Reads the data front to back; every read past the end fails the reader.
class Reader {
public:
    Reader(const QByteArray& data, bool bigEndian) : data_(data), bigEndian_(bigEndian) {}

    bool failed() const { return failed_; }

    quint8 card8() { return has(1) ? quint8(data_[offset_++]) : 0; }

    quint16 card16() {
        if (!has(2)) return 0;
        const auto* at = reinterpret_cast<const uchar*>(data_.constData() + offset_);
        offset_ += 2;
        return bigEndian_ ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
    }

    quint32 card32() {
        if (!has(4)) return 0;
        const auto* at = reinterpret_cast<const uchar*>(data_.constData() + offset_);
        offset_ += 4;
        return bigEndian_ ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    }

    // `length` bytes, then the padding to the next multiple of four.
    QByteArray padded(quint32 length) {
        const qint64 whole = (qint64(length) + 3) / 4 * 4;
        if (!has(whole)) return {};
        const QByteArray bytes = data_.mid(offset_, qsizetype(length));
        offset_ += qsizetype(whole);
        return bytes;
    }

    void skip(qint64 bytes) {
        if (has(bytes)) offset_ += qsizetype(bytes);
    }

private:
    bool has(qint64 bytes) {
        if (failed_ || bytes > data_.size() - offset_) {
            failed_ = true;
            return false;
        }
        return true;
    }

    const QByteArray& data_;
    bool bigEndian_;
    qsizetype offset_ = 0;
    bool failed_ = false;
};

}  // namespace

std::optional<QString> stringValue(const QByteArray& data, const QByteArray& name) {
    if (data.size() < 12) {
        return std::nullopt;
    }
    // The first byte is the byte order of the numbers: 0 least significant
    // byte first, 1 most significant first.
    const quint8 order = quint8(data[0]);
    if (order > 1) {
        return std::nullopt;
    }
    Reader reader(data, order == 1);
    reader.skip(4);
    reader.card32();  // serial
    const quint32 count = reader.card32();
    for (quint32 i = 0; i < count && !reader.failed(); ++i) {
        const quint8 type = reader.card8();
        reader.skip(1);
        const QByteArray settingName = reader.padded(reader.card16());
        reader.card32();  // the serial of its last change
        switch (Type(type)) {
        case Type::integer:
            reader.skip(4);
            break;
        case Type::string: {
            const QByteArray value = reader.padded(reader.card32());
            if (!reader.failed() && settingName == name) {
                return QString::fromUtf8(value);
            }
            break;
        }
        case Type::color:
            reader.skip(8);
            break;
        default:
            // A type of which we cannot know the length: nothing after it
            // can be read.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace XSettingsData
