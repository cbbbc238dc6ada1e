#include "nlp/start_matcher.h"

#include "base/errors.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nlp {

namespace {

using Atoms = std::vector<std::u32string_view>;
constexpr std::size_t kNone = std::u32string_view::npos;

// An atom this long (code points) holds a large character class: the copies worth sharing.
constexpr std::size_t kCostlyAtom = 64;

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The end of the escape at p[i] == '\\'; kNone for a back-reference (or an octal escape, which
// looks alike) and for an escape cut short.
std::size_t escape_end(std::u32string_view p, std::size_t i) {
    if (i + 1 >= p.size() || is_digit(p[i + 1])) return kNone;
    std::size_t end = i + 2;
    switch (p[i + 1]) {
        case 'u':
            end = i + 6;
            break;
        case 'U':
            end = i + 10;
            break;
        case 'x':
            end = i + 4;
            break;
        case 'N':
            end = p.find(U'}', i);
            return end == kNone ? kNone : end + 1;
        default:
            break;
    }
    return end <= p.size() ? end : kNone;
}

// The end of the class at p[i] == '[' (a ']' first in it is literal, as Python reads it).
std::size_t class_end(std::u32string_view p, std::size_t i) {
    ++i;
    if (i < p.size() && p[i] == '^') ++i;
    if (i < p.size() && p[i] == ']') ++i;
    while (i < p.size() && p[i] != ']') i += p[i] == '\\' ? 2 : 1;
    return i < p.size() ? i + 1 : kNone;
}

// The end of whatever starts at p[i] and cannot be cut: an escape, a class, or a group with all
// it holds; kNone when it is malformed.
std::size_t unit_end(std::u32string_view p, std::size_t i) {
    if (p[i] == '\\') return escape_end(p, i);
    if (p[i] == '[') return class_end(p, i);
    if (p[i] != '(') return i + 1;
    for (std::size_t depth = 0; i < p.size();) {
        if (p[i] == '\\' || p[i] == '[') {
            i = unit_end(p, i);
            if (i == kNone) return kNone;
            continue;
        }
        if (p[i] == '(') ++depth;
        if (p[i] == ')' && --depth == 0) return i + 1;
        ++i;
    }
    return kNone;
}

// A quantifier at p[i] (with its lazy or possessive mark): its length, 0 if there is none. Any
// "{digits,digits}" counts, so that an atom is never cut from what PCRE2 may read as its count.
std::size_t quantifier_length(std::u32string_view p, std::size_t i) {
    std::size_t j = i;
    if (j < p.size() && (p[j] == '*' || p[j] == '+' || p[j] == '?')) {
        ++j;
    } else if (j < p.size() && p[j] == '{') {
        std::size_t k = j + 1;
        while (k < p.size() && (is_digit(p[k]) || p[k] == ',')) ++k;
        if (k >= p.size() || p[k] != '}') return 0;
        j = k + 1;
    } else {
        return 0;
    }
    if (j < p.size() && (p[j] == '?' || p[j] == '+')) ++j;
    return j - i;
}

// Whether every construct means the same wherever it stands: no group that captures or is
// named, no back-reference, conditional, comment or inline flag.
bool movable(std::u32string_view body) {
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] == '\\' || body[i] == '[') {
            i = unit_end(body, i);
            if (i == kNone) return false;
            continue;
        }
        if (body[i] == '(') {
            const std::u32string_view kind = body.substr(i + 1, 3);
            const bool plain = kind.starts_with(U"?:") || kind.starts_with(U"?=") ||
                               kind.starts_with(U"?!") || kind.starts_with(U"?>") ||
                               kind.starts_with(U"?<=") || kind.starts_with(U"?<!");
            if (!plain) return false;
        }
        ++i;
    }
    return true;
}

// The top-level alternatives of a pattern body; nullopt when it is malformed.
std::optional<std::vector<std::u32string_view>> alternatives_of(std::u32string_view body) {
    std::vector<std::u32string_view> out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] == '|') {
            out.push_back(body.substr(begin, i - begin));
            begin = ++i;
            continue;
        }
        i = unit_end(body, i);
        if (i == kNone) return std::nullopt;
    }
    out.push_back(body.substr(begin));
    return out;
}

// The atoms of one alternative, each with its quantifier. An alternative that is one
// non-capturing group without a quantifier or an inner "|" is unwrapped first.
std::optional<Atoms> atoms_of(std::u32string_view alternative) {
    Atoms atoms;
    for (std::size_t i = 0; i < alternative.size();) {
        std::size_t end = unit_end(alternative, i);
        if (end == kNone) return std::nullopt;
        end += quantifier_length(alternative, end);
        atoms.push_back(alternative.substr(i, end - i));
        i = end;
    }
    if (atoms.size() == 1 && atoms[0].starts_with(U"(?:") && atoms[0].ends_with(U")")) {
        const std::u32string_view inner = atoms[0].substr(3, atoms[0].size() - 4);
        const auto inner_alternatives = alternatives_of(inner);
        if (inner_alternatives && inner_alternatives->size() == 1) return atoms_of(inner);
    }
    return atoms;
}

