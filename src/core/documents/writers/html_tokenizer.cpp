/*
 * Splits an HTML fragment into start tag, end tag and text events for a handler, and decodes
 * character references in text. The tokenizer jumps from one "<" to the next, gathers what lies
 * between as pending text and flushes it just before each tag event, so events arrive in document
 * order. Comments, declarations and attributes are passed over without an event. It does not check
 * nesting or match end tags to start tags; that is left to the handler. Malformed input never
 * raises an error: it is skipped or kept as text.
 */
#include "core/documents/writers/html_tokenizer.h"

#include <QHash>

namespace core::documents::writers {

namespace {

// Built on first use. Names are case-sensitive, as "dagger" and "Dagger" differ, and a name not in
// the table, such as "alpha", stays in the text as written.
const QHash<QString, QString> &named_references() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names{
            {"amp", "&"},       {"lt", "<"},        {"gt", ">"},        {"quot", "\""},
            {"apos", "'"},      {"euro", "\u20AC"}, {"ndash", "\u2013"}, {"mdash", "\u2014"},
            {"lsquo", "\u2018"}, {"rsquo", "\u2019"}, {"sbquo", "\u201A"}, {"ldquo", "\u201C"},
            {"rdquo", "\u201D"}, {"bdquo", "\u201E"}, {"hellip", "\u2026"}, {"bull", "\u2022"},
            {"trade", "\u2122"}, {"dagger", "\u2020"}, {"Dagger", "\u2021"}, {"permil", "\u2030"},
            {"lsaquo", "\u2039"}, {"rsaquo", "\u203A"}, {"OElig", "\u0152"}, {"oelig", "\u0153"},
            {"Scaron", "\u0160"}, {"scaron", "\u0161"}, {"Yuml", "\u0178"}, {"fnof", "\u0192"},
            {"circ", "\u02C6"}, {"tilde", "\u02DC"}, {"ensp", "\u2002"}, {"emsp", "\u2003"},
            {"thinsp", "\u2009"}, {"zwnj", "\u200C"}, {"zwj", "\u200D"}, {"lrm", "\u200E"},
            {"rlm", "\u200F"}, {"minus", "\u2212"}};
        // The Latin-1 names, U+00A0 to U+00FF in code order.
        static const char *const latin1[] = {
            "nbsp",   "iexcl", "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
            "uml",    "copy",  "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
            "deg",    "plusmn", "sup2",  "sup3",   "acute",  "micro",  "para",   "middot",
            "cedil",  "sup1",  "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
            "Agrave", "Aacute", "Acirc", "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
            "Egrave", "Eacute", "Ecirc", "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
            "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml",   "times",
            "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml",   "Yacute", "THORN",  "szlig",
            "agrave", "aacute", "acirc", "atilde", "auml",   "aring",  "aelig",  "ccedil",
            "egrave", "eacute", "ecirc", "euml",   "igrave", "iacute", "icirc",  "iuml",
            "eth",    "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml",   "divide",
            "oslash", "ugrave", "uacute", "ucirc", "uuml",   "yacute", "thorn",  "yuml"};
        // The position in the array is the offset from U+00A0, so an entry moved or left out would
        // shift the ones after it. "eacute" is at index 73, and 160 + 73 = 233 is U+00E9.
        for (int i = 0; i < 96; ++i) names.insert(QString::fromLatin1(latin1[i]), QChar(0xA0 + i));
        return names;
    }();
    return table;
}

// Limited to ASCII on purpose of the syntax: only such a letter can begin a tag name, so "<è"
// remains text.
bool is_ascii_letter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool is_ascii_alnum(QChar c) { return is_ascii_letter(c) || (c >= u'0' && c <= u'9'); }

QString code_point_text(char32_t value) {
    // As html.unescape: NUL, surrogates and values beyond Unicode become U+FFFD.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return QString(QChar(0xFFFD));
    return QString::fromUcs4(&value, 1);
}

