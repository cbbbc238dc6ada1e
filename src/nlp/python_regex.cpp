#include "nlp/python_regex.h"

#include "base/errors.h"
#include "base/text.h"

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <algorithm>
#include <future>
#include <mutex>

namespace nlp {

namespace {

bool is_hex(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_flag_letter(char32_t c) {
    return c == 'a' || c == 'i' || c == 'L' || c == 'm' || c == 's' || c == 'u' || c == 'x' ||
           c == '-';
}

QString describe(std::u32string_view s) { return base::text::from_u32(s); }

// Length of an inline flag group "(?flags)" or "(?flags:" at i, 0 if there is none there.
std::size_t flag_group_length(std::u32string_view p, std::size_t i) {
    if (p.substr(i, 2) != U"(?") return 0;
    std::size_t j = i + 2;
    while (j < p.size() && is_flag_letter(p[j])) ++j;
    if (j == i + 2 || j >= p.size() || (p[j] != ')' && p[j] != ':')) return 0;
    return j + 1 - i;
}

// Translates the escape at p[i] == '\\' and advances i past it.
void translate_escape(std::u32string_view p, std::size_t &i, std::u32string &out) {
    if (i + 1 >= p.size()) {
        throw base::ValueError(QStringLiteral("bad escape (end of pattern)"));
    }
    const char32_t kind = p[i + 1];
    if (kind == 'u' || kind == 'U') {
        const std::size_t width = kind == 'u' ? 4 : 8;
        const std::u32string_view digits = p.substr(i + 2, width);
        if (digits.size() != width || !std::all_of(digits.begin(), digits.end(), is_hex)) {
            throw base::ValueError(QStringLiteral("incomplete escape \\%1 at position %2")
                                       .arg(QChar(char16_t(kind)))
                                       .arg(i));
        }
        out += U"\\x{";
        out += digits;
        out += U"}";
        i += 2 + width;
        return;
    }
    out += U'\\';
    out += kind == 'Z' ? U'z' : kind;
    i += 2;
}

// Copies a character class starting at p[i] == '[' and returns the index after it. A '['
// inside a class is literal in Python but may open a POSIX class in PCRE2, so it is escaped.
std::size_t copy_class(std::u32string_view p, std::size_t i, std::u32string &out) {
    out += p[i++];
    if (i < p.size() && p[i] == '^') out += p[i++];
    if (i < p.size() && p[i] == ']') out += p[i++];
    while (i < p.size() && p[i] != ']') {
        if (p[i] == '\\') {
            translate_escape(p, i, out);
        } else if (p[i] == '[') {
            out += U"\\[";
            ++i;
        } else {
            out += p[i++];
        }
    }
    if (i >= p.size()) {
        throw base::ValueError(QStringLiteral("unterminated character set in pattern"));
    }
    out += p[i++];
    return i;
}

// A compiled piece with the per-thread state PCRE2 needs to run it.
struct MatchState {
    pcre2_match_data *data = pcre2_match_data_create(1, nullptr);
    pcre2_jit_stack *stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
    pcre2_match_context *context = pcre2_match_context_create(nullptr);
    MatchState() { pcre2_jit_stack_assign(context, nullptr, stack); }
    ~MatchState() {
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
        pcre2_match_data_free(data);
    }
};

MatchState &match_state() {
    thread_local MatchState state;
    return state;
}

// A pattern that backtracks once per character of a long token (a megabyte of "1.1.1...") needs
// more JIT stack than the usual 4 MiB: such a match runs again on a stack that may grow to this.
// The stack is only reserved up front; pages are taken as the match uses them.
constexpr PCRE2_SIZE kLargeJitStack = PCRE2_SIZE(1) << 30;

pcre2_match_context *large_stack_context() {
    struct LargeStack {
        pcre2_jit_stack *stack = pcre2_jit_stack_create(32 * 1024, kLargeJitStack, nullptr);
        pcre2_match_context *context = pcre2_match_context_create(nullptr);
        LargeStack() { pcre2_jit_stack_assign(context, nullptr, stack); }
        ~LargeStack() {
            pcre2_match_context_free(context);
            pcre2_jit_stack_free(stack);
        }
    };
    thread_local LargeStack state;
    return state.context;
}

int jit_match(const pcre2_code *code, PCRE2_SPTR subject, PCRE2_SIZE length, PCRE2_SIZE offset,
              unsigned options, MatchState &state) {
    const int rc = pcre2_jit_match(code, subject, length, offset, options, state.data, state.context);
    if (rc != PCRE2_ERROR_JIT_STACKLIMIT) return rc;
    return pcre2_jit_match(code, subject, length, offset, options, state.data, large_stack_context());
}

QString pcre2_message(int code) {
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, 256);
    return n < 0 ? QStringLiteral("PCRE2 error %1").arg(code)
                 : QString::fromUcs4(reinterpret_cast<const char32_t *>(buffer), n);
}

}  // namespace

std::u32string translate_python_pattern(std::u32string_view p) {
    std::u32string out;
    out.reserve(p.size() + p.size() / 4);
    std::size_t i = 0;
    while (i < p.size()) {
        if (p[i] == '\\') {
            translate_escape(p, i, out);
        } else if (p[i] == '[') {
            i = copy_class(p, i, out);
        } else if (const std::size_t n = flag_group_length(p, i); n != 0) {
            // PCRE2 has no `u` flag: Unicode semantics are compile options here.
            std::u32string flags;
            for (char32_t c : p.substr(i + 2, n - 3)) {
                if (c != 'u') flags += c;
            }
            const char32_t close = p[i + n - 1];
            if (!flags.empty() || close == ':') out += U"(?" + flags + close;
            i += n;
        } else {
            out += p[i++];
        }
    }
    return out;
}

std::vector<std::u32string> split_top_level_alternation(std::u32string_view pattern,
                                                        std::size_t max_alternatives) {
    std::size_t head = 0;
    if (const std::size_t n = flag_group_length(pattern, 0); n != 0 && pattern[n - 1] == ')') {
        head = n;
    }
    const std::u32string_view flags = pattern.substr(0, head);

    std::vector<std::u32string_view> alternatives;
    std::u32string scratch;  // copy_class output; only where it ends matters here
    std::size_t depth = 0;
    std::size_t begin = head;
    std::size_t i = head;
    while (i < pattern.size()) {
        const char32_t c = pattern[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '[') {
            scratch.clear();
            i = copy_class(pattern, i, scratch);
        } else {
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) --depth;
            if (c == '|' && depth == 0) {
                alternatives.push_back(pattern.substr(begin, i - begin));
                begin = i + 1;
            }
            ++i;
        }
    }
    alternatives.push_back(pattern.substr(begin));

