/*
 * Finds originals among the words of a page by comparing normalized tokens, and prepares the
 * triples for that search. Page words and originals both pass through _normalize_token, so case
 * and outer punctuation do not matter on either side. _find_phrase_matches indexes the phrases by
 * first token and scans the words once from left to right. _build_scrambler_mappings reduces the
 * triples with _prepare_effective_mappings, then swaps each alias for a random one.
 */
#include "core/documents/writers/pdf_mappings.h"
#include "core/documents/writers/pdf_mappings_internal.h"

#include "base/python_regex.h"
#include "base/text.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace core::documents::writers {

namespace {

const QRegularExpression &trim_punct_re() {
    // Each alternative is tied to one end, so "(Rossi)," loses its brackets and comma while
    // "O'Brien" keeps its apostrophe. A token without word characters is matched whole and becomes
    // empty.
    static const QRegularExpression re =
        base::python_regex(QStringLiteral("^[^\\w]+|[^\\w]+$"));
    return re;
}

}  // namespace

QString _normalize_token(const QString &token) {
    QString subject = base::regex_subject(token);
    // Removing the matches from the original keeps any lone surrogate as it was.
    QString trimmed = token;
    // Offsets found in the subject are used on the token itself, which relies on both having the
    // same length.
    auto matches = trim_punct_re().globalMatch(subject);
    QList<std::pair<qsizetype, qsizetype>> spans;
    while (matches.hasNext()) {
        const auto match = matches.next();
        spans.append({match.capturedStart(), match.capturedLength()});
    }
    // Removal runs from the back so that earlier offsets stay valid: in "(ab)" the span at 3 goes
    // first, then the one at 0.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) trimmed.remove(it->first, it->second);
    return base::text::lower(trimmed);
}

QStringList _tokens_of(const QString &text) {
    QStringList tokens;
    for (const QString &piece : base::text::split(text)) {
        const QString token = _normalize_token(piece);
        if (!token.isEmpty()) tokens.append(token);
    }
    return tokens;
}

QHash<QString, QList<PhraseCandidate>> _build_phrase_candidates(const MappingTriples &mappings) {
    QHash<QString, QList<PhraseCandidate>> by_first;
    QSet<std::pair<QString, QString>> seen;
    for (const MappingTriple &triple : mappings) {
        // Only an exact repeat of original and alias is dropped here. The same original with
        // another alias stays, but ranks behind the earlier triple.
        const std::pair<QString, QString> pair{triple.original, triple.alias};
        if (seen.contains(pair)) continue;
        seen.insert(pair);
        const QStringList tokens = _tokens_of(triple.original);
        if (tokens.isEmpty()) continue;
        by_first[tokens.first()].append(PhraseCandidate{triple.alias, tokens});
    }
    for (auto &candidates : by_first) {
        // The search takes the first candidate that fits, so longer phrases must come first:
        // "Mario Rossi Srl" has to be tried before "Mario Rossi". Stability lets the earlier
        // triple win among equal lengths.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const PhraseCandidate &a, const PhraseCandidate &b) {
                             return a.tokens.size() > b.tokens.size();
                         });
    }
    return by_first;
}

MappingTriples _prepare_effective_mappings(const MappingTriples &mappings,
                                           const documents::readers::AnonymizedDocument &anonymized,
                                           bool prefer_aliases_in_output) {
    if (mappings.empty()) return {};
    MappingTriples selected;
    if (prefer_aliases_in_output) {
        // The line break keeps an alias from being found across the seam of the two texts.
        const QString output = anonymized.plain_text + u'\n' + anonymized.markdown_text;
        for (const MappingTriple &triple : mappings) {
            if (!triple.alias.isEmpty() && output.contains(triple.alias)) selected.push_back(triple);
        }
    } else {
        selected = mappings;
    }
    if (selected.empty()) selected = mappings;
    MappingTriples effective;
    QSet<QString> seen_keys;
    for (const MappingTriple &triple : selected) {
        // The key is the normalized form, so "Mario Rossi" and "mario rossi," count as one
        // original. An original made only of punctuation has an empty key and is left out.
        const QString key = _tokens_of(triple.original).join(u' ');
        if (key.isEmpty() || seen_keys.contains(key)) continue;
        seen_keys.insert(key);
        effective.push_back(triple);
    }
    return effective;
}

QString _scramble_preserving_shape(const QString &text) {
    QRandomGenerator *random = QRandomGenerator::system();
    std::u32string scrambled = base::text::to_u32(text);
    for (char32_t &c : scrambled) {
        if (base::text::is_digit(c)) {
            // The upper bound of bounded() is excluded, giving 0 to 9 here and 26 letters below.
            // Accented letters also turn into plain ASCII ones, and the number of code points is
            // unchanged.
            c = U'0' + random->bounded(10);
        } else if (base::text::is_letter(c)) {
            c = (base::text::is_upper(c) ? U'A' : U'a') + random->bounded(26);
        }
    }
    return base::text::from_u32(scrambled);
}

MappingTriples _build_scrambler_mappings(const MappingTriples &mappings,
                                         const documents::readers::AnonymizedDocument &anonymized) {
    MappingTriples scrambled;
    // With false the aliases play no part in the selection, so the anonymized text has no
    // influence on the result.
    for (const MappingTriple &triple : _prepare_effective_mappings(mappings, anonymized, false))
        scrambled.push_back({triple.entity_type, triple.original, _scramble_preserving_shape(triple.original)});
    return scrambled;
}

QList<PhraseMatch> _find_phrase_matches(const QList<PdfWord> &words, const MappingTriples &mappings) {
    const auto by_first = _build_phrase_candidates(mappings);
    if (by_first.isEmpty()) return {};
    QStringList normalized;
    normalized.reserve(words.size());
    // Empty tokens are kept, unlike in _tokens_of, so that normalized[i] always belongs to
    // words[i].
    for (const PdfWord &word : words) normalized.append(_normalize_token(word.text));
    QList<PhraseMatch> matches;
    qsizetype index = 0;
    while (index < words.size()) {
        const auto found = normalized[index].isEmpty() ? by_first.cend() : by_first.constFind(normalized[index]);
        bool matched = false;
        if (found != by_first.cend()) {
            for (const PhraseCandidate &candidate : found.value()) {
                const qsizetype end = index + candidate.tokens.size();
                // A phrase of 3 tokens at word 5 ends at 8 and does not fit a page of 7 words. A
                // shorter candidate further on still may, so the loop goes on.
                if (end > words.size()) continue;
                if (!std::equal(candidate.tokens.cbegin(), candidate.tokens.cend(), normalized.cbegin() + index))
                    continue;
                PhraseMatch match{candidate.alias, index, end, words[index].x0, words[index].top,
                                  words[index].x1, words[index].bottom};
                // The box grows to hold every word, so a phrase that wraps onto the next line gets
                // one box spanning both lines.
                for (qsizetype i = index + 1; i < end; ++i) {
                    match.x0 = std::min(match.x0, words[i].x0);
                    match.y0 = std::min(match.y0, words[i].top);
                    match.x1 = std::max(match.x1, words[i].x1);
                    match.y1 = std::max(match.y1, words[i].bottom);
                }
                matches.append(match);
                // Resuming after the matched words is what keeps matches from overlapping.
                index = end;
                matched = true;
                break;
            }
        }
        if (!matched) ++index;
    }
    return matches;
}

QString _truncate_alias_to_width(const QString &alias, double max_width) {
    if (alias.isEmpty() || max_width <= 0) return QString();
    return alias;
}

}  // namespace core::documents::writers
