#pragma once

#include "core/models/ocr_components_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

// The OCR tests run the real engine. Without it they skip on a developer's machine, and fail in
// continuous integration (CI set), where the set-up script must have installed it.
inline QString missing_ocr_component() {
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        return QStringLiteral("the tesseract executable");
    const QDir data(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"));
    for (const char *code : {"ita", "eng", "deu", "fra", "spa", "osd"}) {
        if (!data.exists(QStringLiteral("%1.traineddata").arg(code)))
            return QStringLiteral("the OCR language data '%1'").arg(code);
    }
    return {};
}

#define REQUIRE_OCR_ENGINE()                                                                   \
    do {                                                                                       \
        const QString missing = missing_ocr_component();                                       \
        if (missing.isEmpty()) break;                                                          \
        if (qEnvironmentVariableIsSet("CI"))                                                   \
            FAIL() << "OCR test cannot run in CI: " << missing.toStdString() << " is missing"; \
        GTEST_SKIP() << "OCR test skipped: " << missing.toStdString() << " is not installed";  \
    } while (false)

// An engine stand-in: `script` written to `path` and made executable; returns `path`.
inline QString write_engine_script(const QString &path, const QByteArray &script) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return file.fileName();
}

// An engine stand-in: a shell script that swallows the image on standard input and runs `body`.
inline QString write_fake_engine(const QString &folder, const QByteArray &body) {
    return write_engine_script(folder + "/engine.sh", "#!/bin/sh\ncat >/dev/null\n" + body);
}

// Empty language-data files in the per-user folder: enough for the language string.
inline void install_user_ocr_languages(const QStringList &codes) {
    for (const QString &code : codes) {
        QFile file(core::models::user_tessdata_dir() + "/" + code + ".traineddata");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

// Puts back what OCR runs leave set for the whole process (TESSDATA_PREFIX) and what the tests
// set up (settings, per-user OCR folder), so one test's OCR set-up never reaches the next.
class OcrStateGuard {
public:
    OcrStateGuard()
        : saved_prefix_(qgetenv("TESSDATA_PREFIX")),
          had_prefix_(qEnvironmentVariableIsSet("TESSDATA_PREFIX")) {}
    ~OcrStateGuard() {
        QSettings().remove("ocr");
        QSettings().remove("languages");
        if (had_prefix_) {
            qputenv("TESSDATA_PREFIX", saved_prefix_);
        } else {
            qunsetenv("TESSDATA_PREFIX");
        }
        qunsetenv("TESSERACT_CMD");
        QDir(core::models::user_tesseract_dir()).removeRecursively();
    }
    OcrStateGuard(const OcrStateGuard &) = delete;
    OcrStateGuard &operator=(const OcrStateGuard &) = delete;

private:
    QByteArray saved_prefix_;
    bool had_prefix_;
};
