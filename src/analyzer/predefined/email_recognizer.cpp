#include "analyzer/predefined/factories.h"

#include "analyzer/predefined/public_suffix_list.h"

namespace analyzer::predefined {

std::shared_ptr<PatternRecognizer> email_recognizer(const QString &language) {
    // Local part: one character, or several with dots only inside; domain: two or more labels
    // of word characters, a label may hold inner runs of hyphens.
    const QString atom = QStringLiteral("[\\w!#$%&'*+\\-/=?^`{|}~]");
    const QString local = QStringLiteral("%1(?:[\\w!#$%&'*+\\-/=?^`{|}~.]*%1)?").arg(atom);
    const QString label = QStringLiteral("\\w+(?:-+\\w+)*");
    auto recognizer = make_recognizer(
        QStringLiteral("EmailRecognizer"), QStringLiteral("EMAIL_ADDRESS"), language,
        {Pattern(QStringLiteral("Email (Medium)"),
                 QStringLiteral("\\b%1@%2(?:\\.%2)+\\b").arg(local, label), 0.5)},
        {"email"});
    recognizer->validate_result = [](const QString &matched) -> std::optional<bool> {
        return has_registrable_domain(matched.section(QLatin1Char('@'), -1));
    };
    return recognizer;
}

}  // namespace analyzer::predefined
