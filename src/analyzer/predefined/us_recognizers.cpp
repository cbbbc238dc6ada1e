/*
 * Builds the recognizers for US social security numbers and driver licenses from weak regular
 * expressions, whose low scores reflect how easily plain digit runs match them. Context words go
 * along with the patterns. The social security recognizer also gets a check that turns down
 * matches whose digits cannot form a real number.
 */
#include "analyzer/predefined/factories.h"

#include <QSet>

namespace analyzer::predefined {

namespace {

QString digits_of(const QString &text) {
    QString digits;
    for (QChar c : text) {
        if (c.isDigit()) digits += c;
    }
    return digits;
}

// Separators mixed, one repeated digit, a zero group, or a number never issued.
bool is_impossible_ssn(const QString &matched) {
    // A set keeps one copy of each separator, so 123-45-6789 gives size 1 and passes, while
    // 123-45.6789 gives size 2 and is rejected.
    QSet<QChar> separators;
    for (QChar c : matched) {
        if (c == QLatin1Char('-') || c == QLatin1Char(' ') || c == QLatin1Char('.')) {
            separators.insert(c);
        }
    }
    if (separators.size() > 1) return true;
    const QString digits = digits_of(matched);
    // The empty test must come first, because front() needs at least one character.
    if (digits.isEmpty() || digits.count(digits.front()) == digits.size()) return true;
    // With the separators gone, the nine digits split by position: 0 to 2, then 3 to 4, then 5 to
    // 8.
    if (digits.mid(3, 2) == QStringLiteral("00") || digits.mid(5) == QStringLiteral("0000")) {
        return true;
    }
    // These are prefixes: "98765432" covers the ten numbers 987-65-4320 to 987-65-4329, while the
    // nine-digit entries match one number each.
    for (const char *never_issued : {"000", "666", "123456789", "98765432", "078051120"}) {
        if (digits.startsWith(QLatin1String(never_issued))) return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<PatternRecognizer> us_ssn_recognizer() {
    // A dashed 123-45-6789 fits both SSN3 at 0.05 and SSN5 at 0.5.
    std::vector<Pattern> patterns = {
        Pattern(QStringLiteral("SSN1 (very weak)"), QStringLiteral("\\b\\d{5}-\\d{4}\\b"), 0.05),
        Pattern(QStringLiteral("SSN2 (very weak)"), QStringLiteral("\\b\\d{3}-\\d{6}\\b"), 0.05),
        Pattern(QStringLiteral("SSN3 (very weak)"), QStringLiteral("\\b\\d{3}-\\d{2}-\\d{4}\\b"),
                0.05),
        Pattern(QStringLiteral("SSN4 (very weak)"), QStringLiteral("\\b\\d{9}\\b"), 0.05),
        Pattern(QStringLiteral("SSN5 (medium)"),
                QStringLiteral("\\b\\d{3}[\\- .]\\d{2}[\\- .]\\d{4}\\b"), 0.5),
    };
    auto recognizer = make_recognizer(QStringLiteral("UsSsnRecognizer"), QStringLiteral("US_SSN"),
                                      QStringLiteral("en"), std::move(patterns),
                                      {"social", "security", "ssn", "ssns", "ssid"});
    recognizer->invalidate_result = is_impossible_ssn;
    return recognizer;
}

std::shared_ptr<PatternRecognizer> us_license_recognizer() {
    // Common state shapes: a letter and 3 to 14 digits, two letters and digits, digits with a
    // letter or two at the end, and mixed forms of nine characters.
    const QString alphanumeric = QStringLiteral(
        "\\b(?:[A-Z]\\d{3,14}|[A-Z]{2}\\d{2,7}|\\d{7,9}[A-Z]{1,2}|[A-Z]\\d{2}[A-Z]\\d{2,5}"
        "|\\d{3}[A-Z]{2}\\d{4}|[A-Z]{3}\\d{2}[A-Z]{2}|[A-Z]\\d[A-Z]\\d[A-Z]\\d{4}"
        "|\\d{2}[A-Z]{3}\\d{5})\\b");
    // Because of the word boundaries, a run of exactly 15 digits matches neither branch of the
    // digits pattern, not even in part.
    std::vector<Pattern> patterns = {
        Pattern(QStringLiteral("Driver License - Alphanumeric (weak)"), alphanumeric, 0.3),
        Pattern(QStringLiteral("Driver License - Digits (very weak)"),
                QStringLiteral("\\b(?:\\d{6,14}|\\d{16})\\b"), 0.01),
    };
    return make_recognizer(
        QStringLiteral("UsLicenseRecognizer"), QStringLiteral("US_DRIVER_LICENSE"),
        QStringLiteral("en"), std::move(patterns),
        {"driver", "license", "permit", "lic", "identification", "dls", "cdls", "lic#", "driving"});
}

}  // namespace analyzer::predefined
