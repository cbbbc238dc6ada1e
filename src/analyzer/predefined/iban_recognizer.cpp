#include "analyzer/predefined/iban_recognizer.h"

#include "analyzer/bounded_match.h"
#include "analyzer/code_point_counter.h"
#include "analyzer/predefined/factories.h"
#include "base/python_regex.h"
#include "stdnum/iban.h"

namespace analyzer::predefined {

namespace {

PatternRecognizerOptions iban_options(const QString &language) {
    // Group 1: country, check digits and two to six groups of four; group 2: one more group of
    // four; group 3: a short last group.
    PatternRecognizerOptions options;
    options.name = QStringLiteral("IbanRecognizer");
    options.supported_entity = QStringLiteral("IBAN_CODE");
    options.supported_language = language;
    options.patterns = {
        Pattern(QStringLiteral("IBAN Generic"),
                QStringLiteral("(?<![A-Z0-9])([A-Z]{2}\\d{2}(?:[ \\-]?[A-Z0-9]{4}){2,6})"
                               "((?:[ \\-]?[A-Z0-9]{4})?)((?:[ \\-]?[A-Z0-9]{1,3})?)(?![A-Z0-9])"),
                0.5)};
    options.context = {"iban", "bank", "transaction"};
    options.global_regex_flags = DEFAULT_REGEX_FLAGS;
    return options;
}

}  // namespace

IbanRecognizer::IbanRecognizer(const QString &language)
    : PatternRecognizer(iban_options(language)) {
    validate_result = validate;
}

std::optional<bool> IbanRecognizer::validate(const QString &candidate) {
    QString compact = candidate;
    compact.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    if (!stdnum::iban::is_valid(compact)) return false;
    if (compact != compact.toUpper()) return std::nullopt;
    return true;
}

std::vector<RecognizerResult> IbanRecognizer::analyze(const QString &given, const QStringList &,
                                                      const NlpArtifacts &) const {
    const QString text = base::regex_subject(given);
    std::vector<RecognizerResult> results;
    add_matches(text, text, results);
    // A line of a PDF or an e-mail may wrap inside the number ("FR76⏎3000 6000 …"): the text
    // again with its line breaks read as blanks, offsets unchanged, gives the numbers that span
    // exactly one of them.
    if (text.contains(QLatin1Char('\n'))) {
        QString joined = text;
        joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
        add_matches(joined, text, results);
    }
    return remove_duplicates(std::move(results));
}

void IbanRecognizer::add_matches(const QString &subject, const QString &text,
                                 std::vector<RecognizerResult> &results) const {
    const bool joined = &subject != &text;
    CodePointCounter code_points(subject);  // the matches come in text order
    const double pattern_score = patterns().front().score();
    for (const QRegularExpressionMatch &match : bounded_matches(compiled(0), subject)) {
        const qsizetype start = match.capturedStart();
        for (int group : {3, 2, 1}) {
            const qsizetype end = match.capturedEnd(group);
            if (end < 0) continue;
            const double score = score_match(subject.mid(start, end - start), pattern_score);
            if (score > MIN_SCORE) {
                const qsizetype breaks =
                    QStringView(text).sliced(start, end - start).count(QLatin1Char('\n'));
                if (!joined || breaks == 1) {
                    const qsizetype cp_start = code_points.at(start);
                    results.push_back({supported_entities().front(), cp_start,
                                       code_points.at(end), score, {}, {}});
                }
                break;
            }
        }
    }
}

std::shared_ptr<PatternRecognizer> iban_recognizer(const QString &language) {
    return std::make_shared<IbanRecognizer>(language);
}

}  // namespace analyzer::predefined
