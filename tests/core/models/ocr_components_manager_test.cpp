/*
 * Checks that the OCR tables mirror the configuration and that the engine and language data are
 * found where the settings or the user folder place them. Nothing is downloaded: empty files stand
 * in for the engine and the data. The presence tests clear the application settings before and
 * after they run, then store a path that redirects the lookup to a temporary folder.
 */
#include "core/models/ocr_components_manager.h"

#include "config/settings.h"
#include "core/models/language_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OcrComponents, TablesFollowTheConfiguration) {
    const auto config = config::current_config();
    // The configuration supplies version, URL and size, while the digest in the table is expected
    // to be unset.
    EXPECT_EQ(core::models::TESSERACT_BUNDLE(),
              (core::models::TesseractBundle{config->tesseract.version, config->tesseract.url,
                                             config->tesseract.size_mb, std::nullopt}));
    // Stops the test if the sizes differ, because the loop uses one index for both lists.
    ASSERT_EQ(core::models::DEFAULT_LANGUAGES().size(), config->ocr_languages.size());
    for (qsizetype i = 0; i < config->ocr_languages.size(); ++i) {
        const auto &entry = config->ocr_languages[i];
        EXPECT_EQ(core::models::DEFAULT_LANGUAGES()[i],
                  (core::models::TesseractLanguage{entry.code, entry.display_name, entry.url,
                                                   entry.size_mb}));
    }
    // The test environment sets no configuration variables: every default language is there.
    ASSERT_TRUE(core::models::LANG_ITALIAN().has_value());
    EXPECT_EQ(core::models::LANG_ITALIAN()->display_name, "Italiano");
    EXPECT_EQ(core::models::LANG_ENGLISH()->code, "eng");
    EXPECT_EQ(core::models::LANG_OSD()->code, "osd");
}

TEST(OcrComponents, UserFoldersAreCreatedOnDemand) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Asked for first, so the check of the parent folder shows that this call creates it. The
    // engine file itself isn't created.
    const QString exe = core::models::user_tesseract_exe();
    EXPECT_EQ(exe, base + "/tesseract/tesseract");
    EXPECT_TRUE(QFileInfo(base + "/tesseract").isDir());
    EXPECT_FALSE(QFileInfo::exists(exe));
    EXPECT_EQ(core::models::user_tessdata_dir(), base + "/tesseract/tessdata");
    EXPECT_TRUE(QFileInfo(core::models::user_tessdata_dir()).isDir());
}

// Clears the stored settings around a test, since an engine or tessdata path left behind would
// change what the next lookup finds. touch() makes the empty files that the lookups are meant to
// see.
class OcrPresenceTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override {
        QSettings().clear();
        QDir(core::models::user_tessdata_dir()).removeRecursively();
    }
    // With no permissions given, the file keeps the defaults of the system. A failed ASSERT_TRUE
    // leaves this helper but not the test that called it.
    static void touch(const QString &path, QFileDevice::Permissions permissions = {}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        if (permissions) file.setPermissions(permissions);
    }
};

TEST_F(OcrPresenceTest, LanguageDataInTheUserFolderOrTheResolvedOne) {
    QTemporaryDir elsewhere;
    touch(elsewhere.filePath("zzb.traineddata"));
    // Moves the resolved folder away from the user folder. With zza in one and zzb in the other,
    // finding both proves that the two places are searched.
    QSettings().setValue("ocr/tessdata_dir", elsewhere.path());
    touch(core::models::user_tessdata_dir() + "/zza.traineddata");
    EXPECT_TRUE(core::models::is_language_installed(QStringLiteral("zza")));  // user folder wins
    EXPECT_TRUE(core::models::is_language_installed(QStringLiteral("zzb")));  // resolved folder
    EXPECT_FALSE(core::models::is_language_installed(QStringLiteral("zzc")));
    EXPECT_FALSE(core::models::is_language_installed(QStringLiteral("ZZA")));  // the code as it is
    const config::OCRLanguageConfig entry{"zzb", "Test", "", 1.0};
    // The overload for a configuration entry goes by its code, so it finds the same zzb file.
    EXPECT_TRUE(core::models::is_language_installed(entry));
}

TEST_F(OcrPresenceTest, LanguageStringComesFromTheResolvedFolder) {
    QTemporaryDir tessdata;
    for (const char *name : {"osd.traineddata", "eng.traineddata", "ita.traineddata"}) {
        touch(tessdata.filePath(name));
    }
    QSettings().setValue("ocr/tessdata_dir", tessdata.path());
    QSettings().setValue("languages/working", QStringList{"it", "en"});
    // The order comes from the settings, not from the files: osd leads, then "it" gives ita and
    // "en" gives eng.
    EXPECT_EQ(core::models::tesseract_lang_string(), "osd+ita+eng");
}

TEST_F(OcrPresenceTest, RuntimeFoundThroughTheStoredEngine) {
    QTemporaryDir folder;
    const QString engine = folder.filePath("tesseract");
    // The file is empty, so it has no version to report. Being an executable file at the stored
    // path is enough to count as installed.
    touch(engine, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSettings().setValue("ocr/tesseract_cmd", engine);
    EXPECT_TRUE(core::models::is_tesseract_runtime_installed());
}

}  // namespace
