// Every road that writes a file, on a disk that is full: a real 64 KB file system when the tests
// may mount one, and a failing sync injected into the one writer otherwise. Each ends in an
// error that names the system's reason, nothing is reported as written, and the folder holds
// exactly what it held before: an earlier file at the destination is unchanged.

#include "base/atomic_write_internal.h"
#include "base/errors.h"
#include "base/paths.h"
#include "config/settings_keys.h"
#include "core/anonymization/session.h"
#include "core/anonymization/session_key.h"
#include "core/batch/batch_processor.h"
#include "core/mapping_transfer/export_manager.h"
#include "core/models/models_manager.h"
#include "crypto/fernet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include "expect_error.h"
#include "fixture_files.h"
#include "process_state.h"
#include "scratch_files.h"
#include "small_file_system.h"

namespace core {
namespace {

using base::atomic_write_internal::Fault;
using base::atomic_write_internal::Step;

// Hidden and system entries count too, so a temporary file left behind under a dotted name would
// show up in the comparison.
QStringList names_in(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Takes every free byte of the file system that holds `folder`.
void fill(const QString &folder) {
    const int descriptor =
        ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(descriptor, 0);
    const QByteArray block(4096, 'f');
    // A short write still takes some bytes and the loop goes on; it ends when a write stores
    // nothing, which is how a full disk answers.
    while (::write(descriptor, block.constData(), block.size()) > 0) {
    }
    ::close(descriptor);
}

// Numbered originals and aliases keep the mappings distinct. The CSV row of number 2999 takes 38
// bytes, so 3000 rows come to over 100 KB.
anonymization::Session session_of(int mappings) {
    anonymization::Session session;
    for (int i = 0; i < mappings; ++i)
        session.register_("PERSON", QString("Persona %1").arg(i), QString("Alias %1").arg(i));
    return session;
}

// One road: writes into `folder` and answers what the user is told, or throws the failure.
struct Road {
    const char *name;
    const char *destination;  // in the folder; an earlier file is there unless it is the key
    // A road may give its failure either way, and both are accepted. The fixed answer "reported as
    // written" holds no reason, so a road that gets as far as returning it fails the test.
    std::function<QString(const QString &folder)> write;
};

class FullDiskTest : public test_support::ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        QSettings().setValue(config::settings_keys::WORKING_LANGUAGES.name(), QStringList{"it"});
        ASSERT_TRUE(test_support::copy_tree(
            QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/pipelines/it_smlike"),
            QDir(models::user_models_dir()).filePath(QStringLiteral("it_core_news_lg"))));
        // The input lies outside the folders that are filled; at 35 bytes times 3000 it is larger
        // than the 64 KB file system.
        input_ = inputs_.filePath("nota.txt");
        test_support::write_file(input_, QByteArray("Scrivete a mario.rossi@azienda.it. ")
                                             .repeated(3000));  // about 100 KB
    }

    // The batch result of one input, written into `folder` in `format`.
    static QString batch_output(const QString &input, const QString &folder, const char *format) {
        // run answers 1 for its one failed input, and the reason is left in the result, not
        // thrown.
        batch::BatchOptions options;
        options.format = format;
        options.style = QStringLiteral("placeholder");
        batch::BatchProcessor run({input}, folder, options);
        EXPECT_EQ(run.run(), 1);
        return run.results().at(0).error;
    }

    std::vector<Road> roads() {
        return {
            {"text output", "nota_anonymized.txt",
             [this](const QString &folder) { return batch_output(input_, folder, "txt"); }},
            {"PDF output", "lettera_anonymized.pdf",
             [](const QString &folder) {
                 return batch_output(VELMORA_SOURCE_DIR "/samples/lettera.pdf", folder, "auto");
             }},
            {"PDF laid out from a text", "nota_anonymized.pdf",
             [this](const QString &folder) { return batch_output(input_, folder, "pdf"); }},
            {"DOCX output", "nota_anonymized.docx",
             [this](const QString &folder) { return batch_output(input_, folder, "docx"); }},
            {"batch report", "report.json",
             [this](const QString &folder) {
                 // The list of inputs is empty, so run answers 2, and its output folder is another
                 // one: only the report is aimed at this folder. It is asked for directly, and its
                 // failure comes as an exception.
                 batch::BatchOptions options;
                 options.report_path = folder + "/report.json";
                 batch::BatchProcessor run({}, inputs_.filePath("out"), options);
                 EXPECT_EQ(run.run(), 2);
                 run._generate_report();
                 return QString("reported as written");
             }},
            {"session file", "session.vmsession",
             [](const QString &folder) {
                 session_of(2000).save_encrypted(folder + "/session.vmsession", key());
                 return QString("reported as written");
             }},
            {"CSV export", "mapping.csv",
             [](const QString &folder) {
                 mapping_transfer::ExportManager::export_to_csv(session_of(3000),
                                                                folder + "/mapping.csv");
                 return QString("reported as written");
             }},
            {"JSON export", "mapping.json",
             [](const QString &folder) {
                 mapping_transfer::ExportManager::export_to_json(session_of(3000),
                                                                 folder + "/mapping.json");
                 return QString("reported as written");
             }},
            {"session key", "Velmora/Velmora/session.key",
             [](const QString &folder) {
                 // The key's place follows from XDG_DATA_HOME, so this road points the variable at
                 // its folder; expect_every_road_fails sets it back.
                 qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
                 anonymization::get_or_create_session_key();
                 return QString("reported as written");
             }},
        };
    }

