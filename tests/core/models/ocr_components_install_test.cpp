// Installing the OCR runtime archive and language-data files served from loopback.

#include "core/models/ocr_components_manager.h"

#include "base/errors.h"
#include "core/models/downloads_internal.h"
#include "core/models/ocr_components_manager_internal.h"
#include "core/models/zip_extraction.h"
#include "loopback_http_server.h"
#include "scratch_files.h"
#include "zip_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core {
namespace {

using models::ocr_components_internal::install_tesseract_bundle;
using test_support::HttpResponse;
using test_support::read_file;
using test_support::write_file;
using namespace std::chrono_literals;

// Sorted so that it can be compared with a literal list, and with hidden entries included so that
// leftovers show up. A folder that doesn't exist gives an empty list.
QStringList entries(const QString &folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// Installs from a loopback server into the user's tesseract folder, which is emptied before and
// after a test. serve() turns a list of members into a downloadable bundle with a matching digest,
// and failure() turns a refused install into its message.
class OcrInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The timing is shared by the process, so it is copied before it is changed and written
        // back in TearDown().
        saved_ = models::downloads_internal::download_timing();
        models::downloads_internal::download_timing().inactivity_timeout = 5s;
        models::downloads_internal::download_timing().sleep = [](std::chrono::milliseconds) {};
        QDir(models::user_tesseract_dir()).removeRecursively();
        // Stands for language data installed earlier. Its text shows later whether an install kept
        // the file or replaced it. It must come after the folder is emptied.
        write_file(QDir(models::user_tessdata_dir()).filePath("ita.traineddata"), "kept");
    }
    void TearDown() override {
        models::downloads_internal::download_timing() = saved_;
        QDir(models::user_tesseract_dir()).removeRecursively();
    }

