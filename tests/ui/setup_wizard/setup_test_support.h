#pragma once

// What the setup tests share: a window test whose OCR installation is scripted (the machine's
// own engine would decide every OCR case otherwise), with the language data kept in a folder of
// the test, and the NER model addresses taken from the environment configuration.

#include "../ui_test_support.h"
#include "config/settings.h"
#include "core/models/ocr_components_manager.h"
#include "fixture_files.h"
#include "ui/setup_wizard/download_runner_internal.h"

#include <QFile>
#include <QTemporaryDir>
#include "scratch_files.h"

namespace ui::testing {

class SetupTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        auto &ocr = download_runner_internal::ocr_installation();
        ocr.runtime_installed = [this] { return runtime_installed; };
        ocr.bundle = [this] { return bundle; };
        ocr.required_languages = [this] { return ocr_languages; };
        ocr.language_installed = [](const core::models::TesseractLanguage &language) {
            return QFile::exists(core::models::user_tessdata_dir() + "/" + language.code +
                                 ".traineddata");
        };
        ocr.install_runtime = [](const core::ProgressCallback &, const core::CancelEvent *) {};
    }
    void TearDown() override {
        download_runner_internal::ocr_installation() =
            download_runner_internal::OcrInstallation::defaults();
        for (const char *name : set_variables_)
            qunsetenv(name);
        config::reload_config();
        QDir(core::models::user_tessdata_dir()).removeRecursively();
        WindowTest::TearDown();
    }

    // Sets an environment variable of the configuration for this test and reloads it.
    void set_config(const char *name, const QString &value) {
        qputenv(name, value.toUtf8());
        set_variables_.push_back(name);
        config::reload_config();
    }
    void install_ocr_data(const QString &code) {
        test_support::write_file(core::models::user_tessdata_dir() + "/" + code + ".traineddata",
                                 {});
    }
    // The tiny Italian pipeline as the installed "it_core_news_lg".
    void install_italian_model() {
        ASSERT_TRUE(test_support::copy_tree(
            QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"),
            QDir(core::models::user_models_dir()).filePath("it_core_news_lg")));
    }
    static core::models::TesseractBundle downloadable_bundle() {
        return {"5.5.0", "http://127.0.0.1:9/tesseract.zip", 60, QStringLiteral("ab12")};
    }

    bool runtime_installed = false;
    core::models::TesseractBundle bundle;
    QList<core::models::TesseractLanguage> ocr_languages{
        {"osd", "Orientation Script Detect", "http://127.0.0.1:9/osd", 0.01},
        {"ita", "Italiano", "http://127.0.0.1:9/ita", 2.6}};

private:
    std::vector<const char *> set_variables_;
};

}  // namespace ui::testing
