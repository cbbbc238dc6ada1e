#include "core/anonymization/anonymizer.h"
#include "core/anonymization/anonymizer_internal.h"

#include "base/python_regex.h"
#include "base/text.h"
#include "core/anonymization/anonymizer_taken_aliases.h"
#include "core/anonymization/text_replacement.h"
#include "core/detection/presidio_detector.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace core::anonymization {

namespace {

using detection::DetectedEntity;

constexpr char kForcedType[] = "FORCED";

// Forced words in a fixed order: longer words first, so of two words found at the same offset
// ("Mario", "Mario Rossi") the longer one wins the tie of the overlap rule.
QStringList forced_word_order(const AnonymizeOptions &options) {
    QStringList words = (options.forced_words | options.permanent_forced_words).values();
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) {
        const qsizetype la = base::text::cp_length(a);
        const qsizetype lb = base::text::cp_length(b);
        return la != lb ? la > lb : a < b;
    });
    return words;
}

void append_forced_findings(const QString &text, const AnonymizeOptions &options,
                            std::vector<DetectedEntity> &findings) {
    const base::text::OffsetMap offsets(text);
    const QString subject = base::regex_subject(text);
    for (const QString &word : forced_word_order(options)) {
        if (word.isEmpty() || options.excluded_mappings.contains(word) ||
            options.permanent_exclusions.contains(word))
            continue;
        const QRegularExpression pattern(QRegularExpression::escape(word),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
        auto matches = pattern.globalMatch(subject);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            findings.emplace_back(kForcedType, offsets.to_cp(match.capturedStart()),
                                  offsets.to_cp(match.capturedEnd()),
                                  text.mid(match.capturedStart(), match.capturedLength()), 1.0);
        }
    }
}

template <typename Keep>
void keep_only(std::vector<DetectedEntity> &findings, Keep keep) {
    std::erase_if(findings, [&](const DetectedEntity &finding) { return !keep(finding); });
}

void apply_filters(const AnonymizeOptions &options, std::vector<DetectedEntity> &findings) {
    if (options.enabled_entity_types) {
        const QStringList &enabled = *options.enabled_entity_types;
        keep_only(findings, [&](const DetectedEntity &f) {
            return enabled.contains(f.entity_type()) || f.entity_type() == kForcedType;
        });
    }
    if (!options.excluded_categories.isEmpty()) {
        keep_only(findings, [&](const DetectedEntity &f) {
            return !options.excluded_categories.contains(f.entity_type());
        });
    }
    if (!options.excluded_mappings.isEmpty()) {
        keep_only(findings, [&](const DetectedEntity &f) {
            return !options.excluded_mappings.contains(f.text());
        });
    }
    if (!options.permanent_exclusions.isEmpty()) {
        keep_only(findings, [&](const DetectedEntity &f) {
            return !options.permanent_exclusions.contains(f.text());
        });
    }
}

}  // namespace

Anonymizer::Anonymizer(std::shared_ptr<Session> session,
                       std::shared_ptr<anonymization::AliasProvider> alias_provider,
                       std::shared_ptr<detection::EntityDetector> detector)
    : session_(std::move(session)),
      alias_provider_(std::move(alias_provider)),
      detector_(std::move(detector)) {
    Q_ASSERT(session_ && alias_provider_ && detector_);
}

Anonymizer::Anonymizer(std::shared_ptr<Session> session,
                       std::shared_ptr<anonymization::AliasProvider> alias_provider)
    : Anonymizer(std::move(session), std::move(alias_provider),
                 detection::PresidioDetector::instance()) {}

void Anonymizer::set_detector(std::shared_ptr<detection::EntityDetector> detector) {
    Q_ASSERT(detector);
    detector_ = std::move(detector);
}

std::vector<DetectedEntity> _resolve_overlaps(const std::vector<DetectedEntity> &entities) {
    std::vector<DetectedEntity> ordered = entities;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DetectedEntity &a, const DetectedEntity &b) {
                         if (a.score() != b.score()) return a.score() > b.score();
                         return a.start() < b.start();
                     });
    // Accepted ranges never overlap, so in (start, end) order their ends rise too: of those
    // starting before a finding's end, only the last can reach into it.
    std::set<std::pair<qsizetype, qsizetype>> taken;
    std::vector<DetectedEntity> accepted;
    for (const DetectedEntity &finding : ordered) {
        auto after = taken.lower_bound({finding.end(), std::numeric_limits<qsizetype>::min()});
        if (after != taken.begin() && std::prev(after)->second > finding.start()) continue;
        taken.emplace(finding.start(), finding.end());
        accepted.push_back(finding);
    }
    return accepted;
}

