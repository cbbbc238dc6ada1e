#pragma once

// Translation catalogues: one flat JSON object per language in "locales" beside the executable,
// and `t`, which answers a key in the current language, else in English, else with the key.

#include "base/brace_format.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace core {

// Sets the current language and loads the English and the current catalogue; `locales_dir`
// replaces the catalogue folder for every later read. A catalogue that is not strict UTF-8
// (a byte-order mark included) or not a JSON object throws base::ValueError; the steps done
// before it stay in force.
void init_i18n(const QString &lang_code = QStringLiteral("en"),
               const std::optional<QString> &locales_dir = std::nullopt);

// The text of `key`; an empty text counts as missing. With arguments, "{name}" and
// "{name:spec}" fields are filled; a field whose argument is missing, or a positional field,
// leaves the text unformatted; other formatting errors are thrown.
QString t(const QString &key, const base::FormatArgs &args = {});

QString get_language();

// Switches the catalogue (the English one is not read again) and, with `persist`, stores the
// code under "ui/language".
void set_language(const QString &lang_code, bool persist = true);

// The language part of the system locale ("de" of de_CH) when it is in `supported`, else "".
QString detect_system_language(const QSet<QString> &supported);
// The language part of a locale name when it is in `supported`, else "".
QString language_of_locale(const QString &locale_name, const QSet<QString> &supported);

// (code, native name) of the interface languages whose catalogue file exists, in the order
// en, it, de, fr, es; ("en", "English") alone when there is none.
QList<std::pair<QString, QString>> available_languages();

}  // namespace core
