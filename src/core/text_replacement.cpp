#include "core/text_replacement.h"

#include "base/text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace core {

namespace {

// One character of an HTML source and the UTF-16 range of the source that writes it.
struct SourceChar {
    char32_t ch;
    qsizetype begin;
    qsizetype end;
};

std::optional<char32_t> named_reference(QStringView name) {
    if (name == u"amp") return U'&';
    if (name == u"lt") return U'<';
    if (name == u"gt") return U'>';
    if (name == u"quot") return U'"';
    if (name == u"apos") return U'\'';
    if (name == u"nbsp") return U'\u00A0';
    return std::nullopt;
}

std::optional<char32_t> numeric_reference(QStringView body) {
    bool ok = false;
    const bool hex = body.startsWith(u'x') || body.startsWith(u'X');
    const QStringView digits = hex ? body.mid(1) : body;
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    const uint value = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// A character reference starting at `at` (an ampersand): its character and its length.
std::optional<std::pair<char32_t, qsizetype>> reference_at(const QString &html, qsizetype at) {
    constexpr qsizetype kLongestBody = 10;  // "#x10FFFF" and the names above fit
    const qsizetype semicolon = html.indexOf(QLatin1Char(';'), at + 1);
    if (semicolon < 0 || semicolon - at - 1 > kLongestBody) return std::nullopt;
    const QStringView body = QStringView(html).mid(at + 1, semicolon - at - 1);
    const std::optional<char32_t> ch =
        body.startsWith(u'#') ? numeric_reference(body.mid(1)) : named_reference(body);
    if (!ch) return std::nullopt;
    return std::make_pair(*ch, semicolon + 1 - at);
}

std::vector<SourceChar> decode(const QString &html) {
    std::vector<SourceChar> chars;
    chars.reserve(static_cast<size_t>(html.size()));
    for (qsizetype i = 0; i < html.size();) {
        if (html[i] == QLatin1Char('&')) {
            if (const auto reference = reference_at(html, i)) {
                chars.push_back({reference->first, i, i + reference->second});
                i += reference->second;
                continue;
            }
        }
        const bool pair =
            html[i].isHighSurrogate() && i + 1 < html.size() && html[i + 1].isLowSurrogate();
        const char32_t ch = pair ? QChar::surrogateToUcs4(html[i], html[i + 1]) : html[i].unicode();
        const qsizetype width = pair ? 2 : 1;
        chars.push_back({ch, i, i + width});
        i += width;
    }
    return chars;
}

QString replace_all_html(const QString &html, const QString &needle, const QString &replacement) {
    const std::u32string wanted = base::text::to_u32(needle);
    const std::vector<SourceChar> chars = decode(html);
    const auto same = [](const SourceChar &a, char32_t b) { return a.ch == b; };

    QString out;
    const QString escaped = html_escape(replacement);
    qsizetype copied = 0;
    bool replaced = false;
    auto from = chars.begin();
    while (true) {
        const auto hit = std::search(from, chars.end(), wanted.begin(), wanted.end(), same);
        if (hit == chars.end()) break;
        const auto last = hit + static_cast<std::ptrdiff_t>(wanted.size()) - 1;
        out += QStringView(html).mid(copied, hit->begin - copied);
        out += escaped;
        copied = last->end;
        from = last + 1;
        replaced = true;
    }
    if (!replaced) return html;
    out += QStringView(html).mid(copied);
    return out;
}

}  // namespace

QString html_escape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QStringLiteral("&amp;");
                break;
            case '<':
                out += QStringLiteral("&lt;");
                break;
            case '>':
                out += QStringLiteral("&gt;");
                break;
            case '"':
                out += QStringLiteral("&quot;");
                break;
            case '\'':
                out += QStringLiteral("&#39;");
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

QString replace_all(const QString &text, const QString &needle, const QString &replacement,
                    TextForm form) {
    if (needle.isEmpty()) return text;
    if (form == TextForm::HTML) return replace_all_html(text, needle, replacement);
    QString out = text;
    return out.replace(needle, replacement);
}

}  // namespace core
