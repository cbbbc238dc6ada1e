#include "analyzer/predefined/factories.h"

namespace analyzer::predefined {

namespace {

const QString kControlLetters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");

QString sanitized(const QString &matched) {
    QString s = matched;
    return s.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
}

// The last character must be the control letter of the number before it. Lower-case control
// letters are rejected, as by the analyzer library this recognizer follows.
bool control_letter_fits(const QString &digits, QChar letter) {
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    return ok && kControlLetters.at(static_cast<qsizetype>(number % 23)) == letter;
}

}  // namespace

std::shared_ptr<PatternRecognizer> es_nif_recognizer() {
    auto recognizer = make_recognizer(
        QStringLiteral("EsNifRecognizer"), QStringLiteral("ES_NIF"), QStringLiteral("es"),
        {Pattern(QStringLiteral("NIF"), QStringLiteral("\\b\\d?\\d{7}-?[A-Z]\\b"), 0.5)},
        {"documento nacional de identidad", "DNI", "NIF", "identificación"});
    recognizer->validate_result = [](const QString &matched) -> std::optional<bool> {
        const QString nif = sanitized(matched);
        return control_letter_fits(nif.chopped(1), nif.back());
    };
    return recognizer;
}

std::shared_ptr<PatternRecognizer> es_nie_recognizer() {
    auto recognizer = make_recognizer(
        QStringLiteral("EsNieRecognizer"), QStringLiteral("ES_NIE"), QStringLiteral("es"),
        {Pattern(QStringLiteral("NIE"), QStringLiteral("\\b[XYZ]?\\d?\\d{7}-?[A-Z]\\b"), 0.5)},
        {"número de identificación de extranjero", "NIE"});
    recognizer->validate_result = [](const QString &matched) -> std::optional<bool> {
        const QString nie = sanitized(matched);
        const qsizetype prefix = QStringLiteral("XYZ").indexOf(nie.front());
        if (prefix < 0 || nie.size() < 8 || nie.size() > 9) return false;
        return control_letter_fits(QString::number(prefix) + nie.mid(1).chopped(1), nie.back());
    };
    return recognizer;
}

}  // namespace analyzer::predefined
