// Markdown stripping as a series of substitutions, each a single left-to-right scan.
//
// Every step gives exactly what the backtracking pattern in its comment gives when each match
// is replaced in one pass (leftmost match, scan resumed after it, look-behinds seeing the step's
// input). The patterns themselves are quadratic on hostile lines (a 1 MB line of "_a " takes
// for ever): each failed opening would scan to the end of its line. Here each scan shows that a
// failed opening makes every later opening up to a known point fail too, and skips there.

#include "core/documents/readers/txt_reader.h"

#include "base/text.h"

#include <string>

namespace core::documents::readers {

namespace {

using Text = std::u32string;
using base::text::is_space;

bool is_word(char32_t c) { return c == U'_' || base::text::is_alnum(c); }

bool at_line_start(const Text &in, size_t i) { return i == 0 || in[i - 1] == U'\n'; }

// End of the run of white space (line feeds included) that starts at `i`.
size_t skip_space(const Text &in, size_t i) {
    while (i < in.size() && is_space(in[i])) ++i;
    return i;
}

// ^\s{0,3}#{1,6}\s+ (multi-line), removed. At most three white-space characters, then one to
// six hash signs and white space: backtracking can only shorten runs, which never helps.
Text strip_headings(const Text &in) {
    const auto heading_end = [&](size_t i) {
        size_t j = i;
        while (j < in.size() && j - i < 4 && is_space(in[j])) ++j;
        if (j - i > 3) return Text::npos;
        size_t k = j;
        while (k < in.size() && k - j < 7 && in[k] == U'#') ++k;
        if (k == j || k - j > 6 || k == in.size() || !is_space(in[k])) return Text::npos;
        return skip_space(in, k);
    };
    Text out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const size_t end = at_line_start(in, i) ? heading_end(i) : Text::npos;
        if (end == Text::npos) {
            out += in[i++];
        } else {
            i = end;
        }
    }
    return out;
}

// (`+)([^`]+?)\1, replaced by group 2. The content runs to the next backtick; the span closes
// when the run there is at least as long as the opening one. A shorter closing run lets the
// opening start later in its run, with as many backticks as the closing run has.
Text strip_code_spans(const Text &in) {
    Text out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != U'`') {
            out += in[i++];
            continue;
        }
        size_t run_end = i;
        while (run_end < in.size() && in[run_end] == U'`') ++run_end;
        size_t close = run_end;
        while (close < in.size() && in[close] != U'`') ++close;
        if (close == in.size()) {  // no closing run: nothing after can match either
            out.append(in, i, Text::npos);
            break;
        }
        size_t close_end = close;
        while (close_end < in.size() && in[close_end] == U'`') ++close_end;
        const size_t open_length = std::min(run_end - i, close_end - close);
        out.append(in, i, run_end - i - open_length);  // backticks that open nothing
        out.append(in, run_end, close - run_end);
        i = close + open_length;
    }
    return out;
}

// Emphasis within one line: an opening `marker` accepted by `opens`, the shortest content of at
// least `min_content` characters, and a closing `marker` accepted by `closes`. Whether a marker
// closes does not depend on where the span opened, so once an opening finds no closing, no later
// opening on that line does: the rest of the line is copied.
template <typename Opens, typename Closes>
Text strip_emphasis(const Text &in, const Text &marker, size_t min_content, Opens opens,
                    Closes closes) {
    const auto marker_at = [&](size_t i) { return in.compare(i, marker.size(), marker) == 0; };
    const auto in_line = [&](size_t i) { return i < in.size() && in[i] != U'\n'; };
    Text out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        if (!marker_at(i) || !opens(i)) {
            out += in[i++];
            continue;
        }
        const size_t content = i + marker.size();
        size_t close = content;
        while (in_line(close) && close < content + min_content) ++close;
        if (close == content + min_content) {
            while (in_line(close) && !(marker_at(close) && closes(close + marker.size()))) ++close;
        }
        if (!in_line(close)) {
            out.append(in, i, close - i);
            i = close;
            continue;
        }
        out.append(in, content, close - content);
        i = close + marker.size();
    }
    return out;
}

