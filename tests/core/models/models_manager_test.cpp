/*
 * Checks where models are looked for and which folder counts as an installed one, without
 * downloading anything. The fixture clears one made-up package folder before and after a test, and
 * the tests fill it with empty files to steer the lookup. The last test puts an entry in the
 * models folder beside the executable, which takes precedence over the user folder. The tests
 * write to the real locations that the library reports, so what they create there has to be
 * removed again.
 */
#include "core/models/models_manager.h"

#include "base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include "scratch_files.h"

namespace {

// The name differs from those of the built-in models, so clearing its folder can't remove one of
// theirs. The host ends in .invalid, a reserved domain that doesn't resolve.
const core::models::ModelInfo &italian_model() {
    static const core::models::ModelInfo value = {
        "xx_core_news_lg", "3.7.0", "https://example.invalid/x.whl", 10, std::nullopt};
    return value;
}

// A fresh package folder of italian_model() in the user models folder.
class UserModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is kept but the folder is left absent, so a test can put either a folder or a
        // plain file there.
        package_ = QDir(core::models::user_models_dir()).filePath(italian_model().name);
        QDir(package_).removeRecursively();
    }
    void TearDown() override { QDir(package_).removeRecursively(); }
    QString at(const QString &relative) const { return QDir(package_).filePath(relative); }
    QString package_;
};

TEST(ModelsManager, BuiltInModelsAndUserFolder) {
    EXPECT_EQ(core::models::ITALIAN_MODEL().name, "it_core_news_lg");
    EXPECT_EQ(core::models::ITALIAN_MODEL().size_mb, 260);
    EXPECT_TRUE(core::models::ITALIAN_MODEL().url.endsWith(
        "/it_core_news_lg-3.7.0/it_core_news_lg-3.7.0-py3-none-any.whl"));
    EXPECT_EQ(core::models::ENGLISH_MODEL().version, "3.7.0");
    EXPECT_EQ(core::models::ENGLISH_MODEL().size_mb, 730);
    EXPECT_TRUE(core::models::ENGLISH_MODEL().url.endsWith(
        "/en_core_web_lg-3.7.0/en_core_web_lg-3.7.0-py3-none-any.whl"));

    const QString dir = core::models::user_models_dir();
    EXPECT_EQ(dir,
              QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/models");
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(core::models::exe_dir(), QCoreApplication::applicationDirPath());
}

TEST_F(UserModelsTest, PipelineFolderLookupOrder) {
    struct Case {
        QStringList files;  // relative to the package folder; "" makes the folder alone
        std::optional<QString> expected;
    };
    // The rows fix the order: the folder of the exact version, then another subfolder, then the
    // package folder itself. A folder counts if it has config.cfg; meta.json alone isn't enough,
    // so the third row falls through to "other". Subfolders are taken by name regardless of case,
    // so "a" comes before "B".
    const Case cases[] = {
        {{""}, std::nullopt},
        {{"xx_core_news_lg-3.7.0/config.cfg", "other/config.cfg"}, "xx_core_news_lg-3.7.0"},
        {{"xx_core_news_lg-3.7.0/meta.json", "other/config.cfg"}, "other"},
        {{"B/config.cfg", "a/config.cfg"}, "a"},
        {{"xx_core_news_lg-3.6.0/config.cfg"}, "xx_core_news_lg-3.6.0"},
        {{"config.cfg", "plain/meta.json"}, ""},
        {{"notes.txt", "empty/"}, std::nullopt},
    };
    for (const Case &c : cases) {
        // Files from the previous row would change the answer, so each row starts from an empty
        // package folder.
        QDir(package_).removeRecursively();
        QDir().mkpath(package_);
        for (const QString &file : c.files) {
            if (file.endsWith('/') || file.isEmpty()) {
                QDir().mkpath(at(file));
            } else {
                test_support::write_file(at(file), {});
            }
        }
        const std::optional<QString> found = core::models::installed_model_path(italian_model());
        // An empty expected name stands for the package folder itself, "a" becomes the subfolder a
        // inside it, and no value stays no value.
        const std::optional<QString> expected =
            c.expected ? std::optional(c.expected->isEmpty() ? package_ : at(*c.expected))
                       : std::nullopt;
        EXPECT_EQ(found, expected) << c.files.join(",").toStdString();
        EXPECT_EQ(core::models::is_model_installed(italian_model()), expected.has_value());
    }
}

TEST_F(UserModelsTest, PackagePathThatIsAFileIsNotInstalled) {
    test_support::write_file(package_, {});
    EXPECT_FALSE(core::models::installed_model_path(italian_model()).has_value());
    // TearDown() can't do this: removeRecursively() works on folders and would leave a plain file
    // behind.
    QFile::remove(package_);
}

TEST_F(UserModelsTest, EntryBesideTheExecutableWinsWhateverItIs) {
    const core::models::ModelInfo bundled{
        QStringLiteral("zz_bundled_%1").arg(QCoreApplication::applicationPid()), "1.0", "", 1,
        std::nullopt};
    const QString models = QDir(base::app_dir()).filePath("models");
    // Must be read before write_file() creates the folder. The cleanup at the end deletes the
    // models folder only if this test made it.
    const bool made_models = !QFileInfo::exists(models);
    const QString beside = QDir(models).filePath(bundled.name);
    test_support::write_file(beside, {});  // a plain file counts too
    QDir().mkpath(QDir(core::models::user_models_dir()).filePath(bundled.name + "/config.cfg"));
    // The user folder has an entry of the same name, yet the path beside the executable is
    // returned as it is, with no search for a version folder.
    EXPECT_EQ(core::models::installed_model_path(bundled), beside);
    QFile::remove(beside);
    // TearDown() clears the folder of italian_model(), not this one, so the test removes its own
    // entries.
    QDir(QDir(core::models::user_models_dir()).filePath(bundled.name)).removeRecursively();
    if (made_models) QDir(models).removeRecursively();
}

}  // namespace