// Decodes the reference that starts at `amp` (an "&"); answers how many units it took, 0 when
// the "&" starts no reference.
qsizetype decode_reference(const QString &text, qsizetype amp, QString &out) {
    // Numeric references come first, then named ones. Text is added to `out` only when the answer
    // is not 0, so the caller can copy the "&" itself after a 0.
    qsizetype i = amp + 1;
    if (i < text.size() && text[i] == u'#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
        if (hex) ++i;
        const qsizetype digits_start = i;
        const auto is_digit = [hex](QChar c) {
            return (c >= u'0' && c <= u'9') ||
                   (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
        };
        while (i < text.size() && is_digit(text[i])) ++i;
        // "&#;" and "&#x;" have no digits and stay as they are.
        if (i == digits_start) return 0;
        // More than eight digits is beyond Unicode whatever they say.
        bool ok = false;
        const qulonglong value =
            i - digits_start > 8 ? 0 : text.mid(digits_start, i - digits_start).toULongLong(&ok, hex ? 16 : 10);
        // 0x110000 is one past the last code point, so code_point_text turns it into U+FFFD. The
        // value is capped before it is narrowed to 32 bits. For "&#8364;" the result is the euro
        // sign and 7 units used.
        out += code_point_text(ok ? char32_t(qMin<qulonglong>(value, 0x110000)) : 0x110000);
        // The semicolon is optional: "&#65 " gives "A" and uses 4 units, leaving the space.
        if (i < text.size() && text[i] == u';') ++i;
        return i - amp;
    }
    qsizetype end = i;
    while (end < text.size() && is_ascii_alnum(text[end])) ++end;
    if (end == i) return 0;
    const auto &table = named_references();
    // A name closed by a semicolon is first looked up whole. For "&amp;" at position 0, `end` is 4
    // and the answer is 5, which counts both the "&" and the ";".
    if (end < text.size() && text[end] == u';') {
        const auto found = table.constFind(text.mid(i, end - i));
        if (found != table.cend()) {
            out += found.value();
            return end + 1 - amp;
        }
    }
    // Without the semicolon the longest known name that starts the run is taken.
    for (qsizetype length = end - i; length > 0; --length) {
        // For "&ampx;" the name "ampx" is unknown and "amp" is found next. The answer is 4,
        // counting the "&", so "x;" follows as plain text.
        const auto found = table.constFind(text.mid(i, length));
        if (found != table.cend()) {
            out += found.value();
            return length + 1;
        }
    }
    return 0;
}

// Made for a single run over one text. It keeps references to the text and the handler, so both
// must outlive it.
class Tokenizer {
public:
    Tokenizer(const QString &html, HtmlEventHandler &handler) : html_(html), handler_(handler) {}

    void run() {
        qsizetype i = 0;
        const qsizetype n = html_.size();
        while (i < n) {
            const qsizetype lt = html_.indexOf(u'<', i);
            if (lt < 0) {
                text_ += html_.mid(i);
                break;
            }
            text_ += html_.mid(i, lt - i);
            const qsizetype next = markup_at(lt);
            if (next < 0) {  // a "<" that opens no markup is text
                text_ += u'<';
                // Moves on by one character only, so that markup right behind the "<" is still
                // found. Nothing is flushed, and "a < b" reaches the handler as one piece.
                i = lt + 1;
            } else {
                i = next;
            }
        }
        // Delivers the text after the last tag, and raw text whose element was never closed.
        flush_text();
    }

private:
    // Handles the markup at `lt`; answers the position after it, or -1 when it is none.
    qsizetype markup_at(qsizetype lt) {
        const qsizetype n = html_.size();
        if (lt + 1 >= n) return -1;
        const QChar c = html_[lt + 1];
        if (is_ascii_letter(c)) return start_tag(lt);
        if (c == u'/') {
            if (lt + 2 < n && is_ascii_letter(html_[lt + 2])) return end_tag(lt);
            if (lt + 2 < n && html_[lt + 2] == u'>') return lt + 3;  // "</>" is dropped
            return skip_to(lt + 2, QStringLiteral(">"));           // a bogus comment
        }
        if (c == u'!') {
            // Comments and declarations neither send an event nor flush, so "a<!-- x -->b" arrives
            // as the single text "ab".
            if (html_.mid(lt + 2, 2) == QStringLiteral("--")) return skip_to(lt + 4, QStringLiteral("-->"));
            return skip_to(lt + 2, QStringLiteral(">"));
        }
        if (c == u'?') return skip_to(lt + 2, QStringLiteral(">"));
        return -1;
    }

    qsizetype skip_to(qsizetype from, const QString &terminator) {
        const qsizetype end = html_.indexOf(terminator, from);
        // Without a terminator the rest of the input is swallowed, and the returned size ends the
        // loop in run().
        if (end < 0) return html_.size();
        return end + terminator.size();
    }

    // Ends the name at white space, "/", ">" or NUL, so "br/" gives "br" and attributes are left
    // out.
    qsizetype name_end(qsizetype from) const {
        qsizetype i = from;
        while (i < html_.size()) {
            const QChar c = html_[i];
            if (c == u'>' || c == u'/' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' ||
                c == u'\f' || c == QChar(0))
                break;
            ++i;
        }
        return i;
    }

    // The position of the ">" that closes a tag, quoted attribute values skipped; -1 if none.
    qsizetype tag_close(qsizetype from) const {
        // A null character means that the scan is outside quotes.
        QChar quote;
        for (qsizetype i = from; i < html_.size(); ++i) {
            const QChar c = html_[i];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                // A quote opens a value only directly after "=". In <p title="a>b"> the first ">"
                // is skipped, while a stray apostrophe elsewhere in the tag does not hide the
                // closing ">".
                if (i > from && html_[i - 1] == u'=') quote = c;
            } else if (c == u'>') {
                return i;
            }
        }
        return -1;
    }

    qsizetype start_tag(qsizetype lt) {
        const qsizetype close = tag_close(lt + 1);
        // A tag that is never closed is no markup, so run() keeps its "<" as text.
        if (close < 0) return -1;
        const QString tag = html_.mid(lt + 1, name_end(lt + 1) - lt - 1).toLower();
        const bool self_closing = html_[close - 1] == u'/';
        // The text before the tag has to reach the handler before the tag does.
        flush_text();
        handler_.handle_starttag(tag);
        if (self_closing) {
            // "<br/>" sends a start and an end event. Returning here also keeps a self-closed
            // script or style from starting raw text.
            handler_.handle_endtag(tag);
            return close + 1;
        }
        // Script and style content may contain "<" that opens no tag, so it bypasses the normal
        // scan.
        if (tag == QStringLiteral("script") || tag == QStringLiteral("style"))
            return raw_text(close + 1, tag);
        return close + 1;
    }

    // The content of a raw-text element is text as it stands, up to the element's end tag.
    qsizetype raw_text(qsizetype from, const QString &tag) {
        // The tag name is already in lower case, hence the search that ignores case. The returned
        // position is that of the "</", so run() then handles the end tag like any other.
        const qsizetype end = html_.indexOf(QStringLiteral("</") + tag, from, Qt::CaseInsensitive);
        if (end < 0) {
            raw_ += html_.mid(from);
            return html_.size();
        }
        raw_ += html_.mid(from, end - from);
        return end;
    }

    qsizetype end_tag(qsizetype lt) {
        // Unlike in a start tag, quotes are not considered, and the first ">" ends the tag.
        const qsizetype close = html_.indexOf(u'>', lt + 2);
        if (close < 0) return -1;
        const QString tag = html_.mid(lt + 2, name_end(lt + 2) - lt - 2).toLower();
        flush_text();
        handler_.handle_endtag(tag);
        return close + 1;
    }

    void flush_text() {
        // Only ordinary text is decoded. Raw text has its own buffer so that "&amp;" inside a
        // script stays as written.
        QString data = unescape_html(text_);
        text_.clear();
        if (!raw_.isEmpty()) {
            data += raw_;
            raw_.clear();
        }
        // Adjacent tags such as "</p><p>" have nothing between them and cause no data event.
        if (!data.isEmpty()) handler_.handle_data(data);
    }

    const QString &html_;
    HtmlEventHandler &handler_;
    QString text_;  // pending text, references not decoded yet
    QString raw_;   // pending raw text of a script or style element
};

}  // namespace

QString unescape_html(const QString &text) {
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'&') {
            const qsizetype used = decode_reference(text, i, out);
            if (used > 0) {
                // Continues behind the reference, so decoded output is not decoded again:
                // "&amp;lt;" becomes "&lt;", not "<".
                i += used;
                continue;
            }
        }
        // Also takes an "&" that starts no known reference, as in "a & b".
        out += text[i++];
    }
    return out;
}

// Events are delivered during this call, so the handler holds its full result when it returns.
void tokenize_html(const QString &html, HtmlEventHandler &handler) {
    Tokenizer(html, handler).run();
}

}  // namespace core::documents::writers
