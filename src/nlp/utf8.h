#pragma once

// UTF-8 decoding that keeps a leading U+FEFF: Qt's QString::fromUtf8 (and fromUcs4) drop it as
// a byte-order mark, but inside a pipeline's data or a token it is a character like any other.

#include <QString>

#include <string_view>

namespace nlp {

QString decode_utf8(std::string_view bytes);

}  // namespace nlp
