#pragma once

// The five supported languages with their NER model variants, the choice of variant per
// language, the working languages and what they require.

#include "core/models/models_manager.h"
#include "core/models/ocr_components_manager.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace core::models {

struct LanguageModel {
    QString code;
    QString name;
    QString spacy_model_name;
    QString tesseract_code;
    QString model_version;
    QString url;
    int size_mb = 0;
    QString faker_locale;
    std::optional<QString> sha256;
    bool operator==(const LanguageModel &) const = default;
};

struct ModelVariant {
    QString language_code;
    QString variant_key;  // "sm", "md", "lg" or "trf"
    QString spacy_model_name;
    QString model_version;
    QString url;
    int size_mb;
    QString label;
    QString description;
    int accuracy_stars;  // 1 to 4
    int speed_stars;     // 1 to 4
    bool requires_gpu;
    bool operator==(const ModelVariant &) const = default;
};

// Catalogue order: it, en, de, fr, es. Built on first use.
const QList<LanguageModel> &AVAILABLE_LANGUAGES();
// For each language in catalogue order its variants sm, md, lg, trf. Built on first use.
const QList<ModelVariant> &AVAILABLE_MODEL_VARIANTS();

std::optional<LanguageModel> get_language_by_code(const QString &code);
std::optional<LanguageModel> get_language_by_spacy_name(const QString &name);
// The system language when it is in the catalogue, else "en".
QStringList default_working_languages();
QList<ModelVariant> get_model_variants_for_language(const QString &language_code);
// Whether a transformer model ("models_hf_ner" holding "config.json") lies beside the program.
bool is_trf_bundled();
// The same test for a given program folder.
bool has_transformer_model(const QString &app_folder);
// The stored variant of the language when it names one of its variants, else "trf" when a
// transformer model is bundled, else "lg". None for a language outside the catalogue.
std::optional<ModelVariant> get_selected_variant(const QString &language_code);
// Stores the key under "models/<code>/variant" and flushes; the key is not checked.
void set_selected_variant(const QString &language_code, const QString &variant_key);
// The catalogue row with the package fields of the selected variant.
std::optional<LanguageModel> effective_language_model(const QString &language_code);

// "languages/working": a list (order and repeats kept, empty items dropped) or one text;
// nothing stored, or an empty text, gives default_working_languages().
QStringList get_working_languages();
// The effective rows of the working languages in the catalogue, in working order.
QList<LanguageModel> working_language_objects();
// Catalogue languages whose selected variant's package is installed.
QSet<QString> installed_language_codes();
// One package per working language; a package that the configuration describes is taken from it.
// Throws the configuration's base::ValueError.
QList<ModelInfo> required_spacy_models();
// The package the setup downloads for one language (its selected variant, as configured); None
// for a code the catalogue does not have. Throws the configuration's base::ValueError.
std::optional<ModelInfo> spacy_model_for_language(const QString &language_code);
// "osd" first, then the configured OCR languages of the working languages; empty when none.
QList<TesseractLanguage> required_ocr_languages();
// The OCR languages for the engine, joined by "+": "osd" and the working languages' codes that
// the resolved language-data folder holds, else every code it holds, sorted; "" when none.
QString tesseract_lang_string();
// The same for a given language-data folder.
QString tesseract_lang_string_in(const QString &tessdata_dir);

}  // namespace core::models
