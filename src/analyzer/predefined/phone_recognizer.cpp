#include "analyzer/predefined/phone_recognizer.h"

#include "analyzer/code_point_counter.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <future>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace analyzer::predefined {

namespace {

// The matcher scans its text at every position and copies the rest of it for every candidate,
// and it gives up after a fixed number of candidates; so it only reads windows of the text.
//
// A window runs from one separator to another, both included, and holds digits: a separator is
// a line break or an ASCII letter that no candidate can hold (extension labels such as "ext",
// "int" or "anexo" use a e i n o s t x, and x also separates digits). A candidate never spans a
// separator, and the matcher looks one character before and after a candidate, which the window
// shows as the whole text would; text without digits holds no candidate and is skipped.
bool is_separator(char16_t c) {
    if (c == u'\n' || c == u'\r') return true;
    const char16_t lower = c | 0x20;
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return false;
    return std::u16string_view(u"aeinostx").find(lower) == std::u16string_view::npos;
}

// A digit, or a surrogate, which may be one of the digits outside the BMP.
bool may_be_digit(QChar c) { return c.isDigit() || c.isSurrogate(); }

// In UTF-16 units; a window has far fewer candidates than the matcher's limit. A longer run
// without separators is cut, the next window starting this much earlier, at a blank.
constexpr qsizetype PHONE_WINDOW = 1024;
constexpr qsizetype PHONE_OVERLAP = 256;

struct Window {
    qsizetype start;
    qsizetype end;
    qsizetype next;  // where the next window starts: its matches are that window's to report
};

qsizetype not_inside_pair(QStringView text, qsizetype at) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() ? at - 1 : at;
}

// [start, end) in windows of at most PHONE_WINDOW units.
void add_cut(std::vector<Window> &windows, QStringView text, qsizetype start, qsizetype end) {
    while (end - start > PHONE_WINDOW) {
        const qsizetype cut = not_inside_pair(text, start + PHONE_WINDOW);
        qsizetype next = cut - PHONE_OVERLAP;
        const qsizetype blank = text.first(next).lastIndexOf(u' ');
        if (blank > next - PHONE_OVERLAP) next = blank + 1;
        windows.push_back({start, cut, next});
        start = next;
    }
    windows.push_back({start, end, end});
}

std::vector<Window> windows_of(QStringView text) {
    std::vector<Window> windows;
    const qsizetype n = text.size();
    qsizetype open = -1;  // start of the window being built
    qsizetype close = 0;
    qsizetype separator = 0;  // the one before the current stretch (0 at the start)
    bool digits = false;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !is_separator(text[i].unicode())) {
            digits = digits || may_be_digit(text[i]);
            continue;
        }
        if (digits) {
            if (open < 0) open = separator;
            close = i < n ? i + 1 : n;
        } else if (open >= 0) {
            add_cut(windows, text, open, close);
            open = -1;
        }
        digits = false;
        separator = i;
    }
    if (open >= 0) add_cut(windows, text, open, close);
    return windows;
}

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

namespace {

// A window as the matcher reads it: UTF-8, with the code-point offsets of its start and of the
// start of the next window.
struct Input {
    std::string utf8;
    qsizetype base;
    qsizetype next;
    bool has_plus;  // without a plus sign, a pass for no region ("UK") finds nothing
};

std::vector<Input> inputs_of(const QString &text) {
    CodePointCounter code_points(text);
    std::vector<Input> inputs;
    for (const Window &window : windows_of(text)) {
        const QByteArray utf8 =
            QStringView(text).sliced(window.start, window.end - window.start).toUtf8();
        const qsizetype base = code_points.at(window.start);
        const bool has_plus = utf8.contains('+') || utf8.contains("\xEF\xBC\x8B");  // +, U+FF0B
        inputs.push_back({std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                          base, code_points.at(window.next), has_plus});
    }
    return inputs;
}

// The numbers of one region's pass, as code-point spans.
std::vector<std::pair<qsizetype, qsizetype>> region_pass(const std::vector<Input> &inputs,
                                                         const std::string &region) {
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    // The end of the last number: a window that overlaps the one before skips what that one
    // reported.
    qsizetype reported_until = 0;
    // The parser reads only international numbers without a valid default region.
    const bool plus_only = PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region) == 0;
    for (const Input &input : inputs) {
        if (plus_only && !input.has_plus) continue;
        const std::vector<qsizetype> to_cp =
            byte_to_code_point(QByteArray::fromRawData(input.utf8.data(),
                                                       static_cast<qsizetype>(input.utf8.size())));
        PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), input.utf8, region,
                                   PhoneNumberMatcher::VALID, 65535);
        PhoneNumberMatch match;
        while (matcher.HasNext() && matcher.Next(&match)) {
            const auto start_byte = static_cast<std::size_t>(match.start());
            const qsizetype start = input.base + to_cp[start_byte];
            const qsizetype end =
                input.base + to_cp[start_byte + static_cast<std::size_t>(match.length())];
            if (start < reported_until) continue;
            if (start >= input.next) break;
            spans.emplace_back(start, end);
            reported_until = end;
        }
    }
    return spans;
}

}  // namespace

std::vector<RecognizerResult> PhoneRecognizer::analyze(const QString &text, const QStringList &,
                                                       const NlpArtifacts &) const {
    const std::vector<Input> inputs = inputs_of(text);
    // The passes are independent and the matcher is slow (several microseconds per candidate
    // and region), so they run side by side.
    std::vector<std::future<std::vector<std::pair<qsizetype, qsizetype>>>> passes;
    for (const QString &region : regions()) {
        passes.push_back(std::async(std::launch::async, region_pass, std::cref(inputs),
                                    region.toStdString()));
    }
    std::vector<RecognizerResult> results;
    for (auto &pass : passes) {
        for (const auto &[start, end] : pass.get()) {
            results.push_back({supported_entities().front(), start, end, SCORE, {}, {}});
        }
    }
    return remove_duplicates(std::move(results));
}

}  // namespace analyzer::predefined
