// Installing NER model wheels served from loopback into the user models folder, and cleaning the
// folder up again.

#include "core/models/models_manager.h"
#include "core/models/models_manager_internal.h"

#include "../process_state.h"
#include "base/errors.h"
#include "base/paths.h"
#include "core/detection/presidio_detector.h"
#include "core/detection/presidio_detector_internal.h"
#include "core/models/downloads_internal.h"
#include "core/models/language_manager.h"
#include "expect_error.h"
#include "loopback_http_server.h"
#include "zip_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "scratch_files.h"

namespace core {
namespace {

using detection::PresidioDetector;
using test_support::HttpResponse;
using namespace std::chrono_literals;

// Built on the first call and shared by reference. The same string serves as the requested model's
// name, its package folder and the start of its version folder's name.
const QString &italian_model() {
    static const QString value = QStringLiteral("it_core_news_lg");
    return value;
}

// A file that can't be opened reads as empty, so a missing file and an empty one look alike to the
// caller.
QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A pipeline folder as an installed model: "<name>/<name>-<version>/config.cfg".
void install_folder(const QString &name, const QString &version) {
    // An empty config.cfg is enough for the folder to be found as installed, but it holds no
    // pipeline to load. Tests that run detection therefore install a real wheel first.
    test_support::write_file(
        QDir(models::user_models_dir()).filePath(name + "/" + name + "-" + version + "/config.cfg"),
        {});
}

// The PERSON that the tiny Italian pipeline finds at the start of the letter's greeting.
bool finds_the_letters_first_person() {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/core/detectors/lettera.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    PresidioDetector detector(detection::DetectorServices::defaults());
    const auto found = detector.detect(QString::fromUtf8(file.readAll()));
    // Both offsets have to match, so a PERSON found elsewhere in the letter doesn't count. If the
    // letter can't be opened, the expectation above is recorded but the function goes on with an
    // empty text.
    return std::any_of(found.begin(), found.end(), [](const detection::DetectedEntity &f) {
        return f.entity_type() == "PERSON" && f.start() == 39 && f.end() == 53;
    });
}

// Runs installs against a loopback server with shortened download timing and Italian as the
// working language. Tests put wheels on the server with serve_wheel(), describe them with model(),
// and then look at package() and models_folder() to see what is left on disk.
class ModelInstallTest : public test_support::ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // download_timing() gives access to shared state, so the copy must be taken before the two
        // changes below. TearDown() writes it back; otherwise the short timeout and the empty
        // sleep would reach later tests in the same process.
        saved_ = models::downloads_internal::download_timing();
        models::downloads_internal::download_timing().inactivity_timeout = 5s;
        // Pauses that go through this hook return at once, so a failing download doesn't slow the
        // test down.
        models::downloads_internal::download_timing().sleep = [](std::chrono::milliseconds) {};
        QSettings().setValue("languages/working", QStringList{"it"});
    }
    void TearDown() override {
        models::downloads_internal::download_timing() = saved_;
        ProcessStateTest::TearDown();
    }

