#pragma once

#include <QDir>
#include <QFileInfo>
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