    // Serves an archive of the members and returns a bundle record for it with its digest.
    models::TesseractBundle serve(const QString &path,
                                  const QList<test_support::ZipMember> &members) {
        // A second call overwrites this file, which does no harm: the server was given the bytes,
        // not the path.
        const QString archive = dir_.filePath("bundle.zip");
        EXPECT_TRUE(test_support::write_zip(archive, members));
        const QByteArray bytes = read_file(archive);
        server_.route(path, {HttpResponse::ok(bytes)});
        // The digest is taken from the very bytes that are served, so a bundle used unchanged
        // passes the checksum. Tests of a refusal alter a copy of the record.
        return {"5.5.0", server_.url(path), 60,
                QString::fromLatin1(
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
    }
    // Returns "installed" when nothing is thrown, so an unexpected success shows up as a readable
    // mismatch. Exceptions other than base::RuntimeError pass through to the test.
    std::string failure(const models::TesseractBundle &bundle) {
        try {
            install_tesseract_bundle(bundle, {}, nullptr);
            return "installed";
        } catch (const base::RuntimeError &error) {
            return error.message().toStdString();
        }
    }

    models::downloads_internal::DownloadTiming saved_;
    QTemporaryDir dir_;
    test_support::LoopbackHttpServer server_;
};

TEST_F(OcrInstallTest, RuntimeArchiveWithItsDigestIsUnpackedBesideTheLanguageData) {
    // The file name is taken from the path the library expects, so the archive members match it on
    // the current platform.
    const QString engine = QFileInfo(models::user_tesseract_exe()).fileName();
    const models::TesseractBundle bundle =
        serve("/bundle.zip", {{engine, "#!/bin/sh\necho tesseract 5.5.0\n", 0100755},
                              {"tessdata/eng.traineddata", "eng", std::nullopt},
                              {"../outside.txt", "x", std::nullopt}});
    qint64 last_done = 0;
    EXPECT_EQ(install_tesseract_bundle(
                  bundle, [&](qint64 done, qint64) { last_done = done; }, nullptr),
              models::user_tesseract_exe());
    EXPECT_GT(last_done, 0);
    EXPECT_TRUE(QFileInfo(models::user_tesseract_exe()).isExecutable());
    QStringList expected{engine, "outside.txt", "tessdata"};
    // The engine's name isn't written out here, so the list is sorted the same way as in
    // entries().
    expected.sort();
    EXPECT_EQ(entries(models::user_tesseract_dir()), expected);
    // The archive brings its own tessdata folder, which has to be merged with the existing one:
    // eng is added and ita stays.
    EXPECT_EQ(entries(models::user_tessdata_dir()),
              (QStringList{"eng.traineddata", "ita.traineddata"}));
    EXPECT_EQ(read_file(QDir(models::user_tessdata_dir()).filePath("ita.traineddata")), "kept");
}

TEST_F(OcrInstallTest, RuntimeArchiveIsRefusedWithoutItsDigest) {
    const QString engine = QFileInfo(models::user_tesseract_exe()).fileName();
    models::TesseractBundle bundle = serve("/bundle.zip", {{engine, "#!/bin/sh\n", 0100755}});

    models::TesseractBundle undigested = bundle;
    undigested.sha256.reset();
    EXPECT_TRUE(failure(undigested).starts_with("Nessun checksum SHA-256 configurato"));
    // No request reached the server, so a bundle without a digest is refused before the download
    // starts.
    EXPECT_EQ(server_.requests("/bundle.zip"), 0);

    models::TesseractBundle wrong = bundle;
    // A SHA-256 digest has 64 hex digits, so this one has the right form and fails on the
    // comparison.
    wrong.sha256 = QString(64, 'a');
    EXPECT_TRUE(
        failure(wrong).starts_with("Checksum SHA-256 non valido per tesseract-bundle.zip."));
    EXPECT_EQ(entries(models::user_tesseract_dir()), QStringList{"tessdata"})
        << "nothing of it stays";

    // The bundle still has its correct digest here, so the cancellation set during the download is
    // what makes it fail.
    CancelEvent cancel;
    EXPECT_THROW(install_tesseract_bundle(
                     bundle, [&](qint64, qint64) { cancel.set(); }, &cancel),
                 base::RuntimeError);
    EXPECT_EQ(entries(models::user_tesseract_dir()), QStringList{"tessdata"}) << "as it was";

    models::TesseractBundle manual = bundle;
    // Without a URL there is nothing to download, and the message gives the manual install command
    // instead, although the digest is still set.
    manual.url.clear();
    EXPECT_EQ(failure(manual),
              "Tesseract non è disponibile come download automatico su questa piattaforma.\n"
              "Installalo manualmente con:\n    sudo apt install tesseract-ocr\n"
              "Poi riavvia Velmora.");
    EXPECT_EQ(models::tesseract_manual_install_cmd(), "sudo apt install tesseract-ocr");
}

TEST_F(OcrInstallTest, ArchivesWithoutTheEngineOrNoZipAtAll) {
    const QString engine = QFileInfo(models::user_tesseract_exe()).fileName();
    // The engine lies in a bin folder. The install expects it directly in the tesseract folder and
    // doesn't search below, so it reports the engine as not found.
    const models::TesseractBundle nested = serve("/nested.zip", {{"bin/" + engine, "x", 0100755}});
    EXPECT_EQ(failure(nested),
              ("Bundle Tesseract scaricato ma " + engine + " non trovato in " +
               models::user_tesseract_dir() + ". Lo ZIP è strutturato correttamente?")
                  .toStdString());

    // Removes what the first archive unpacked, and the Italian data with it. That is why the last
    // listing is empty and doesn't show tessdata.
    QDir(models::user_tesseract_dir()).removeRecursively();
    server_.route("/page", {HttpResponse::ok("<html>oops</html>")});
    // The digest matches the page, so the checksum passes and the failure comes from opening the
    // content as a ZIP.
    models::TesseractBundle page{
        "5.5.0", server_.url("/page"), 60,
        QString::fromLatin1(
            QCryptographicHash::hash("<html>oops</html>", QCryptographicHash::Sha256).toHex())};
    EXPECT_THROW(install_tesseract_bundle(page, {}, nullptr), models::BadZipFile);
    EXPECT_EQ(entries(models::user_tesseract_dir()), QStringList{});
}

TEST_F(OcrInstallTest, LanguageDataReplacesTheInstalledFile) {
    server_.route("/ita.traineddata", {HttpResponse::ok("new italian data")});
    const models::TesseractLanguage italian{"ita", "Italiano", server_.url("/ita.traineddata"),
                                            2.6};
    // SetUp() has already put a file with the text "kept" at this path, so the install has to
    // overwrite it. The listing below also shows that no temporary file remains.
    const QString path = install_language(italian);
    EXPECT_EQ(path, QDir(models::user_tessdata_dir()).filePath("ita.traineddata"));
    EXPECT_EQ(read_file(path), "new italian data");
    EXPECT_EQ(entries(models::user_tessdata_dir()), QStringList{"ita.traineddata"});
}

TEST_F(OcrInstallTest, MissingComponentsOfTheWorkingLanguages) {
    // This machine's engine (and the settings' absence of one) decide the first answer.
    const auto [runtime_missing, languages] = models::missing_ocr_components();
    EXPECT_EQ(runtime_missing, !models::is_tesseract_runtime_installed());
    // Matches the refusals tested above: a bundle lacking either a URL or a digest can't be
    // installed automatically. If the engine is already present, no manual install is needed.
    EXPECT_EQ(models::tesseract_needs_manual_install(),
              runtime_missing &&
                  (models::TESSERACT_BUNDLE().url.isEmpty() || !models::TESSERACT_BUNDLE().sha256));
    // Depending on the machine the list may be empty, and then the loop checks nothing.
    for (const models::TesseractLanguage &language : languages) {
        EXPECT_FALSE(is_language_installed(language)) << language.code.toStdString();
    }

    QSettings().setValue("languages/working", QStringList{"xx"});  // no OCR data for it
    EXPECT_EQ(models::missing_ocr_components().second, QList<models::TesseractLanguage>{});
    // The fixture doesn't reset the settings, so the key is removed here to keep "xx" from
    // reaching later tests.
    QSettings().remove("languages/working");
}

}  // namespace
}  // namespace core
