#include "analyzer/predefined/factories.h"

namespace analyzer::predefined {

namespace {

const QString kDay = QStringLiteral("(?:0?[1-9]|[12]\\d|3[01])");
const QString kMonth = QStringLiteral("(?:0?[1-9]|1[0-2])");
const QString kYear = QStringLiteral("(?:\\d{4}|\\d{2})");
const QString kMonthName = QStringLiteral("(?:JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)");

Pattern date(const char *name, const QString &body, double score) {
    return Pattern(QString::fromLatin1(name), QStringLiteral("\\b%1\\b").arg(body), score);
}

}  // namespace

std::shared_ptr<PatternRecognizer> date_recognizer(const QString &language) {
    const QString iso_time = QStringLiteral(
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:\\d{2})");
    std::vector<Pattern> patterns = {
        date("ISO 8601 datetime", iso_time, 0.8),
        date("mm/dd/yyyy or mm/dd/yy", kMonth + "/" + kDay + "/" + kYear, 0.6),
        date("dd/mm/yyyy or dd/mm/yy", kDay + "/" + kMonth + "/" + kYear, 0.6),
        date("yyyy/mm/dd", "\\d{4}/" + kMonth + "/" + kDay, 0.6),
        date("mm-dd-yyyy", kMonth + "-" + kDay + "-\\d{4}", 0.6),
        date("dd-mm-yyyy", kDay + "-" + kMonth + "-\\d{4}", 0.6),
        date("yyyy-mm-dd", "\\d{4}-" + kMonth + "-" + kDay, 0.6),
        date("dd.mm.yyyy or dd.mm.yy", kDay + "\\." + kMonth + "\\." + kYear, 0.6),
        date("dd-MMM-yyyy or dd-MMM-yy", kDay + "-" + kMonthName + "-" + kYear, 0.6),
        date("MMM-yyyy or MMM-yy", kMonthName + "-" + kYear, 0.6),
        date("dd-MMM", kDay + "-" + kMonthName, 0.6),
        date("mm/yyyy", kMonth + "/\\d{4}", 0.2),
        date("mm/yy", kMonth + "/\\d{2}", 0.1),
    };
    return make_recognizer(QStringLiteral("DateRecognizer"), QStringLiteral("DATE_TIME"), language,
                           std::move(patterns), {"date", "birthday"});
}

}  // namespace analyzer::predefined
