#pragma once

// What the preferences tests share: a cleared settings store, the scripted prompter, an OCR
// data folder of the test's own, and the transformer checks under the test's control.

#include "config/settings_keys.h"
#include "core/models/ocr_components_manager.h"
#include "ui/preferences/pages/ner_models_internal.h"
#include "ui/preferences/preferences_stage.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "../ui_test_support.h"
#include "scratch_files.h"

namespace ui::testing {

namespace keys = config::settings_keys;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        QDir(core::models::user_tessdata_dir()).removeRecursively();
        auto scripted = std::make_unique<ScriptedPrompter>();
        prompter_ = scripted.get();
        set_prompter(std::move(scripted));
        // The stored data folder comes first in the lookup, so the machine's own OCR data is
        // never seen.
        QSettings().setValue(keys::OCR_TESSDATA_DIR.name(), tessdata_.path());
        set_checks(false, false, false);
    }
    void TearDown() override {
        set_prompter(nullptr);
        ner_models_internal::reset_transformer_checks();
        QSettings().clear();
    }

    void set_checks(bool trf_available, bool runtime_installed, bool cuda_gpu) {
        ner_models_internal::transformer_checks() = {[=] { return trf_available; },
                                                     [=] { return runtime_installed; },
                                                     [=] { return cuda_gpu; }};
    }
    void install_ocr_data(const QStringList &codes) {
        for (const QString &code : codes)
            test_support::write_file(tessdata_.filePath(code + QStringLiteral(".traineddata")), {});
    }
    static void store(const QString &key, const QVariant &value) {
        QSettings settings;
        settings.setValue(key, value);
        settings.sync();
    }
    static QVariant stored(const QString &key) { return QSettings().value(key); }
    // Every key and value of the store, to compare before and after.
    static QVariantMap snapshot() {
        QSettings settings;
        QVariantMap values;
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
        return values;
    }

    ScriptedPrompter *prompter_ = nullptr;
    QTemporaryDir tessdata_;
};

}  // namespace ui::testing
