#pragma once

// Words and names of the five languages that, written in capitals, have the shape of a bank
// identifier code ("DECLARATION", "SOPRALLUOGO", "BERNARDI"), from
// resources/detectors/bic_shaped_words.txt (tools/gen_bic_shaped_words.py writes it).

#include <QString>

namespace core::detection {

// Whether `text` is one of them, as written (capitals only). The table is read on first use;
// a missing or unreadable file fails as base::read_file_bytes says.
bool is_bic_shaped_word(const QString &text);

}  // namespace core::detection
