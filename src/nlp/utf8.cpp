#include "nlp/utf8.h"

#include <QStringDecoder>

namespace nlp {

QString decode_utf8(std::string_view bytes) {
    // Stateless: an incomplete sequence at the end becomes U+FFFD like one in the middle,
    // instead of waiting for bytes that never come.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

}  // namespace nlp