    // Made once and kept for the process: a session saved before a road runs must open with the
    // same key after it.
    static const QByteArray &key() {
        static const QByteArray value = crypto::generate_key();
        return value;
    }

    // Runs every road into its own folder made by `make_folder`, after `make_full`.
    void expect_every_road_fails(const std::function<QString()> &make_folder,
                                 const std::function<void(const QString &)> &make_full) {
        const QByteArray data_home = qgetenv("XDG_DATA_HOME");
        for (const Road &road : roads()) {
            const QString folder = make_folder();
            const QString destination = folder + "/" + road.destination;
            const bool is_key = QString(road.destination).endsWith("session.key");
            if (is_key) {
                // The key road starts without a key file, but the parent folders have to exist
                // before the disk is full and before the names are listed.
                base::make_dirs(QFileInfo(destination).path());
            } else {
                // The earlier file is an encrypted session of one mapping whatever its name says,
                // so loading it later shows that its content is whole. It has to be saved while
                // writing still works.
                session_of(1).save_encrypted(destination, key());
            }
            make_full(folder);
            // Listed after make_full, which may itself add a file such as "filler".
            const QStringList before = names_in(folder);
            QString told;
            // Only base::OSError counts as a proper failure; another type of exception leaves this
            // function and fails the test.
            try {
                told = road.write(folder);
            } catch (const base::OSError &error) {
                told = error.message();
            }
            // Cleared before the next round, whose save_encrypted would otherwise meet the fault
            // while it sets up the earlier file.
            base::atomic_write_internal::inject_fault(std::nullopt);
            qputenv("XDG_DATA_HOME", data_home);
            EXPECT_TRUE(told.contains("No space left on device"))
                << road.name << ": " << told.toStdString();
            EXPECT_EQ(names_in(folder), before) << road.name;
            if (is_key) {
                EXPECT_FALSE(QFile::exists(destination)) << road.name;
            } else {
                // The session that was there before the failed write still loads.
                EXPECT_EQ(
                    anonymization::Session::load_encrypted(destination, key()).mapping_count(), 1)
                    << road.name;
            }
        }
    }

    QTemporaryDir inputs_;
    QString input_;
};

TEST_F(FullDiskTest, EveryRoadFailsWithTheReasonOnAFullFileSystem) {
    // Holds the file systems until the test ends, one for each road, so that what one road fills
    // cannot affect the next.
    std::vector<std::unique_ptr<test_support::SmallFileSystem>> mounts;
    auto make_folder = [&] {
        mounts.push_back(std::make_unique<test_support::SmallFileSystem>());
        return mounts.back()->path();
    };
    {
        // A mount is tried first in a scope of its own. The skip stands in the test's body because
        // GTEST_SKIP returns only from the function it is in.
        test_support::SmallFileSystem probe;
        if (!probe.mounted()) GTEST_SKIP() << probe.why().toStdString();
    }
    expect_every_road_fails(make_folder, fill);
}

TEST_F(FullDiskTest, EveryRoadFailsWithTheReasonWhenTheDiskFillsUnderTheSync) {
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    auto make_folder = [&] {
        folders.push_back(std::make_unique<QTemporaryDir>());
        return folders.back()->path();
    };
    expect_every_road_fails(make_folder, [](const QString &) {
        // Runs once the earlier file is saved, so the fault meets the road's own write. ENOSPC is
        // the error whose text is "No space left on device", the reason that is looked for.
        base::atomic_write_internal::inject_fault(Fault{Step::SYNC, ENOSPC, 0});
    });
}

}  // namespace
}  // namespace core