std::u32string joined(Atoms::const_iterator begin, Atoms::const_iterator end) {
    std::u32string out;
    for (auto it = begin; it != end; ++it) out += *it;
    return out;
}

// One alternative for heads that share an ending: the heads' common first and last atoms once,
// and what differs between them as one alternation.
std::u32string merged(const std::vector<Atoms> &heads, const std::u32string &ending) {
    std::size_t shortest = heads.front().size();
    for (const Atoms &head : heads) shortest = std::min(shortest, head.size());
    std::size_t prefix = 0;
    while (prefix < shortest && std::all_of(heads.begin(), heads.end(), [&](const Atoms &h) {
               return h[prefix] == heads.front()[prefix];
           }))
        ++prefix;
    std::size_t suffix = 0;
    while (prefix + suffix < shortest &&
           std::all_of(heads.begin(), heads.end(), [&](const Atoms &h) {
               return h[h.size() - 1 - suffix] == heads.front()[heads.front().size() - 1 - suffix];
           }))
        ++suffix;
    std::vector<std::u32string> middles;
    for (const Atoms &head : heads) {
        std::u32string middle =
            joined(head.begin() + std::ptrdiff_t(prefix), head.end() - std::ptrdiff_t(suffix));
        if (std::find(middles.begin(), middles.end(), middle) == middles.end())
            middles.push_back(std::move(middle));
    }
    const Atoms &first = heads.front();
    std::u32string out = U"(?:" + joined(first.begin(), first.begin() + std::ptrdiff_t(prefix));
    out += U"(?:";
    for (std::size_t i = 0; i < middles.size(); ++i) out += (i ? U"|" : U"") + middles[i];
    out += U")";
    out += joined(first.end() - std::ptrdiff_t(suffix), first.end());
    return out + ending + U")";
}

// Length of a leading inline flag group such as "(?iu)", 0 if there is none.
std::size_t leading_flags_length(std::u32string_view p) {
    if (!p.starts_with(U"(?")) return 0;
    std::size_t i = 2;
    while (i < p.size() && std::u32string_view(U"aiLmsux").find(p[i]) != kNone) ++i;
    return i > 2 && i < p.size() && p[i] == ')' ? i + 1 : 0;
}

PythonRegex compile(const QString &regrouped, const QString &original) {
    try {
        return PythonRegex(regrouped);
    } catch (const base::ValueError &) {
        return PythonRegex(original);  // reports the pattern's own error
    }
}

}  // namespace

QString regroup_alternatives(const QString &python_pattern) {
    const std::u32string pattern = python_pattern.toStdU32String();
    const std::size_t head = leading_flags_length(pattern);
    const std::u32string_view flags = std::u32string_view(pattern).substr(0, head);
    const std::u32string_view body = std::u32string_view(pattern).substr(head);
    if (flags.find(U'x') != kNone || !movable(body)) return python_pattern;
    const auto alternatives = alternatives_of(body);
    if (!alternatives) return python_pattern;

    // Alternatives that end with the same costly atom and what follows it form one group.
    struct Group {
        std::u32string ending;
        std::vector<Atoms> heads;
        std::u32string_view first;  // the group's first alternative as written
    };
    std::vector<Group> groups;
    std::map<std::u32string, std::size_t> group_of_ending;
    std::vector<std::optional<std::size_t>> group_of(alternatives->size());
    for (std::size_t i = 0; i < alternatives->size(); ++i) {
        const auto atoms = atoms_of((*alternatives)[i]);
        if (!atoms) return python_pattern;
        std::size_t last = atoms->size();
        for (std::size_t k = 0; k < atoms->size(); ++k)
            if ((*atoms)[k].size() >= kCostlyAtom) last = k;
        if (last == atoms->size()) continue;
        std::u32string ending = joined(atoms->begin() + std::ptrdiff_t(last), atoms->end());
        const auto [it, fresh] = group_of_ending.emplace(ending, groups.size());
        if (fresh) groups.push_back({std::move(ending), {}, (*alternatives)[i]});
        groups[it->second].heads.emplace_back(atoms->begin(),
                                              atoms->begin() + std::ptrdiff_t(last));
        group_of[i] = it->second;
    }
    if (std::all_of(groups.begin(), groups.end(),
                    [](const Group &group) { return group.heads.size() == 1; }))
        return python_pattern;

    // Each group takes the place of its first alternative.
    std::u32string out(flags);
    std::vector<bool> written(groups.size(), false);
    for (std::size_t i = 0; i < alternatives->size(); ++i) {
        if (group_of[i] && written[*group_of[i]]) continue;
        if (i > 0) out += U'|';
        if (!group_of[i]) {
            out.append((*alternatives)[i]);
            continue;
        }
        const Group &group = groups[*group_of[i]];
        written[*group_of[i]] = true;
        if (group.heads.size() == 1)
            out.append(group.first);
        else
            out += merged(group.heads, group.ending);
    }
    return QString::fromStdU32String(out);
}

StartMatcher::StartMatcher(const QString &python_pattern)
    : regex_(compile(regroup_alternatives(python_pattern), python_pattern)) {}

}  // namespace nlp
