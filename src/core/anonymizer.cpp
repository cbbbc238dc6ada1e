/*
 * Finds the sensitive parts of a text and puts aliases in their place. Findings of the detector
 * and matches of the forced words go into one list, which is filtered, freed of overlaps and then
 * replaced. Findings count offsets in code points while QString counts UTF-16 units, so an
 * OffsetMap of the same text translates both ways. The session holds the pairs of original and
 * alias and is asked before a new alias is generated, so its state outlives a single call.
 */
#include "core/anonymizer.h"
#include "core/anonymizer_internal.h"

#include "base/python_regex.h"
#include "base/text.h"
#include "core/detectors/presidio_detector.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

namespace core {

namespace {

using detectors::DetectedEntity;

// Marks findings that come from forced words. The list of enabled types never drops this type, but
// an excluded category of the same name does.
constexpr char kForcedType[] = "FORCED";

// Forced words in a fixed order: longer words first, so of two words found at the same offset
// ("Mario", "Mario Rossi") the longer one wins the tie of the overlap rule.
QStringList forced_word_order(const AnonymizeOptions &options) {
    // The union holds a word once even when it is in both sets. A hash set has no dependable
    // order, hence the sort.
    QStringList words = (options.forced_words | options.permanent_forced_words).values();
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) {
        const qsizetype la = base::text::cp_length(a);
        const qsizetype lb = base::text::cp_length(b);
        // Equal lengths fall back to comparing the words themselves, so the order is the same on
        // every run.
        return la != lb ? la > lb : a < b;
    });
    return words;
}

// Adds one finding for each place where a forced word occurs, ignoring case. The finding carries
// the spelling of the text, not that of the word: for the word "Mario" and the text "MARIO", the
// later filters and the alias lookup see "MARIO".
void append_forced_findings(const QString &text, const AnonymizeOptions &options,
                            std::vector<DetectedEntity> &findings) {
    const base::text::OffsetMap offsets(text);
    // The match offsets are applied to `text` below, so the subject must keep the same UTF-16
    // positions as `text`.
    const QString subject = base::regex_subject(text);
    for (const QString &word : forced_word_order(options)) {
        // An empty pattern would match at every position. An excluded word is not searched at all,
        // so its other spellings are not forced either.
        if (word.isEmpty() || options.excluded_mappings.contains(word) ||
            options.permanent_exclusions.contains(word))
            continue;
        const QRegularExpression pattern(QRegularExpression::escape(word),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
        auto matches = pattern.globalMatch(subject);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // With a score of 1.0 a forced word wins over any overlapping finding that scores
            // less. At an equal score the earlier start wins, then the place in the list, where
            // the detector's findings come first.
            findings.emplace_back(kForcedType, offsets.to_cp(match.capturedStart()),
                                  offsets.to_cp(match.capturedEnd()),
                                  text.mid(match.capturedStart(), match.capturedLength()), 1.0);
        }
    }
}

// The predicate names what stays. The order of the rest is kept, which the tie rule of
// _resolve_overlaps depends on.
template <typename Keep>
void keep_only(std::vector<DetectedEntity> &findings, Keep keep) {
    std::erase_if(findings, [&](const DetectedEntity &finding) { return !keep(finding); });
}

// Must run before the overlaps are resolved: an excluded "Mario Rossi" would otherwise push out a
// "Mario" that is to be replaced, and then vanish itself.
void apply_filters(const AnonymizeOptions &options, std::vector<DetectedEntity> &findings) {
    // Unset means no limit; set but empty leaves only the forced words.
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
                       std::shared_ptr<detectors::AliasProvider> alias_provider,
                       std::shared_ptr<detectors::EntityDetector> detector)
    : session_(std::move(session)),
      alias_provider_(std::move(alias_provider)),
      detector_(std::move(detector)) {
    Q_ASSERT(session_ && alias_provider_ && detector_);
}

Anonymizer::Anonymizer(std::shared_ptr<Session> session,
                       std::shared_ptr<detectors::AliasProvider> alias_provider)
    : Anonymizer(std::move(session), std::move(alias_provider),
                 detectors::PresidioDetector::instance()) {}

void Anonymizer::set_detector(std::shared_ptr<detectors::EntityDetector> detector) {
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
        // The smallest second value puts the bound before any range that starts exactly at this
        // finding's end, as such a range only touches it.
        auto after = taken.lower_bound({finding.end(), std::numeric_limits<qsizetype>::min()});
        // With 0..5 accepted, a finding 3..8 is dropped because 5 > 3, while 5..9 stays because
        // its start is the accepted end.
        if (after != taken.begin() && std::prev(after)->second > finding.start()) continue;
        taken.emplace(finding.start(), finding.end());
        accepted.push_back(finding);
    }
    return accepted;
}

QString Anonymizer::alias_for(const DetectedEntity &finding, const QString &language) {
    if (std::optional<QString> alias = session_->get_alias(finding.entity_type(), finding.text()))
        return *alias;
    const QString generated =
        alias_provider_->generate(finding.entity_type(), finding.text(), language);
    // The alias is read back after registering, so what the session holds decides; the generated
    // one serves only if the session has none.
    session_->register_(finding.entity_type(), finding.text(), generated);
    return session_->get_alias(finding.entity_type(), finding.text()).value_or(generated);
}

QString Anonymizer::anonymize(const QString &text, const AnonymizeOptions &options) {
    if (text.isEmpty()) return text;

    std::vector<DetectedEntity> findings = detector_->detect(text, options.language);
    if (!options.forced_words.isEmpty() || !options.permanent_forced_words.isEmpty())
        append_forced_findings(text, options, findings);
    apply_filters(options, findings);

    std::vector<DetectedEntity> accepted = _resolve_overlaps(findings);
    std::stable_sort(
        accepted.begin(), accepted.end(),
        [](const DetectedEntity &a, const DetectedEntity &b) { return a.start() > b.start(); });

    // Aliases are taken from the end of the text backwards, as new pairs are registered in
    // that order; the text is then written in one pass.
    std::vector<QString> aliases;
    aliases.reserve(accepted.size());
    for (const DetectedEntity &finding : accepted)
        aliases.push_back(alias_for(finding, options.language));

    const base::text::OffsetMap offsets(text);
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    // The list runs from the last finding to the first, so counting the index down writes the text
    // from left to right. In "Hi Mario!" with the finding 3..8, "Hi " and the alias are written,
    // `copied` becomes 8, and the "!" follows after the loop.
    for (size_t i = accepted.size(); i-- > 0;) {
        const qsizetype from = offsets.to_utf16(accepted[i].start());
        result += QStringView(text).mid(copied, from - copied);
        result += aliases[i];
        copied = offsets.to_utf16(accepted[i].end());
    }
    result += QStringView(text).mid(copied);
    return result;
}

}  // namespace core
