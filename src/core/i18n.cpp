/*
 * Looks up interface texts by key in JSON catalogues, one file per language, and fills in their
 * arguments. One process-wide state holds the folder, the language code and two catalogues, the
 * current one and the English fallback. Initialization loads the fallback and then the current
 * one; a later change of language replaces only the current one. A lookup tries both in that order
 * and ends with the key itself.
 */
#include "core/i18n.h"

#include "base/errors.h"
#include "base/paths.h"
#include "config/settings_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <memory>

namespace core {

namespace {

using Catalog = QHash<QString, QString>;

// Each code is also the base name of a catalogue file, and the order here is the order in which
// languages are offered.
const std::pair<const char *, const char *> kLanguageNames[] = {
    {"en", "English"}, {"it", "Italiano"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"},
};

struct TranslationState {
    QString locales_dir = QDir(base::app_dir()).filePath(QStringLiteral("locales"));
    QString current_lang = QStringLiteral("en");
    // The current catalogue is the English one itself when the language is "en".
    std::shared_ptr<const Catalog> catalog = std::make_shared<const Catalog>();
    // Must be declared after `catalog`, which it copies; both start as one empty catalogue, so a
    // lookup before loading finds no null pointer.
    std::shared_ptr<const Catalog> fallback = catalog;
};

TranslationState &state() {
    static TranslationState instance;
    return instance;
}

QString decode_strict_utf8(const QByteArray &bytes, const QString &path) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        throw base::ValueError(
            QStringLiteral("Unexpected UTF-8 BOM (decode using utf-8-sig): %1").arg(path));
    }
    // Stateless makes a sequence cut off at the end of the bytes an error instead of input held
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only on this assignment to a QString, so hasError() means something
    // only afterwards.
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        throw base::ValueError(QStringLiteral("'utf-8' codec can't decode %1").arg(path));
    }
    return text;
}

std::shared_ptr<const Catalog> load_catalog(const QString &lang_code) {
    const QString path = QDir(state().locales_dir).filePath(lang_code + QStringLiteral(".json"));
    auto catalog = std::make_shared<Catalog>();
    // A missing file gives an empty catalogue, so every lookup in it falls through to English.
    if (!QFileInfo(path).isFile()) return catalog;
    const QString text = decode_strict_utf8(base::read_file_bytes(path), path);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text.toStdString());
    } catch (const nlohmann::json::parse_error &e) {
        throw base::ValueError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())));
    }
    if (!document.is_object()) {
        throw base::ValueError(QStringLiteral("%1: the catalogue is not a JSON object").arg(path));
    }
    // Members that are not texts are outside the format; they count as missing.
    for (const auto &[key, value] : document.items()) {
        if (value.is_string()) {
            catalog->insert(QString::fromStdString(key),
                            QString::fromStdString(value.get<std::string>()));
        }
    }
    return catalog;
}

void select_catalog(const QString &lang_code) {
    TranslationState &s = state();
    s.current_lang = lang_code;
    // English shares the fallback's pointer, so the fallback must be loaded before this runs.
    s.catalog = lang_code == QLatin1String("en") ? s.fallback : load_catalog(lang_code);
}

}  // namespace

void init_i18n(const QString &lang_code, const std::optional<QString> &locales_dir) {
    TranslationState &s = state();
    if (locales_dir) s.locales_dir = *locales_dir;
    s.current_lang = lang_code;
    s.fallback = load_catalog(QStringLiteral("en"));
    select_catalog(lang_code);
}

QString t(const QString &key, const base::FormatArgs &args) {
    const TranslationState &s = state();
    QString text = s.catalog->value(key);
    // An empty translation counts as missing.
    if (text.isEmpty()) text = s.fallback->value(key);
    if (text.isEmpty()) text = key;
    if (args.isEmpty()) return text;
    try {
        return base::brace_format(text, args);
    } catch (const base::KeyError &) {
        // A placeholder that the arguments do not fill leaves the text unformatted, braces
        // included.
        return text;
    } catch (const base::IndexError &) {
        return text;
    }
}

QString get_language() { return state().current_lang; }

void set_language(const QString &lang_code, bool persist) {
    // Comes before the setting is stored, so a catalogue that fails to load throws and is not
    // persisted.
    select_catalog(lang_code);
    if (!persist) return;
    QSettings settings;
    settings.setValue(config::settings_keys::UI_LANGUAGE.name(), lang_code);
    settings.sync();
}

QString language_of_locale(const QString &locale_name, const QSet<QString> &supported) {
    // "it_IT" gives "it"; a name without an underscore is taken whole.
    const QString language = locale_name.section(QLatin1Char('_'), 0, 0);
    return supported.contains(language) ? language : QString();
}

QString detect_system_language(const QSet<QString> &supported) {
    return language_of_locale(QLocale::system().name(), supported);
}

QList<std::pair<QString, QString>> available_languages() {
    QList<std::pair<QString, QString>> languages;
    const QDir folder(state().locales_dir);
    for (const auto &[code, name] : kLanguageNames) {
        if (QFileInfo::exists(folder.filePath(QString::fromLatin1(code) + ".json"))) {
            languages.append({QString::fromLatin1(code), QString::fromUtf8(name)});
        }
    }
    // The list is never empty: English is offered even when the folder holds no catalogue.
    if (languages.isEmpty()) languages.append({QStringLiteral("en"), QStringLiteral("English")});
    return languages;
}

}  // namespace core