// \*\*(.*?)\*\* and \*(.*?)\*, replaced by group 1.
Text strip_asterisks(const Text &in, const Text &marker) {
    const auto any = [](size_t) { return true; };
    return strip_emphasis(in, marker, 0, any, any);
}

// (?<!\w)__(.+?)__(?!\w) and (?<!\w)_(.+?)_(?!\w), replaced by group 1.
Text strip_underscores(const Text &in, const Text &marker) {
    return strip_emphasis(
        in, marker, 1, [&](size_t i) { return i == 0 || !is_word(in[i - 1]); },
        [&](size_t after) { return after == in.size() || !is_word(in[after]); });
}

// \[([^\]]+)\]\(([^)]+)\), replaced by group 1. The text runs to the first "]" and the target
// to the first ")" after it; an opening that fails there makes every opening before that "]"
// fail the same way.
Text strip_links(const Text &in) {
    Text out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != U'[') {
            out += in[i++];
            continue;
        }
        const size_t close = in.find(U']', i + 1);
        if (close == Text::npos) {
            out.append(in, i, Text::npos);
            break;
        }
        const bool has_target = close > i + 1 && close + 1 < in.size() && in[close + 1] == U'(';
        const size_t target_end = has_target ? in.find(U')', close + 2) : Text::npos;
        if (target_end == Text::npos || target_end == close + 2) {
            if (has_target && target_end == Text::npos) {  // no ")" is left for anything later
                out.append(in, i, Text::npos);
                break;
            }
            out.append(in, i, close + 1 - i);
            i = close + 1;
            continue;
        }
        out.append(in, i + 1, close - i - 1);
        i = target_end + 1;
    }
    return out;
}

// ^\s*<marker>\s+ (multi-line), removed; `marker_end` answers the end of a marker at a
// position, or npos. A line start whose white space leads to no marker shares that white space,
// and so its failure, with every line start inside it.
template <typename MarkerEnd>
Text strip_list_markers(const Text &in, MarkerEnd marker_end) {
    Text out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        if (!at_line_start(in, i)) {
            out += in[i++];
            continue;
        }
        const size_t text_start = skip_space(in, i);
        const size_t end = text_start < in.size() ? marker_end(text_start) : Text::npos;
        if (end != Text::npos && end < in.size() && is_space(in[end])) {
            i = skip_space(in, end);
            continue;
        }
        out.append(in, i, std::max(text_start, i + 1) - i);
        i = std::max(text_start, i + 1);
    }
    return out;
}

Text strip_bullets(const Text &in) {
    return strip_list_markers(in, [&](size_t i) {
        const char32_t c = in[i];
        return c == U'-' || c == U'*' || c == U'+' ? i + 1 : Text::npos;
    });
}

Text strip_numbers(const Text &in) {
    return strip_list_markers(in, [&](size_t i) {
        size_t j = i;
        while (j < in.size() && base::text::is_decimal(in[j])) ++j;
        return j > i && j < in.size() && in[j] == U'.' ? j + 1 : Text::npos;
    });
}

}  // namespace

QString markdown_to_plain_text(const QString &markdown_text) {
    QString crlf_free = markdown_text;
    crlf_free.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text text = base::text::to_u32(crlf_free);
    text = strip_headings(text);
    text = strip_code_spans(text);
    text = strip_asterisks(text, U"**");
    text = strip_underscores(text, U"__");
    text = strip_asterisks(text, U"*");
    text = strip_underscores(text, U"_");
    text = strip_links(text);
    text = strip_bullets(text);
    text = strip_numbers(text);
    return base::text::strip(base::text::from_u32(text));
}

}  // namespace core::documents::readers
