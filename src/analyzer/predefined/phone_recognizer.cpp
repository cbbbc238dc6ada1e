#include "analyzer/predefined/phone_recognizer.h"

#include "analyzer/code_point_counter.h"
#include "analyzer/predefined/phone_recognizer_internal.h"

#include <QHash>

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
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

// Whether `c` can begin a candidate: a digit, a surrogate, an opening bracket or a plus sign.
bool may_start_candidate(QChar c) {
    return may_be_digit(c) || std::u16string_view(u"([+\uFF08\uFF3B\uFF0B").find(c.unicode()) !=
                                  std::u16string_view::npos;
}

// The most characters that may stand for a digit of a number found in `window`: a number lies
// between two separators and starts where a candidate can, and every digit of it is a digit of
// the text or a letter read as one ("1-800-FLOWERS"). Numbers, surrogates and ASCII letters
// count, so the figure is never below the truth.
int most_digits(QStringView window) {
    int most = 0;
    int count = 0;
    bool started = false;
    for (const QChar c : window) {
        if (is_separator(c.unicode())) {
            count = 0;
            started = false;
            continue;
        }
        started = started || may_start_candidate(c);
        if (started && (c.isNumber() || c.isSurrogate() || (c.unicode() < 0x80 && c.isLetter()))) {
            most = std::max(most, ++count);
        }
    }
    return most;
}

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
        qsizetype next = not_inside_pair(text, cut - PHONE_OVERLAP);
        // The last blank of the overlap only: a run without blanks is read once, not once per cut.
        const qsizetype floor = next - PHONE_OVERLAP + 1;
        const qsizetype blank = text.sliced(floor, next - floor).lastIndexOf(u' ');
        if (blank >= 0) next = floor + blank + 1;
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

int phone_min_digits_without_plus(const QString &region) {
    // A number without a plus sign is the region's own, or one dialled through its international
    // prefix: at least 2 digits ("00"), a calling code and a national number, which is 4 digits
    // or more in every country. The region's own numbers are at least as long as the shortest
    // national number of its calling code (in the library's metadata; the analyzer tests hold
    // these figures against it).
    constexpr int DIALLED_ABROAD = 2 + 1 + 4;
    static const QHash<QString, int> own = {{"US", 7}, {"CA", 7}, {"DE", 4}, {"FR", 9},
                                            {"IL", 7}, {"IN", 8}, {"BR", 8}};
    return std::min(own.value(region, 1), DIALLED_ABROAD);
}

namespace {

// A window as the matcher reads it: UTF-8, with the code-point offsets of its start and of the
// start of the next window. Windows of the same text share one `Distinct` entry.
struct Input {
    std::size_t distinct;
    qsizetype base;
    qsizetype next;
};

// The numbers one region's matcher finds in a window, as code-point spans from its start.
using Spans = std::vector<std::pair<qsizetype, qsizetype>>;

// The text of one or more windows: the matcher's findings depend on nothing else, so each
// region reads it once however often it recurs (dates, "pag. 2", repeated form lines).
struct Distinct {
    std::string utf8;
    // Without a plus sign, a pass for no region ("UK") finds nothing, nor does one whose numbers
    // need more digits than the window can hold.
    bool has_plus;
    int most_digits;
    std::vector<Spans> found;  // per region
};

struct Windows {
    std::vector<Input> inputs;
    std::vector<Distinct> distinct;
};

Windows windows_for_matcher(const QString &text, std::size_t region_count) {
    CodePointCounter code_points(text);
    Windows out;
    std::unordered_map<std::string, std::size_t> index;
    for (const Window &window : windows_of(text)) {
        const QStringView slice = QStringView(text).sliced(window.start, window.end - window.start);
        const QByteArray utf8 = slice.toUtf8();
        const auto [at, added] =
            index.try_emplace(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                              out.distinct.size());
        if (added) {
            const bool has_plus = slice.contains(u'+') || slice.contains(u'\uFF0B');
            out.distinct.push_back(
                {at->first, has_plus, most_digits(slice), std::vector<Spans>(region_count)});
        }
        const qsizetype base = code_points.at(window.start);
        out.inputs.push_back({at->second, base, code_points.at(window.next)});
    }
    return out;
}

// One region's matcher over one window's text.
Spans match_window(const std::string &utf8, const std::string &region) {
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    Spans spans;
    std::vector<qsizetype> to_cp;
    PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), utf8, region,
                               PhoneNumberMatcher::VALID, 65535);
    PhoneNumberMatch match;
    while (matcher.HasNext() && matcher.Next(&match)) {
        if (to_cp.empty()) {
            to_cp = byte_to_code_point(
                QByteArray::fromRawData(utf8.data(), static_cast<qsizetype>(utf8.size())));
        }
        const auto start_byte = static_cast<std::size_t>(match.start());
        spans.emplace_back(to_cp[start_byte],
                           to_cp[start_byte + static_cast<std::size_t>(match.length())]);
    }
    return spans;
}

