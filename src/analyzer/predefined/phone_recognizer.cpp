#include "analyzer/predefined/phone_recognizer.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <vector>

namespace analyzer::predefined {

namespace {

// The matcher copies the rest of its text for every candidate and gives up after a fixed number
// of candidates, so it only ever sees a window of the text: whole lines where they fit, since no
// candidate holds a line break and a line break is no letter or punctuation the matcher checks
// around a number. In UTF-16 units; a window has far fewer candidates than the matcher's limit.
constexpr qsizetype PHONE_WINDOW = 1024;
// A line longer than a window is cut, the next window starting this much earlier, at a blank.
constexpr qsizetype PHONE_OVERLAP = 256;

struct Window {
    qsizetype start;
    qsizetype end;
    qsizetype next;  // where the next window starts: its matches are that window's to report
};

qsizetype not_inside_pair(QStringView text, qsizetype at) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() ? at - 1 : at;
}

std::vector<Window> windows_of(QStringView text) {
    std::vector<Window> windows;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        const qsizetype limit = start + PHONE_WINDOW;
        if (limit >= n) {
            windows.push_back({start, n, n});
            break;
        }
        const qsizetype line_end = text.first(limit).lastIndexOf(u'\n');
        if (line_end > start) {
            windows.push_back({start, line_end, line_end});
            start = line_end + 1;
            continue;
        }
        const qsizetype end = not_inside_pair(text, limit);
        qsizetype next = end - PHONE_OVERLAP;
        const qsizetype blank = text.first(next).lastIndexOf(u' ');
        if (blank > next - PHONE_OVERLAP) next = blank + 1;
        windows.push_back({start, end, next});
        start = next;
    }
    return windows;
}

// The code points before a UTF-16 index, for indices asked in increasing order.
class CodePointCounter {
public:
    explicit CodePointCounter(QStringView text) : text_(text) {}
    qsizetype at(qsizetype index) {
        for (; unit_ < index; ++unit_) {
            const bool pair_end = unit_ > 0 && text_[unit_].isLowSurrogate() &&
                                  text_[unit_ - 1].isHighSurrogate();
            if (!pair_end) ++code_points_;
        }
        return code_points_;
    }

private:
    QStringView text_;
    qsizetype unit_ = 0;
    qsizetype code_points_ = 0;
};

// The matcher counts UTF-8 bytes: the code-point index of every byte offset that starts a code
// point, and of the end.
std::vector<qsizetype> byte_to_code_point(const QByteArray &utf8) {
    std::vector<qsizetype> map;
    map.reserve(static_cast<std::size_t>(utf8.size()) + 1);
    qsizetype code_point = -1;
    for (const char byte : utf8) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++code_point;  // not 10xxxxxx
        map.push_back(code_point);
    }
    map.push_back(code_point + 1);
    return map;
}

}  // namespace

PhoneRecognizer::PhoneRecognizer(const QString &language)
    : EntityRecognizer({QStringLiteral("PHONE_NUMBER")}, QStringLiteral("PhoneRecognizer"),
                       language,
                       {"phone", "number", "telephone", "cell", "cellphone", "mobile", "call"}) {}

const QStringList &PhoneRecognizer::regions() {
    static const QStringList list = {"US", "UK", "DE", "FR", "IL", "IN", "CA", "BR"};
    return list;
}

std::vector<RecognizerResult> PhoneRecognizer::analyze(const QString &text, const QStringList &,
                                                       const NlpArtifacts &) const {
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    CodePointCounter code_points(text);
    std::vector<std::string> region_codes;
    for (const QString &region : regions()) region_codes.push_back(region.toStdString());
    // Per region, the end of its last number: a window that overlaps the one before skips what
    // that one reported.
    std::vector<qsizetype> reported_until(region_codes.size(), 0);
    std::vector<RecognizerResult> results;
    for (const Window &window : windows_of(text)) {
        const QByteArray utf8 =
            QStringView(text).sliced(window.start, window.end - window.start).toUtf8();
        const std::string input(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        const std::vector<qsizetype> to_cp = byte_to_code_point(utf8);
        const qsizetype base = code_points.at(window.start);
        const qsizetype next = code_points.at(window.next);
        for (std::size_t r = 0; r < region_codes.size(); ++r) {
            PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), input, region_codes[r],
                                       PhoneNumberMatcher::VALID, 65535);
            PhoneNumberMatch match;
            while (matcher.HasNext() && matcher.Next(&match)) {
                const auto start_byte = static_cast<std::size_t>(match.start());
                const qsizetype start = base + to_cp[start_byte];
                const qsizetype end =
                    base + to_cp[start_byte + static_cast<std::size_t>(match.length())];
                if (start < reported_until[r]) continue;
                if (start >= next) break;
                results.push_back({supported_entities().front(), start, end, SCORE, {}, {}});
                reported_until[r] = end;
            }
        }
    }
    return remove_duplicates(std::move(results));
}

}  // namespace analyzer::predefined
