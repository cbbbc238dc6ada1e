#pragma once

// Every key of the per-user settings store, with its default, declared once. Code names an entry
// of this table, never a literal key, so a key cannot be misspelt in one place and its default
// cannot differ between two readers.
//
// Entries are constexpr aggregates of plain pointers: they are usable during the static
// initialisation of any translation unit, unlike namespace-scope Qt objects.
//
// Thread safety: the table is immutable. Reading and writing through QSettings follows Qt's rules
// (one QSettings object per thread).

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace config::settings_keys {

// Marks an entry whose default is "no value": `value()` then answers an invalid QVariant unless
// the store holds the key.
struct NoDefault {};
// Marks an entry whose default is the empty list.
struct EmptyList {};

template <typename T>
struct SettingKey {
    const char *key;
    T default_value;

    QString name() const { return QString::fromLatin1(key); }
};

// A family of keys made of a prefix, a variable part (a language code, an entity type) and a
// suffix: "models/" + "it" + "/variant"; every member has the same default.
template <typename T>
struct SettingKeyPattern {
    const char *prefix;
    const char *suffix;
    T default_value;

    QString name(const QString &part) const {
        return QString::fromLatin1(prefix) + part + QString::fromLatin1(suffix);
    }
};

inline QVariant default_variant(const char *text) { return QString::fromUtf8(text); }
inline QVariant default_variant(bool flag) { return flag; }
inline QVariant default_variant(int number) { return number; }
inline QVariant default_variant(NoDefault) { return {}; }
inline QVariant default_variant(EmptyList) { return QStringList{}; }

// The stored value of `entry`, or its default.
template <typename T>
QVariant value(const QSettings &settings, const SettingKey<T> &entry) {
    return settings.value(entry.name(), default_variant(entry.default_value));
}

// The stored value of the member `part` of `family`, or the family's default.
template <typename T>
QVariant value(const QSettings &settings, const SettingKeyPattern<T> &family, const QString &part) {
    return settings.value(family.name(part), default_variant(family.default_value));
}

// --- Application shell -------------------------------------------------------------------------
// Interface language; written on the first start (system language or "en").
inline constexpr SettingKey<NoDefault> UI_LANGUAGE{"ui/language", {}};
// NER language chosen by the user; "" means automatic detection.
inline constexpr SettingKey<const char *> NER_LANGUAGE_OVERRIDE{"anonymizer/ner_language_override",
                                                                ""};
// True once the main window has been built; the splash tells a first run by it.
inline constexpr SettingKey<bool> FIRST_ML_LOAD_DONE{"anonymizer/first_ml_load_done", false};

// --- Languages and models ----------------------------------------------------------------------
// The working languages; absent means the default list of the language catalogue.
inline constexpr SettingKey<NoDefault> WORKING_LANGUAGES{"languages/working", {}};
// NER model variant per language: "models/<code>/variant".
inline constexpr SettingKeyPattern<NoDefault> MODEL_VARIANT{"models/", "/variant", {}};

// --- OCR ---------------------------------------------------------------------------------------
inline constexpr SettingKey<const char *> OCR_TESSERACT_CMD{"ocr/tesseract_cmd", ""};
inline constexpr SettingKey<const char *> OCR_TESSDATA_DIR{"ocr/tessdata_dir", ""};
inline constexpr SettingKey<bool> OCR_SKIPPED{"ocr/skipped", false};
// Seconds the OCR engine may take over one page before it is stopped; far above the few seconds
// a dense page at 600 dpi takes. A value that is no positive number means the default.
inline constexpr SettingKey<int> OCR_PAGE_TIMEOUT_SECONDS{"ocr/page_timeout_seconds", 600};

// --- Anonymization preferences -----------------------------------------------------------------
inline constexpr SettingKey<const char *> ALIAS_STYLE{"anon/alias_style", "plausible"};
inline constexpr SettingKey<const char *> PDF_SAVE_STRATEGY{"pdf/save_strategy", "auto"};
// One switch per entity type: "entities/<TYPE>_enabled".
inline constexpr SettingKeyPattern<bool> ENTITY_ENABLED{"entities/", "_enabled", true};
// The two permanent word lists keep their historical keys without an area.
inline constexpr SettingKey<EmptyList> PERMANENT_EXCLUSIONS{"permanent_exclusions", {}};
inline constexpr SettingKey<EmptyList> PERMANENT_FORCED_ANONYMIZATIONS{
    "permanent_forced_anonymizations", {}};

// --- Appearance --------------------------------------------------------------------------------
inline constexpr SettingKey<const char *> APPEARANCE_THEME{"appearance/theme", "auto"};

}  // namespace config::settings_keys