    // The tiny Italian pipeline packed as the wheel of `name` at `version`, served at `path`.
    QByteArray serve_wheel(const QString &path, const QString &name, const QString &version) {
        // The wheel stays in dir_ under this name after it is served.
        // BrokenArchivesLeaveThePreviousModelWorking reads it back from there to make its damaged
        // copies.
        const QString wheel = dir_.filePath(name + "-" + version + ".whl");
        EXPECT_TRUE(test_support::write_zip(
            wheel,
            test_support::pipeline_wheel(
                QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"), name, version)));
        const QByteArray bytes = read(wheel);
        // One answer is registered for the path, and ChecksumAndCancellationKeepThePreviousModel
        // relies on getting it again for later downloads. The bytes are returned so that a test
        // can compute their digest.
        server_.route(path, {HttpResponse::ok(bytes)});
        return bytes;
    }
    // The name is the Italian one whatever the path serves, which lets a test ask for one package
    // and receive another. There is no digest by default; a test that needs one sets sha256 on the
    // returned copy.
    models::ModelInfo model(const QString &path, const QString &version = "3.7.0") const {
        return {italian_model(), version, server_.url(path), 1, std::nullopt};
    }
    // This is the package folder that holds the version folders, so for version 3.7.0 the pipeline
    // itself lies one level deeper, in it_core_news_lg-3.7.0.
    QString package() const { return QDir(models::user_models_dir()).filePath(italian_model()); }
    QStringList models_folder() const {
        // Hidden entries are listed too, so a leftover whose name begins with a dot would also
        // break the comparisons. Sorting by name gives the tests a fixed order to compare with.
        return QDir(models::user_models_dir())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    models::downloads_internal::DownloadTiming saved_;
    QTemporaryDir dir_;
    test_support::LoopbackHttpServer server_;
};

TEST_F(ModelInstallTest, WheelFromLoopbackIsInstalledFoundAndLoaded) {
    install_folder(italian_model(), "3.6.0");  // an older version in the package folder
    serve_wheel("/it.whl", italian_model(), "3.7.0");
    qint64 last_done = 0;
    const QString result = download_and_install_model(
        model("/it.whl"), [&](qint64 done, qint64) { last_done = done; });

    EXPECT_EQ(result, package());
    EXPECT_GT(last_done, 0);
    // The install returns the package folder, while the lookup returns the version folder inside
    // it. The call needs no namespace because the ModelInfo argument leads the compiler to
    // core::models.
    EXPECT_EQ(installed_model_path(model("/it.whl")),
              std::optional(QDir(package()).filePath("it_core_news_lg-3.7.0")));
    EXPECT_FALSE(QFileInfo::exists(QDir(package()).filePath("it_core_news_lg-3.6.0")));
    EXPECT_EQ(models_folder(), QStringList{italian_model()})
        << "archive, metadata, temporary and staging files are gone";
    EXPECT_TRUE(finds_the_letters_first_person());
}

TEST_F(ModelInstallTest, BrokenArchivesLeaveThePreviousModelWorking) {
    serve_wheel("/good.whl", italian_model(), "3.7.0");
    download_and_install_model(model("/good.whl"));
    // This path is the reference for the loop below: after each failed install the lookup must
    // still give the same answer.
    const std::optional<QString> installed = installed_model_path(model("/good.whl"));
    ASSERT_TRUE(installed);

    const QByteArray wheel = read(dir_.filePath("it_core_news_lg-3.7.0.whl"));
    server_.route("/page.html", {HttpResponse::ok("<html><body>Not a wheel</body></html>")});
    // A ZIP keeps its central directory at the end, so the first half of the file has lost it and
    // can't be opened as an archive.
    server_.route("/truncated.whl", {HttpResponse::ok(wheel.left(wheel.size() / 2))});
    QByteArray damaged = wheel;
    // XOR with a nonzero value is certain to change the byte, for example 0x00 to 0x55. The length
    // and the directory at the end stay as they were, so the damage shows when the member is read,
    // not when the archive is opened.
    damaged[damaged.size() / 3] = char(damaged[damaged.size() / 3] ^ 0x55);  // inside a member
    server_.route("/damaged.whl", {HttpResponse::ok(damaged)});
    // A page that is no ZIP, a cut archive and a damaged member must end in the same message,
    // although they fail at different stages.
    for (const char *path : {"/page.html", "/truncated.whl", "/damaged.whl"}) {
        const QString message = test_support::error_message<base::RuntimeError>(
            [&] { download_and_install_model(model(path)); });
        EXPECT_EQ(message,
                  "Il file scaricato per 'it_core_news_lg' non è un archivio ZIP valido. "
                  "Potrebbe essere corrotto o l'URL errato.")
            << path;
        EXPECT_EQ(installed_model_path(model("/good.whl")), installed) << path;
        EXPECT_EQ(models_folder(), QStringList{italian_model()}) << path;
    }
    core::detection::_reset_shared_detector();
    EXPECT_TRUE(finds_the_letters_first_person());
}

// Three attempts run in order over the same models folder: a wrong digest, a cancellation and a
// correct digest. The 3.6.0 folder must outlive the first two, and the last one also has to cope
// with what they left behind.
TEST_F(ModelInstallTest, ChecksumAndCancellationKeepThePreviousModel) {
    install_folder(italian_model(), "3.6.0");
    const QByteArray wheel = serve_wheel("/it.whl", italian_model(), "3.7.0");
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(wheel, QCryptographicHash::Sha256).toHex());
    // The download is stored in the models folder under the model's name without a version, and
    // the partial file has ".tmp" added to that.
    const QString archive = QDir(models::user_models_dir()).filePath(italian_model() + ".whl");

    models::ModelInfo wrong = model("/it.whl");
    wrong.sha256 = QString(64, '0');
    const QString message =
        test_support::error_message<base::RuntimeError>([&] { download_and_install_model(wrong); });
    EXPECT_TRUE(
        message.startsWith("Checksum SHA-256 non valido per "
                           "it_core_news_lg.whl.\n"));
    EXPECT_TRUE(QFileInfo::exists(QDir(package()).filePath("it_core_news_lg-3.6.0/config.cfg")));
    EXPECT_TRUE(QFileInfo::exists(archive));  // kept until the next installation

    // The flag is set from the progress callback, so the download is already under way when it is
    // cancelled. This record carries no digest, so a checksum mismatch can't be what throws.
    CancelEvent cancel;
    EXPECT_THROW(download_and_install_model(
                     model("/it.whl"), [&](qint64, qint64) { cancel.set(); }, &cancel),
                 base::RuntimeError);
    EXPECT_TRUE(QFileInfo::exists(QDir(package()).filePath("it_core_news_lg-3.6.0/config.cfg")));
    EXPECT_FALSE(QFileInfo::exists(archive + ".tmp"));

    models::ModelInfo right = model("/it.whl");
    // toHex() writes lower-case digits, so the upper-case form checks that the comparison ignores
    // case: "ab" and "AB" must count as the same byte.
    right.sha256 = digest.toUpper();
    download_and_install_model(right);
    // A successful install also clears the archive that the wrong digest had left in place.
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(installed_model_path(right),
              std::optional(QDir(package()).filePath("it_core_news_lg-3.7.0")));
}

TEST_F(ModelInstallTest, ArchiveWithoutThePackageFolderFailsAndLeavesNothing) {
    install_folder(italian_model(), "3.6.0");
    // The wheel is well formed but holds xx_other_pkg, while model() asks for it_core_news_lg. The
    // failure therefore comes from the missing package folder, not from the ZIP.
    serve_wheel("/other.whl", "xx_other_pkg", "1.0");
    const QString message = test_support::error_message<base::RuntimeError>(
        [&] { download_and_install_model(model("/other.whl")); });
    EXPECT_EQ(message,
              "Il file scaricato per 'it_core_news_lg' non contiene la cartella del modello "
              "it_core_news_lg: nessun modello è stato installato.");
    EXPECT_TRUE(QFileInfo::exists(QDir(package()).filePath("it_core_news_lg-3.6.0/config.cfg")));
    EXPECT_EQ(models_folder(), QStringList{italian_model()}) << "nothing of the archive stays";
}

// The archive holds both the requested English package and an Italian one with the same version as
// the installed model. Just the requested package may move into the models folder.
TEST_F(ModelInstallTest, AnotherModelInTheArchiveNeverReplacesThatModel) {
    install_folder(italian_model(), "3.7.0");
    const QString italian_config =
        QDir(package()).filePath("it_core_news_lg-3.7.0/config.cfg");
    // The marker text replaces the empty config.cfg. The Italian wheel members carry the same
    // version, 3.7.0, so if they were unpacked over this folder the text would be gone.
    test_support::write_file(italian_config, "the installed Italian model");
    QList<test_support::ZipMember> members = test_support::pipeline_wheel(
        QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"), "en_core_web_lg", "3.7.1");
    members += test_support::pipeline_wheel(
        QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"), italian_model(), "3.7.0");
    const QString wheel = dir_.filePath("en.whl");
    ASSERT_TRUE(test_support::write_zip(wheel, members));
    server_.route("/en.whl", {HttpResponse::ok(read(wheel))});

    // Built by hand because model() would fill in the Italian name.
    const models::ModelInfo english{"en_core_web_lg", "3.7.1", server_.url("/en.whl"), 1,
                                    std::nullopt};
    EXPECT_EQ(download_and_install_model(english),
              QDir(models::user_models_dir()).filePath("en_core_web_lg"));
    EXPECT_TRUE(installed_model_path(english));
    EXPECT_EQ(read(italian_config), "the installed Italian model");
    EXPECT_EQ(models_folder(), (QStringList{"en_core_web_lg", italian_model()}));
}

TEST_F(ModelInstallTest, MissingModelsFollowTheWorkingLanguages) {
    QSettings().setValue("languages/working", QStringList{"en", "it"});
    // With md selected, English asks for en_core_web_md, which is why installing that folder below
    // satisfies it.
    models::set_selected_variant("en", "md");
    const QList<models::ModelInfo> required = models::_get_selected_models();
    // This has to stop the test on failure, because required[1] is read further down.
    ASSERT_EQ(required.size(), 2);
    EXPECT_EQ(models::missing_models(), required);
    install_folder("en_core_web_md", "3.7.0");
    // The list shrinks step by step: first both models, then the Italian one at index 1, then
    // none. Its order follows the working languages, "en" before "it".
    EXPECT_EQ(models::missing_models(), QList<models::ModelInfo>{required[1]});
    install_folder(italian_model(), "3.7.0");
    EXPECT_TRUE(models::missing_models().isEmpty());
}

TEST_F(ModelInstallTest, ObsoleteModelsAreOtherInstalledVariantsInTheUserFolder) {
    QSettings().setValue("languages/working", QStringList{"it", "it"});
    models::set_selected_variant("it", "lg");
    install_folder("it_core_news_sm", "3.7.0");
    install_folder("it_core_news_md", "3.7.0");
    // The sm and md folders are installed but not selected, yet they don't count as obsolete until
    // the selected lg is there. A caller that deletes obsolete models therefore can't remove the
    // last usable variant.
    EXPECT_TRUE(models::get_obsolete_installed_models().isEmpty()) << "the selected lg is missing";

    install_folder(italian_model(), "3.7.0");
    const QList<models::ModelInfo> obsolete = models::get_obsolete_installed_models();
    ASSERT_EQ(obsolete.size(), 2);  // once each, although "it" is listed twice
    EXPECT_EQ(obsolete[0].name, "it_core_news_sm");
    // The folders on disk hold nothing but an empty config.cfg, so the size and the URL must come
    // from the variant table, where sm is entry 0.
    EXPECT_EQ(obsolete[0].size_mb, 13);
    EXPECT_EQ(obsolete[0].url, models::get_model_variants_for_language("it")[0].url);
    EXPECT_EQ(obsolete[1].name, "it_core_news_md");

    models::set_selected_variant(
        "it", "trf");  // the same package as lg: neither makes the other obsolete
    EXPECT_EQ(models::get_obsolete_installed_models().size(), 2);
    for (const models::ModelInfo &m : models::get_obsolete_installed_models())
        EXPECT_NE(m.name, italian_model());

    EXPECT_TRUE(models::remove_model("it_core_news_sm"));
    EXPECT_FALSE(QFileInfo::exists(QDir(models::user_models_dir()).filePath("it_core_news_sm")));
    // Of the two obsolete variants, sm has just been removed, so md is the one left.
    EXPECT_EQ(models::get_obsolete_installed_models().size(), 1);
}

TEST_F(ModelInstallTest, RemoveModelOnlyDeletesAPackageFolder) {
    QTemporaryDir outside;
    // The folder has the shape of a real package with its config.cfg, so its place outside the
    // models folder is the one reason to refuse it.
    test_support::write_file(QDir(outside.path()).filePath("victim/config.cfg"), {});
    test_support::write_file(QDir(models::user_models_dir()).filePath("plain_file"), {});
    // A relative path that climbs out of the models folder and down into the other one. Joined to
    // the models folder without a check, it would lead straight to "victim".
    const QString escape =
        QDir(models::user_models_dir()).relativeFilePath(outside.path() + "/victim");
    for (const QString &name :
         {QString("not_there"), QString("plain_file"), QString(""), QString(".."), escape}) {
        EXPECT_FALSE(models::remove_model(name)) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(outside.path()).filePath("victim/config.cfg")));
    EXPECT_TRUE(QFileInfo::exists(QDir(models::user_models_dir()).filePath("plain_file")));
}

}  // namespace
}  // namespace core
