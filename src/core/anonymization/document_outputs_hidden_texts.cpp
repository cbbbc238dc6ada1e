/*
 * Picks link targets, titles and alt texts out of markup by regular expressions, without parsing
 * it, so text that merely looks like such syntax is taken too. Each match goes through a
 * Collected, which strips delimiters and drops blanks and repeats. For Markdown the order is
 * expression by expression: inline links come before alt texts, wherever they stand.
 */
#include "core/anonymization/document_outputs_hidden_texts.h"

#include "core/documents/writers/html_tokenizer.h"

#include <QRegularExpression>
#include <QSet>

namespace core::anonymization {

namespace {

// Without its surrounding <>, quotes or parentheses.
QString unwrapped(QStringView text) {
    // A lone quote is both first and last character, hence the minimum of two. Only one layer
    // goes: "(a)" inside double quotes keeps its parentheses.
    if (text.size() >= 2) {
        const QChar first = text.front();
        const QChar last = text.back();
        if ((first == u'<' && last == u'>') || (first == u'"' && last == u'"') ||
            (first == u'\'' && last == u'\'') || (first == u'(' && last == u')'))
            return text.mid(1, text.size() - 2).toString();
    }
    return text.toString();
}

class Collected {
public:
    void add(const QString &text) {
        if (!text.trimmed().isEmpty() && !seen_.contains(text)) {
            seen_.insert(text);
            texts_ << text;
        }
    }
    // Every capture of the expression's groups; `decode` for HTML attribute values.
    void add_matches(const QRegularExpression &expression, const QString &text, bool decode) {
        for (const QRegularExpressionMatch &match : expression.globalMatch(text)) {
            for (int group = 1; group <= expression.captureCount(); ++group) {
                // An optional group that took no part starts at -1: a link without a title has a
                // target in group 1 and nothing in group 2.
                if (match.capturedStart(group) < 0) continue;
                const QString value = unwrapped(match.capturedView(group));
                // Decoding comes after unwrapping, so a quote written as a character reference
                // stays part of the value and is not taken for a delimiter.
                add(decode ? documents::writers::unescape_html(value) : value);
            }
        }
    }
    QStringList texts() const { return texts_; }

private:
    QSet<QString> seen_;
    QStringList texts_;
};

const QRegularExpression &html_attributes() {
    // The quotes are captured with the value and removed later by unwrapped(). The word boundary
    // also holds after a hyphen, so data-src is matched through its src.
    static const QRegularExpression expression(
        QStringLiteral("\\b(?:href|src|alt|title)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s\"'=<>`]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return expression;
}

}  // namespace

QStringList markdown_hidden_texts(const QString &markdown) {
    // Inline links and images: ](target "title"); image alt texts: ![alt]; reference
    // definitions: [label]: target "title"; autolinks: <scheme:...>.
    static const QRegularExpression inline_link(
        QStringLiteral("\\]\\(\\s*(<[^>\\n]*>|[^\\s)]+)"
                       "(?:\\s+(\"[^\"\\n]*\"|'[^'\\n]*'|\\([^)\\n]*\\)))?\\s*\\)"));
    // Only the alt text is needed here, because the "](" of an image already gives its target to
    // inline_link.
    static const QRegularExpression image_alt(QStringLiteral("!\\[([^\\]\\n]*)\\]"));
    static const QRegularExpression reference(
        QStringLiteral("^ {0,3}\\[[^\\]\\n]+\\]:[ \\t]*(<[^>\\n]*>|\\S+)"
                       "(?:[ \\t]+(\"[^\"\\n]*\"|'[^'\\n]*'|\\([^)\\n]*\\)))?[ \\t]*$"),
        QRegularExpression::MultilineOption);
    // The colon is required, which tells <mailto:x> from a tag such as <b>.
    static const QRegularExpression autolink(
        QStringLiteral("<([A-Za-z][A-Za-z0-9+.\\-]*:[^>\\s]+)>"));
    Collected collected;
    for (const QRegularExpression *expression : {&inline_link, &image_alt, &reference, &autolink})
        collected.add_matches(*expression, markdown, false);
    collected.add_matches(html_attributes(), markdown, false);  // HTML written inside Markdown
    return collected.texts();
}

QStringList html_hidden_texts(const QString &html) {
    Collected collected;
    collected.add_matches(html_attributes(), html, true);
    return collected.texts();
}

}  // namespace core::anonymization