// Fills `found` for every distinct window and region. The matcher is slow (several
// microseconds per candidate and region) and regions differ much in cost, so the work is cut
// into small tasks that a few threads take in turn.
void run_matchers(std::vector<Distinct> &distinct, const QStringList &regions) {
    using i18n::phonenumbers::PhoneNumberUtil;
    constexpr std::size_t WINDOWS_PER_TASK = 8;
    struct Task {
        std::size_t region;
        std::size_t first;
    };
    std::vector<std::string> region_codes;
    std::vector<bool> plus_only;  // the parser reads only international numbers without a region
    std::vector<int> min_digits;  // the fewest digits of a number written without a plus sign
    for (const QString &region : regions) {
        region_codes.push_back(region.toStdString());
        plus_only.push_back(
            PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(region_codes.back()) == 0);
        min_digits.push_back(phone_min_digits_without_plus(region));
    }
    std::vector<Task> tasks;
    for (std::size_t first = 0; first < distinct.size(); first += WINDOWS_PER_TASK) {
        for (std::size_t r = 0; r < region_codes.size(); ++r) tasks.push_back({r, first});
    }
    std::atomic<std::size_t> next_task{0};
    const auto work = [&] {
        for (std::size_t t = next_task++; t < tasks.size(); t = next_task++) {
            const Task &task = tasks[t];
            const std::size_t last = std::min(distinct.size(), task.first + WINDOWS_PER_TASK);
            for (std::size_t d = task.first; d < last; ++d) {
                const Distinct &window = distinct[d];
                if (!window.has_plus &&
                    (plus_only[task.region] || window.most_digits < min_digits[task.region])) {
                    continue;
                }
                distinct[d].found[task.region] =
                    match_window(window.utf8, region_codes[task.region]);
            }
        }
    };
    const std::size_t threads = std::max<std::size_t>(
        1, std::min<std::size_t>({std::thread::hardware_concurrency(), 8, tasks.size()}));
    std::vector<std::future<void>> helpers;
    for (std::size_t i = 1; i < threads; ++i) {
        helpers.push_back(std::async(std::launch::async, work));
    }
    work();
    for (auto &helper : helpers) helper.get();
}

}  // namespace

std::vector<RecognizerResult> PhoneRecognizer::analyze(const QString &text, const QStringList &,
                                                       const NlpArtifacts &) const {
    Windows windows = windows_for_matcher(text, static_cast<std::size_t>(regions().size()));
    run_matchers(windows.distinct, regions());
    std::vector<RecognizerResult> results;
    for (std::size_t r = 0; r < static_cast<std::size_t>(regions().size()); ++r) {
        // The end of the last number: a window that overlaps the one before skips what that
        // one reported, and leaves what starts in the next window to that one.
        qsizetype reported_until = 0;
        for (const Input &input : windows.inputs) {
            for (const auto &[from, to] : windows.distinct[input.distinct].found[r]) {
                const qsizetype start = input.base + from;
                if (start < reported_until) continue;
                if (start >= input.next) break;
                results.push_back(
                    {supported_entities().front(), start, input.base + to, SCORE, {}, {}});
                reported_until = input.base + to;
            }
        }
    }
    return remove_duplicates(std::move(results));
}

}  // namespace analyzer::predefined
