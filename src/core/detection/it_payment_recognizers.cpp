/*
 * Builds the recognizers for Italian public payment codes from patterns alone, without validators.
 * The shapes overlap, so one number can be proposed under several types and the context words have
 * to tell them apart.
 */
#include "core/detection/it_payment_recognizers.h"

namespace core::detection {

using analyzer::Pattern;

RecognizerPtr iuv_recognizer() {
    return make_recognizer({"IT_IUV",
                            {Pattern("iuv_pattern", "\\b[0-9]{15,35}\\b", 0.4)},
                            {"iuv", "identificativo univoco versamento"},
                            "it"});
}

RecognizerPtr iur_recognizer() {
    // Hexadecimal digits include the decimal ones, so a run of 32 decimal digits also matches the
    // IUV pattern.
    return make_recognizer({"IT_IUR",
                            {Pattern("iur_pattern", "\\b[0-9a-fA-F]{32}\\b", 0.5)},
                            {"iur", "identificativo univoco riscossione"},
                            "it"});
}

RecognizerPtr payment_code_recognizer() {
    // These lengths lie within the 15 to 35 digits of an IUV: a 17-digit number matches both, each
    // with 0.4.
    return make_recognizer({"IT_PAYMENT_CODE",
                            {Pattern("payment_code_pattern", "\\b[0-9]{16,18}\\b", 0.4)},
                            {"codice di pagamento", "codice pagamento", "pagopa", "pago pa"},
                            "it"});
}

std::vector<RecognizerPtr> all_it_payment_recognizers() {
    return {iuv_recognizer(), iur_recognizer(), payment_code_recognizer()};
}

}  // namespace core::detection
