#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <vector>

// The code pages of one document: the document's own (windows-1252 unless
// \ansicpg, \mac, \pc or \pca says otherwise) and one decoder for each codec
// the document uses, made on first use.
class RtfCodePages {
public:
    const QByteArray& documentCodec() const { return m_documentCodec; }
    void setDocumentCodec(const QByteArray& codec) { m_documentCodec = codec; }

    // `bytes` decoded as `codec` (as Latin-1 when the codec is unknown); no
    // state carries over to the next call.
    QString decode(const QByteArray& codec, const QByteArray& bytes);

private:
    QStringDecoder* decoderFor(const QByteArray& codec);

    QByteArray m_documentCodec = "windows-1252";
    QHash<QByteArray, QStringDecoder*> m_decoders;
    std::vector<std::unique_ptr<QStringDecoder>> m_decoderStore;
};
