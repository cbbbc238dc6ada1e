/*
 * Starts the built program as a child process and judges it by its exit status and standard error.
 * SetUp copies the executable into a temporary folder, where a test may place a .env file before
 * starting it. Runs that fail on their configuration are awaited to the end, while runs with a
 * valid one are read up to a known log line and then killed. Each test gets a fresh fixture, so a
 * .env file from one test does not reach another.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "scratch_files.h"

namespace {

struct ProgramRun {
    int status;
    QString standard_error;
};

// Runs a copy of the program from its own folder, so that a ".env" can lie beside it.
class ProgramEntryTest : public ::testing::Test {
protected:
    // The program is looked up in the folder of the test executable. A failed ASSERT here keeps
    // the test body from running.
    void SetUp() override {
        const QString built = QCoreApplication::applicationDirPath() + "/velmora";
        ASSERT_TRUE(QFile::exists(built)) << "build the velmora target first";
        program_ = folder_.filePath("velmora");
        ASSERT_TRUE(QFile::copy(built, program_));
    }

    void write_dotenv(const QByteArray &content) {
        test_support::write_file(folder_.filePath(".env"), content);
    }

    QProcessEnvironment environment(const QList<std::pair<QString, QString>> &variables) const {
        // The order matters: names inherited from the developer's shell are removed first, then
        // the test's own values go in. The platform is set last, so no test can replace it, and
        // "offscreen" lets the program run without a display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"VELMORA_ENV", "SPACY_AVAILABLE_MODELS", "OCR_ITALIAN_SIZE_MB"}) {
            environment.remove(name);
        }
        for (const auto &[name, value] : variables) environment.insert(name, value);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    ProgramRun run(const QList<std::pair<QString, QString>> &variables) {
        QProcess process;
        process.setProcessEnvironment(environment(variables));
        process.start(program_, {});
        // The limit is in milliseconds. Use this only for configurations that make the program end
        // by itself, since a valid one would run into the timeout.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    // A valid configuration goes on into the desktop start-up, which does not end by itself:
    // the standard error up to the first step after the initialisation, then the run is ended.
    QString run_until_desktop(const QList<std::pair<QString, QString>> &variables) {
        QProcess process;
        process.setProcessEnvironment(environment(variables));
        // waitForReadyRead watches the current read channel, which is standard output by default,
        // so the loop below would otherwise miss the log lines.
        process.setReadChannel(QProcess::StandardError);
        process.start(program_, {});
        QString standard_error;
        // The search covers all text gathered so far, so a marker split over two reads is still
        // found. The loop also ends when the program exits or stays silent for 30 seconds.
        while (!standard_error.contains("Lingua e configurazioni base inizializzate") &&
               process.waitForReadyRead(30000))
            standard_error += QString::fromUtf8(process.readAllStandardError());
        // After the kill, waiting for the end lets the last output arrive, and it is appended
        // below.
        process.kill();
        process.waitForFinished(5000);
        return standard_error + QString::fromUtf8(process.readAllStandardError());
    }

    QTemporaryDir folder_;
    QString program_;
};

TEST_F(ProgramEntryTest, InvalidConfigurationEndsWithStatusOneAndOneLine) {
    struct Case {
        QList<std::pair<QString, QString>> variables;
        QString message;
    };
    const Case cases[] = {
        {{{"VELMORA_ENV", "bogus"}}, "ValueError: VELMORA_ENV non riconosciuto: bogus\n"},
        {{{"SPACY_AVAILABLE_MODELS", " , "}},
         "ValueError: SPACY_AVAILABLE_MODELS non può risultare vuoto\n"},
        {{{"OCR_ITALIAN_SIZE_MB", "2,6"}},
         "ValueError: could not convert string to float: '2,6'\n"},
    };
    for (const Case &c : cases) {
        const ProgramRun result = run(c.variables);
        EXPECT_EQ(result.status, 1);
        // Only the end is compared, so other output may come before the message. The count then
        // makes sure the error is printed once.
        EXPECT_TRUE(result.standard_error.endsWith(c.message))
            << result.standard_error.toStdString();
        EXPECT_EQ(result.standard_error.count("ValueError"), 1);
    }
}

TEST_F(ProgramEntryTest, DotenvBesideTheProgramNeverOverridesTheEnvironment) {
    write_dotenv("VELMORA_ENV=bogus-from-file\n");
    // With no variable given, the rejected name can only come from the file, which proves that the
    // file is read. The second run keeps the same file and must not complain about it.
    const ProgramRun from_file = run({});
    EXPECT_EQ(from_file.status, 1);
    EXPECT_TRUE(from_file.standard_error.contains("VELMORA_ENV non riconosciuto: bogus-from-file"));

    const QString overridden = run_until_desktop({{"VELMORA_ENV", "production"}});
    EXPECT_FALSE(overridden.contains("non riconosciuto")) << overridden.toStdString();
    EXPECT_TRUE(overridden.contains(QRegularExpression(
        "INFO  velmora.startup  \\[PROFILING\\] \\d+\\.\\d{3}s \\(\\+\\d+\\.\\d{3}s\\) "
        "- Inizio esecuzione main\n")))
        << overridden.toStdString();
    QStringList steps;
    for (const QRegularExpressionMatch &match :
         QRegularExpression("INFO  velmora\\.startup  \\[PROFILING\\] [^\n]* - ([^\n]*)\n")
             .globalMatch(overridden)) {
        steps.append(match.captured(1));
    }
    // The sixth step is the marker that ends the reading loop. How many steps follow before the
    // kill depends on timing, so they are cut off.
    EXPECT_EQ(steps.mid(0, 6), QStringList({"Inizio esecuzione main", "Import SetupWizard completato",
                                  "Import download_runner completato", "Import theme completato",
                                  "Import i18n completato",
                                  "Lingua e configurazioni base inizializzate"}));
}

}  // namespace
