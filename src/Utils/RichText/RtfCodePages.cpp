/*
 * Decodes byte strings by codec name. decode takes a cached decoder from decoderFor and resets it
 * after use, so an unfinished multi-byte sequence does not reach the next call.
 */
#include "Utils/RichText/RtfCodePages.h"

QString RtfCodePages::decode(const QByteArray& codec, const QByteArray& bytes) {
    QStringDecoder* decoder = decoderFor(codec);
    QString text = decoder->decode(bytes);
    decoder->resetState();
    return text;
}

QStringDecoder* RtfCodePages::decoderFor(const QByteArray& codec) {
    if (auto found = m_decoders.constFind(codec); found != m_decoders.cend()) {
        return found.value();
    }
    auto decoder = std::make_unique<QStringDecoder>(codec.constData());
    QStringDecoder* result = decoder->isValid() ? decoder.get() : nullptr;
    // The Latin-1 decoder is cached under the unknown name, so the failed look-up happens once.
    if (!result) {
        auto fallback = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
        result = fallback.get();
        m_decoderStore.push_back(std::move(fallback));
    }
    m_decoderStore.push_back(std::move(decoder));
    m_decoders.insert(codec, result);
    return result;
}
