/*
 * Builds catalogue keys from a prefix and a code, and keeps the caller's own name when the lookup
 * finds nothing.
 */
#include "ui/components/catalogue_names.h"

#include "core/i18n.h"

namespace ui::components {

QString text_or(const QString &key, const QString &fallback) {
    const QString text = core::t(key);
    // Getting the key back unchanged counts as no entry.
    return text == key ? fallback : text;
}

QString ocr_language_name(const QString &ocr_code, const QString &display_name) {
    return text_or(QStringLiteral("ocr_language.") + ocr_code, display_name);
}

QString language_name(const core::models::LanguageModel &language) {
    return text_or(QStringLiteral("language.name.") + language.code, language.name);
}

QString variant_text(const core::models::ModelVariant &variant, const QString &field,
                     const QString &fallback) {
    // For variant key "a" and field "label" the key is "model_variant.a.label".
    return text_or(QStringLiteral("model_variant.") + variant.variant_key + u'.' + field, fallback);
}

}  // namespace ui::components
