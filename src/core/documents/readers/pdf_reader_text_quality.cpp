/*
 * Tells a garbled text layer from a readable one by counting its code points by Unicode category.
 */
#include "core/documents/readers/pdf_reader_text_quality.h"

#include "base/text.h"

namespace core::documents::readers {

bool is_undecodable_text(const QString &text) {
    qsizetype shown = 0;
    qsizetype garbled = 0;
    for (const char32_t c : text.toUcs4()) {
        if (base::text::is_space(c)) continue;
        ++shown;
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_PrivateUse ||
            category == QChar::Other_Surrogate || c == 0xFFFD)
            ++garbled;
    }
    // Strictly more than half: 2 garbled of 4 shown pass as text, 3 of 4 do not. White space alone
    // gives false.
    return shown > 0 && 2 * garbled > shown;
}

}  // namespace core::documents::readers