std::vector<DetectedEntity> _cover_overlaps(const std::vector<DetectedEntity> &entities,
                                            const QString &text) {
    // The overlap rule picks the winners, and so each stretch's type and alias; no character of
    // a finding it dropped may stay in clear, so each group of findings linked by overlaps
    // becomes one finding over all of them with the type and score of its first winner (a
    // person found over "348 765" of "+39 348 765 4321" takes the whole number).
    const std::vector<DetectedEntity> accepted = _resolve_overlaps(entities);
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    ranges.reserve(entities.size());
    for (const DetectedEntity &e : entities)
        if (e.start() < e.end()) ranges.emplace_back(e.start(), e.end());
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<qsizetype, qsizetype>> groups;  // disjoint, by start
    for (const auto &[start, end] : ranges) {
        if (!groups.empty() && start < groups.back().second) {
            groups.back().second = std::max(groups.back().second, end);
        } else {
            groups.emplace_back(start, end);
        }
    }

    std::vector<DetectedEntity> covered;
    covered.reserve(accepted.size());
    std::set<std::size_t> grown;  // groups already given to a winner
    std::optional<base::text::OffsetMap> offsets;
    for (const DetectedEntity &winner : accepted) {
        if (winner.start() == winner.end()) {
            covered.push_back(winner);
            continue;
        }
        const auto group = std::prev(std::upper_bound(
            groups.begin(), groups.end(),
            std::make_pair(winner.start(), std::numeric_limits<qsizetype>::max())));
        const auto [start, end] = *group;
        if (!grown.insert(static_cast<std::size_t>(group - groups.begin())).second) continue;
        if (start == winner.start() && end == winner.end()) {
            covered.push_back(winner);
            continue;
        }
        if (!offsets) offsets.emplace(text);
        const qsizetype from = offsets->to_utf16(start);
        covered.emplace_back(winner.entity_type(), start, end,
                             text.mid(from, offsets->to_utf16(end) - from), winner.score());
    }
    return covered;
}

QString Anonymizer::alias_for(const DetectedEntity &finding, const QString &language,
                              TakenAliases &taken) {
    if (std::optional<QString> alias = session_->get_alias(finding.entity_type(), finding.text()))
        return *alias;
    const QString generated =
        alias_provider_->generate(finding.entity_type(), finding.text(), language,
                                  [&](const QString &alias) {
                                      return taken(alias) ||
                                             taken.shares_a_name(alias, finding.text(),
                                                                 finding.entity_type());
                                  });
    session_->register_(finding.entity_type(), finding.text(), generated);
    taken.add_original(finding.text(), finding.entity_type());
    return session_->get_alias(finding.entity_type(), finding.text()).value_or(generated);
}

QString Anonymizer::anonymize(const QString &text, const AnonymizeOptions &options) {
    if (text.isEmpty()) return text;

    std::vector<DetectedEntity> findings = detector_->detect(text, options.language);
    if (!options.forced_words.isEmpty() || !options.permanent_forced_words.isEmpty())
        append_forced_findings(text, options, findings);
    apply_filters(options, findings);

    std::vector<DetectedEntity> accepted = _cover_overlaps(findings, text);
    std::stable_sort(
        accepted.begin(), accepted.end(),
        [](const DetectedEntity &a, const DetectedEntity &b) { return a.start() > b.start(); });

    // Aliases are taken from the end of the text backwards, as new pairs are registered in
    // that order.
    TakenAliases taken(*session_, text);
    // The names found later in the text are someone's too, before their own alias is drawn.
    for (const DetectedEntity &finding : accepted)
        taken.add_original(finding.text(), finding.entity_type());
    std::vector<SpanReplacement> spans;
    spans.reserve(accepted.size());
    for (const DetectedEntity &finding : accepted)
        spans.push_back(
            {finding.start(), finding.end(), alias_for(finding, options.language, taken)});
    std::reverse(spans.begin(), spans.end());

    // Where the detector missed an occurrence of an original it found elsewhere (or in an
    // earlier text of the session), that occurrence gets the alias too: the same needles and
    // order as the Markdown and HTML forms, as whole words, outside the replaced findings.
    const QSet<QString> excluded = options.excluded_mappings | options.permanent_exclusions;
    return replace_in_order(text,
                            mapping_replacements(session_->iter_mappings(), excluded,
                                                 options.excluded_categories,
                                                 options.enabled_entity_types),
                            TextForm::PLAIN, {.whole_words = true, .spans = std::move(spans)});
}

}  // namespace core::anonymization