    std::vector<std::u32string> pieces;
    const std::size_t per_piece = std::max<std::size_t>(1, max_alternatives);
    for (std::size_t k = 0; k < alternatives.size(); k += per_piece) {
        std::u32string piece(flags);
        const std::size_t last = std::min(alternatives.size(), k + per_piece);
        for (std::size_t j = k; j < last; ++j) {
            if (j != k) piece += U'|';
            piece += alternatives[j];
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

struct PythonRegex::Compiled {
    pcre2_code *code = nullptr;
    bool jit = false;
    bool anchored = false;  // every match starts where the search starts ("^a|^b")
    // A copy compiled for the windowed tries at the start of long texts (PCRE2_PARTIAL_HARD),
    // made when the first long text comes: most runs never need it, and compiling it with the
    // rest would slow the load. Null when JIT is not available for it.
    std::once_flag partial_made;
    pcre2_code *partial = nullptr;
    ~Compiled() {
        pcre2_code_free(partial);
        pcre2_code_free(code);
    }
    const pcre2_code *partial_program() {
        std::call_once(partial_made, [this] {
            if (!jit) return;
            pcre2_code *copy = pcre2_code_copy(code);
            if (copy && pcre2_jit_compile(copy, PCRE2_JIT_PARTIAL_HARD) == 0) partial = copy;
            else pcre2_code_free(copy);
        });
        return partial;
    }
};

namespace {

// Compiles one pattern; on failure returns null with the PCRE2 error code and offset.
std::unique_ptr<PythonRegex::Compiled> compile_piece(std::u32string_view pattern, int &error,
                                                     PCRE2_SIZE &error_offset) {
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP, &error, &error_offset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) return nullptr;
    error = 0;
    auto compiled = std::make_unique<PythonRegex::Compiled>();
    compiled->code = code;
    compiled->jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    std::uint32_t options = 0;
    pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &options);
    compiled->anchored = (options & PCRE2_ANCHORED) != 0;
    return compiled;
}

}  // namespace

namespace {

// PCRE2 compiles a pattern of this size (the French token_match, 1.45 MB) for a good part of a
// second; in pieces on several threads it takes a fraction of that.
constexpr std::size_t kParallelCompileSize = 256 * 1024;  // code points
constexpr std::size_t kParallelPieces = 4;

struct CompiledPiece {
    std::unique_ptr<PythonRegex::Compiled> program;
    int error = 0;
    PCRE2_SIZE offset = 0;
};

CompiledPiece compile_one(const std::u32string &piece) {
    CompiledPiece result;
    result.program = compile_piece(piece, result.error, result.offset);
    return result;
}

}  // namespace

PythonRegex::PythonRegex(const QString &python_pattern, std::size_t max_alternatives) {
    const std::u32string source = python_pattern.toStdU32String();
    const std::u32string pattern = translate_python_pattern(source);
    const std::size_t alternatives = split_top_level_alternation(pattern, 1).size();
    bool side_by_side =
        max_alternatives == 0 && pattern.size() >= kParallelCompileSize && alternatives > 1;
    std::size_t per_piece = max_alternatives != 0 ? max_alternatives : SIZE_MAX;
    if (side_by_side) per_piece = (alternatives + kParallelPieces - 1) / kParallelPieces;
    for (;;) {
        const std::vector<std::u32string> pieces = split_top_level_alternation(pattern, per_piece);
        std::vector<std::future<CompiledPiece>> jobs;
        for (const auto &piece : pieces) {
            jobs.push_back(
                std::async(pieces.size() > 1 ? std::launch::async : std::launch::deferred,
                           compile_one, std::cref(piece)));
        }
        CompiledPiece failed;
        pieces_.clear();
        for (auto &job : jobs) {
            CompiledPiece piece = job.get();
            if (!piece.program && failed.error == 0) failed = std::move(piece);
            if (piece.program) pieces_.push_back(std::move(piece.program));
        }
        if (failed.error == 0) return;
        if (side_by_side) {
            // Pieces are only a speed-up (a back-reference, say, may not survive the split).
            side_by_side = false;
            per_piece = SIZE_MAX;
            continue;
        }
        // Too large for one program: halve the pieces until each one compiles.
        if (failed.error != PCRE2_ERROR_PATTERN_TOO_LARGE ||
            std::min(per_piece, alternatives) <= 1) {
            throw base::ValueError(
                QStringLiteral("invalid regular expression (%1 at offset %2): %3")
                    .arg(pcre2_message(failed.error))
                    .arg(failed.offset)
                    .arg(describe(source).left(80)));
        }
        per_piece = (std::min(per_piece, alternatives) + 1) / 2;
    }
}

PythonRegex::~PythonRegex() = default;
PythonRegex::PythonRegex(PythonRegex &&) noexcept = default;
PythonRegex &PythonRegex::operator=(PythonRegex &&) noexcept = default;

std::size_t PythonRegex::piece_count() const { return pieces_.size(); }

namespace {

// PCRE2 may read a long text to its end before it tries a match at the start (it looks for a
// character every match needs), which makes each try cost the text's length. A match anchored
// at the start of a long text is therefore tried on a growing prefix of it first: the answer
// stands as soon as no path of the match reached that prefix's end.
constexpr std::size_t kWindowedFrom = 256;  // code points
constexpr std::size_t kFirstWindow = 16;

int run_piece(PythonRegex::Compiled &piece, std::u32string_view text, std::size_t offset,
              unsigned options, bool longest) {
    MatchState &state = match_state();
    thread_local std::vector<int> workspace(1000);
    const auto *subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const bool windowed = offset == 0 && text.size() > kWindowedFrom &&
                          ((options & PCRE2_ANCHORED) != 0 || piece.anchored);
    for (std::size_t window = windowed ? kFirstWindow : text.size();; window *= 4) {
        const bool whole = window >= text.size();
        const std::size_t length = whole ? text.size() : window;
        const unsigned run_options = options | (whole ? 0 : PCRE2_PARTIAL_HARD);
        int rc = 0;
        if (longest) {
            for (;;) {
                rc = pcre2_dfa_match(piece.code, subject, length, offset, run_options, state.data,
                                     nullptr, workspace.data(), workspace.size());
                if (rc != PCRE2_ERROR_DFA_WSSIZE || workspace.size() >= (std::size_t(1) << 24))
                    break;
                workspace.resize(workspace.size() * 4);
            }
        } else if (piece.jit && whole) {
            rc = jit_match(piece.code, subject, length, offset, run_options, state);
        } else if (const pcre2_code *partial = whole ? nullptr : piece.partial_program()) {
            rc = jit_match(partial, subject, length, offset, run_options, state);
        } else {
            rc = pcre2_match(piece.code, subject, length, offset, run_options, state.data, nullptr);
        }
        if (rc == PCRE2_ERROR_PARTIAL && !whole) continue;
        if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return PCRE2_ERROR_NOMATCH;
        if (rc < 0) {
            throw base::RuntimeError(
                QStringLiteral("regular expression match failed: %1").arg(pcre2_message(rc)));
        }
        return rc;
    }
}

}  // namespace

std::optional<MatchSpan> PythonRegex::find(std::u32string_view text, std::size_t offset,
                                           unsigned options) const {
    std::optional<MatchSpan> best;
    for (const auto &piece : pieces_) {
        if (run_piece(*piece, text, offset, options, false) == PCRE2_ERROR_NOMATCH) continue;
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(match_state().data);
        const MatchSpan span{qsizetype(ovector[0]), qsizetype(ovector[1])};
        // Leftmost match wins; at the same offset the earlier piece, as in one alternation.
        if (!best || span.start < best->start) best = span;
        if (best->start == qsizetype(offset)) break;
    }
    return best;
}

std::optional<qsizetype> PythonRegex::longest_match(std::u32string_view text) const {
    std::optional<qsizetype> best;
    for (const auto &piece : pieces_) {
        // 0 (more matches than the match data holds) leaves the longest first all the same.
        if (run_piece(*piece, text, 0, PCRE2_ANCHORED, true) == PCRE2_ERROR_NOMATCH) continue;
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(match_state().data);
        best = std::max(best.value_or(0), qsizetype(ovector[1] - ovector[0]));
    }
    return best;
}

std::optional<MatchSpan> PythonRegex::search(std::u32string_view text) const {
    return find(text, 0, 0);
}

std::optional<MatchSpan> PythonRegex::search_from(std::u32string_view text,
                                                  std::size_t offset) const {
    return find(text, offset, 0);
}

std::optional<MatchSpan> PythonRegex::match(std::u32string_view text) const {
    return find(text, 0, PCRE2_ANCHORED);
}

std::vector<MatchSpan> PythonRegex::finditer(std::u32string_view text) const {
    std::vector<MatchSpan> matches;
    std::size_t offset = 0;
    unsigned options = 0;
    while (offset <= text.size()) {
        const auto found = find(text, offset, options);
        if (!found) {
            if (options == 0) break;
            // No non-empty match at the offset of the last empty one: move on.
            ++offset;
            options = 0;
            continue;
        }
        matches.push_back(*found);
        offset = std::size_t(found->end);
        options = found->start == found->end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    return matches;
}

}  // namespace nlp
