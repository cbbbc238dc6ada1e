#include "core/text_replacement.h"

#include "base/text.h"
#include "core/document_readers/html_escape.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace core {

namespace {

// Where a needle occurs in a source: the UTF-16 range of the source it covers.
struct Range {
    qsizetype begin;
    qsizetype end;
};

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
    const bool hex = body.startsWith(u'x') || body.startsWith(u'X');
    const QStringView digits = hex ? body.mid(1) : body;
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// The character reference starting at `at` (an ampersand): its character and its length.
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

std::vector<SourceChar> decode_html(const QString &html) {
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
        const char32_t ch =
            pair ? QChar::surrogateToUcs4(html[i], html[i + 1]) : char32_t(html[i].unicode());
        const qsizetype width = pair ? 2 : 1;
        chars.push_back({ch, i, i + width});
        i += width;
    }
    return chars;
}

std::vector<Range> find_plain(const QString &text, const QString &needle) {
    std::vector<Range> ranges;
    for (qsizetype at = text.indexOf(needle); at >= 0;
         at = text.indexOf(needle, at + needle.size()))
        ranges.push_back({at, at + needle.size()});
    return ranges;
}

std::vector<Range> find_html(const QString &html, const QString &needle) {
    const std::u32string wanted = base::text::to_u32(needle);
    const std::vector<SourceChar> chars = decode_html(html);
    const auto same = [](const SourceChar &a, char32_t b) { return a.ch == b; };
    std::vector<Range> ranges;
    for (auto from = chars.begin();;) {
        const auto hit = std::search(from, chars.end(), wanted.begin(), wanted.end(), same);
        if (hit == chars.end()) break;
        const auto last = hit + static_cast<std::ptrdiff_t>(wanted.size()) - 1;
        ranges.push_back({hit->begin, last->end});
        from = last + 1;
    }
    return ranges;
}

}  // namespace

ReplacementText::ReplacementText(const QString &text, TextForm form) : form_(form) {
    pieces_.push_back({text, false});
}

void ReplacementText::replace_all(const QString &needle, const QString &replacement) {
    if (needle.isEmpty()) return;
    const QString inserted =
        form_ == TextForm::HTML ? document_readers::html_escape(replacement) : replacement;
    std::vector<Piece> pieces;
    for (Piece &piece : pieces_) {
        const std::vector<Range> ranges = piece.inserted ? std::vector<Range>()
                                          : form_ == TextForm::HTML
                                              ? find_html(piece.text, needle)
                                              : find_plain(piece.text, needle);
        if (ranges.empty()) {
            pieces.push_back(std::move(piece));
            continue;
        }
        qsizetype copied = 0;
        for (const Range &range : ranges) {
            if (range.begin > copied)
                pieces.push_back({piece.text.mid(copied, range.begin - copied), false});
            pieces.push_back({inserted, true});
            copied = range.end;
        }
        if (copied < piece.text.size()) pieces.push_back({piece.text.mid(copied), false});
    }
    pieces_ = std::move(pieces);
}

QString ReplacementText::text() const {
    QString out;
    for (const Piece &piece : pieces_) out += piece.text;
    return out;
}

}  // namespace core
