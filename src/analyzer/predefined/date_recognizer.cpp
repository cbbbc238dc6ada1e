/*
 * Recognizes dates written with digits or English month abbreviations, and ISO timestamps with a
 * zone. Small day, month and year fragments are joined into one pattern per layout, each with its
 * own score. Layouts overlap on purpose of coverage: 03/04/2024 fits both month-first and
 * day-first, and the recognizer's pruning leaves one result. No validator is set, so impossible
 * dates such as 31/02/2024 match as well.
 */
#include "analyzer/predefined/factories.h"

namespace analyzer::predefined {

namespace {

const QString &day_pattern() {
    // The one-digit branch comes first, so in "15/" it takes "1", fails on the separator and
    // backtracks to "15".
    static const QString value = QStringLiteral("(?:0?[1-9]|[12]\\d|3[01])");
    return value;
}

const QString &month_pattern() {
    static const QString value = QStringLiteral("(?:0?[1-9]|1[0-2])");
    return value;
}

const QString &year_pattern() {
    // Two or four digits, never three: after 202 the closing word boundary fails for either
    // branch.
    static const QString value = QStringLiteral("(?:\\d{4}|\\d{2})");
    return value;
}

const QString &month_name_pattern() {
    static const QString value =
        QStringLiteral("(?:JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)");
    return value;
}

// The word boundaries stop a match from starting or ending inside a number: in 13/05/2024 the
// month-first layout cannot begin at the "3".
Pattern date(const char *name, const QString &body, double score) {
    return Pattern(QString::fromLatin1(name), QStringLiteral("\\b%1\\b").arg(body), score);
}

}  // namespace

std::shared_ptr<PatternRecognizer> date_recognizer(const QString &language) {
    // Seconds and their fraction are optional, the zone is not. The plain yyyy-mm-dd layout finds
    // nothing in 2024-05-06T10:30Z, because no word boundary lies between "6" and "T".
    const QString iso_time = QStringLiteral(
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:\\d{2})");
    // Short layouts score low because they also fit fractions. In 13/05/2024 the mm/yyyy layout
    // finds 05/2024 at 0.2, which is dropped as part of the full date at 0.6.
    std::vector<Pattern> patterns = {
        date("ISO 8601 datetime", iso_time, 0.8),
        date("mm/dd/yyyy or mm/dd/yy", month_pattern() + "/" + day_pattern() + "/" + year_pattern(),
             0.6),
        date("dd/mm/yyyy or dd/mm/yy", day_pattern() + "/" + month_pattern() + "/" + year_pattern(),
             0.6),
        date("yyyy/mm/dd", "\\d{4}/" + month_pattern() + "/" + day_pattern(), 0.6),
        date("mm-dd-yyyy", month_pattern() + "-" + day_pattern() + "-\\d{4}", 0.6),
        date("dd-mm-yyyy", day_pattern() + "-" + month_pattern() + "-\\d{4}", 0.6),
        date("yyyy-mm-dd", "\\d{4}-" + month_pattern() + "-" + day_pattern(), 0.6),
        date("dd.mm.yyyy or dd.mm.yy",
             day_pattern() + "\\." + month_pattern() + "\\." + year_pattern(), 0.6),
        date("dd-MMM-yyyy or dd-MMM-yy",
             day_pattern() + "-" + month_name_pattern() + "-" + year_pattern(), 0.6),
        date("MMM-yyyy or MMM-yy", month_name_pattern() + "-" + year_pattern(), 0.6),
        date("dd-MMM", day_pattern() + "-" + month_name_pattern(), 0.6),
        date("mm/yyyy", month_pattern() + "/\\d{4}", 0.2),
        date("mm/yy", month_pattern() + "/\\d{2}", 0.1),
    };
    return make_recognizer(QStringLiteral("DateRecognizer"), QStringLiteral("DATE_TIME"), language,
                           std::move(patterns), {"date", "birthday"});
}

}  // namespace analyzer::predefined
