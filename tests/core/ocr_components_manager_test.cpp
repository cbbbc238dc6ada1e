/*
 * Checks that the OCR component tables mirror the current configuration and that asking for a user
 * folder creates it. The first test compares the tables with config::current_config() entry by
 * entry, so it follows a change of the configured values; the second checks the paths below the
 * application's local data folder.
 */
#include "core/ocr_components_manager.h"

#include "config/settings.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(OcrComponents, TablesFollowTheConfiguration) {
    const auto config = config::current_config();
    EXPECT_EQ(core::TESSERACT_BUNDLE(),
              (core::TesseractBundle{config->tesseract.version, config->tesseract.url,
                                     config->tesseract.size_mb, std::nullopt}));
    // Stops the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(core::DEFAULT_LANGUAGES().size(), config->ocr_languages.size());
    for (qsizetype i = 0; i < config->ocr_languages.size(); ++i) {
        const auto &entry = config->ocr_languages[i];
        EXPECT_EQ(
            core::DEFAULT_LANGUAGES()[i],
            (core::TesseractLanguage{entry.code, entry.display_name, entry.url, entry.size_mb}));
    }
    // The test environment sets no configuration variables: every default language is there.
    ASSERT_TRUE(core::LANG_ITALIAN().has_value());
    EXPECT_EQ(core::LANG_ITALIAN()->display_name, "Italiano");
    EXPECT_EQ(core::LANG_ENGLISH()->code, "eng");
    EXPECT_EQ(core::LANG_OSD()->code, "osd");
}

TEST(OcrComponents, UserFoldersAreCreatedOnDemand) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString exe = core::user_tesseract_exe();
    EXPECT_EQ(exe, base + "/tesseract/tesseract");
    EXPECT_TRUE(QFileInfo(base + "/tesseract").isDir());
    // Only the folder is created: the path of the executable is returned although no file is
    // there.
    EXPECT_FALSE(QFileInfo::exists(exe));
    EXPECT_EQ(core::user_tessdata_dir(), base + "/tesseract/tessdata");
    EXPECT_TRUE(QFileInfo(core::user_tessdata_dir()).isDir());
}

}  // namespace
