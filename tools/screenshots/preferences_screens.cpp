// The preferences dialog, one screen per page, with two working languages, installed OCR data
// and a few stored choices.

#include "screen_registry.h"

#include "config/settings_keys.h"
#include "core/models/ocr_components_manager.h"
#include "ui/preferences/dialog.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

namespace keys = config::settings_keys;

// Runs again for each page that is built and overwrites the same keys with the same values, so the
// pages do not depend on the order in which they are rendered.
void prepare_settings() {
    QSettings settings;
    settings.setValue(keys::WORKING_LANGUAGES.name(), QStringList{"it", "en"});
    settings.setValue(keys::ALIAS_STYLE.name(), QStringLiteral("plausible"));
    settings.setValue(keys::ENTITY_ENABLED.name(QStringLiteral("DATE_TIME")), false);
    settings.setValue(keys::MODEL_VARIANT.name(QStringLiteral("en")), QStringLiteral("md"));
    settings.setValue(keys::PERMANENT_EXCLUSIONS.name(),
                      QStringList{"ACME S.p.A.", "Milano", "Via Roma"});
    settings.setValue(keys::PERMANENT_FORCED_ANONYMIZATIONS.name(),
                      QStringList{"Progetto Aurora", "Rossi & Figli"});
    // Writes the values out now instead of leaving it to the event loop or the destructor.
    settings.sync();
    // OCR data of three languages, so the working-language boxes show.
    const QDir tessdata(core::models::user_tessdata_dir());
    for (const char *code : {"ita", "eng", "deu"}) {
        // One byte is enough for a file such as "ita.traineddata" to exist. WriteOnly truncates,
        // so a repeated run leaves the same content; a file that cannot be opened is skipped.
        QFile file(tessdata.filePath(QString::fromLatin1(code) + QStringLiteral(".traineddata")));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
}

// The lambda keeps the pointer, not a copy of the text, so `key` must outlive the registry, as
// string literals do.
std::function<std::unique_ptr<QWidget>()> page(const char *key) {
    return [key]() -> std::unique_ptr<QWidget> {
        prepare_settings();
        return std::make_unique<ui::PreferencesDialog>(nullptr, QString::fromLatin1(key));
    };
}

// page() is called during static initialisation but only returns a lambda; settings and dialog
// wait until the screen is built.
const bool registered = screenshots::add_screens({
    {"preferences-anonymization", page("anonymization"), QSize(760, 520), true},
    {"preferences-languages", page("languages"), QSize(760, 520), true},
    {"preferences-ner-models", page("ner_models"), QSize(760, 520), true},
    {"preferences-exclusions", page("exclusions"), QSize(760, 520), true},
    {"preferences-forced", page("forced"), QSize(760, 520), true},
    {"preferences-appearance", page("appearance"), QSize(760, 520), true},
});

}  // namespace
