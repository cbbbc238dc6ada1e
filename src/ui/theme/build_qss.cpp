/*
 * Fills the QSS template in a single pass from left to right, copying the text between tokens
 * unchanged. Inserted values are not scanned again, so a token inside a value is not expanded. A
 * name missing from the map throws instead of leaving a gap.
 */
#include "base/errors.h"
#include "ui/theme/qss_template.h"

#include <QRegularExpression>

namespace ui::theme {

namespace {

const QRegularExpression &token_ref() {
    // Spaces, colons and semicolons are not allowed between the braces, so a rule body such as {
    // color: red; } is not taken for a token.
    static const QRegularExpression pattern(QStringLiteral(R"(\{([a-zA-Z][a-zA-Z0-9.\-]*)\})"));
    return pattern;
}

}  // namespace

QString build_qss(const TokenMap &tokens) {
    const QString source = QString::fromUtf8(QSS_TEMPLATE);
    QString result;
    result.reserve(source.size() + source.size() / 4);
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = token_ref().globalMatch(source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        const auto value = tokens.constFind(name);
        if (value == tokens.constEnd())
            throw base::KeyError(
                QStringLiteral("QSS template references unknown token: '%1'").arg(name));
        result += QStringView(source).mid(copied, match.capturedStart() - copied);
        result += *value;
        copied = match.capturedEnd();
    }
    result += QStringView(source).mid(copied);
    return result;
}

}  // namespace ui::theme
