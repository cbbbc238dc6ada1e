/*
 * Gives each recognizer a process-wide id and prunes the results it found. Pruning marks exact
 * duplicates through a sorted list of indices, then sorts the survivors so that a stronger or
 * wider result comes before those it may cover. One pass then asks the nesting index whether a
 * result lies inside one already kept, and adds it if not. The index must be built from the whole
 * list first, because its slots are fixed at construction.
 */
#include "analyzer/entity_recognizer.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <numeric>
#include <tuple>

namespace analyzer {

namespace {

// The atomic increment gives each caller its own number, starting at 1, even when recognizers are
// built on several threads.
QString next_identity() {
    static std::atomic<qulonglong> counter{0};
    return QString::number(++counter);
}

// Per entity type, the kept results by start, answering in logarithmic time whether one of them
// holds a given span: the largest end among those that start at or before its start.
class NestingIndex {
public:
    explicit NestingIndex(const std::vector<RecognizerResult> &results) {
        for (const RecognizerResult &r : results) starts_[r.entity_type].push_back(r.start);
        for (auto &[type, starts] : starts_) {
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            // One cell per distinct start, so starts 5, 0, 5 give slots {0, 5}. The -1 means
            // nothing kept yet and is below every real end.
            ends_[type].assign(starts.size(), -1);
        }
    }

    bool contains(const RecognizerResult &r) const {
        const std::vector<qsizetype> &ends = ends_.at(r.entity_type);
        qsizetype largest = -1;
        // Each cell holds the maximum of a block of slots ending at it, and the step jumps to the
        // slot before that block. From slot 4 it reads cells 4 and 3, which together cover slots 0
        // to 4.
        for (auto i = static_cast<std::ptrdiff_t>(slot(r)); i >= 0; i = (i & (i + 1)) - 1) {
            largest = std::max(largest, ends[static_cast<std::size_t>(i)]);
        }
        // Every span counted here starts at or before r, so the largest end alone decides: if it
        // reaches r.end, that span holds r.
        return largest >= r.end;
    }

    void add(const RecognizerResult &r) {
        std::vector<qsizetype> &ends = ends_.at(r.entity_type);
        // Visits just the cells whose block includes this slot: with eight slots, slot 2 updates
        // cells 2, 3 and 7.
        for (std::size_t i = slot(r); i < ends.size(); i |= i + 1) {
            ends[i] = std::max(ends[i], r.end);
        }
    }

private:
    // The search finds an exact start only for results the index was built from; for an unknown
    // entity type, at() throws.
    std::size_t slot(const RecognizerResult &r) const {
        const std::vector<qsizetype> &starts = starts_.at(r.entity_type);
        return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), r.start) -
                                        starts.begin());
    }

    std::map<QString, std::vector<qsizetype>> starts_;
    std::map<QString, std::vector<qsizetype>> ends_;  // a Fenwick tree of maxima over starts_
};

}  // namespace

// The id is built from the member name_, since the parameter has been moved from by then; name_
// must therefore stay declared before id_.
EntityRecognizer::EntityRecognizer(QStringList supported_entities, QString name,
                                   QString supported_language, QStringList context, QString version)
    : supported_entities_(std::move(supported_entities)),
      name_(std::move(name)),
      supported_language_(std::move(supported_language)),
      context_(std::move(context)),
      version_(std::move(version)),
      id_(name_ + QLatin1Char('_') + next_identity()) {}

std::vector<RecognizerResult> EntityRecognizer::remove_duplicates(
    std::vector<RecognizerResult> results) {
    // Exact duplicates: the first of each is kept.
    std::vector<std::size_t> order(results.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto key = [&](std::size_t i) {
        const RecognizerResult &r = results[i];
        return std::tie(r.entity_type, r.start, r.end, r.score);
    };
    // Sorting indices leaves the results in place, and stability puts the earliest of equal
    // entries first, so the loop below marks only the later ones.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    std::vector<bool> duplicate(results.size(), false);
    for (std::size_t i = 1; i < order.size(); ++i) {
        if (key(order[i]) == key(order[i - 1])) duplicate[order[i]] = true;
    }
    std::vector<RecognizerResult> unique;
    unique.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Moving empties the entries of results, so key must not be used after this loop.
        if (!duplicate[i]) unique.push_back(std::move(results[i]));
    }
    // Ties on all three keys keep their incoming order, which makes the output deterministic.
    std::stable_sort(unique.begin(), unique.end(),
                     [](const RecognizerResult &a, const RecognizerResult &b) {
                         if (a.score != b.score) return a.score > b.score;
                         if (a.start != b.start) return a.start < b.start;
                         // At equal score and start the longer span goes first; otherwise 0-5
                         // would be kept before 0-10 could cover it.
                         return a.length() > b.length();
                     });
    NestingIndex kept_spans(unique);
    std::vector<RecognizerResult> kept;
    for (auto &result : unique) {
        if (result.score == 0.0 || kept_spans.contains(result)) continue;
        kept_spans.add(result);
        kept.push_back(std::move(result));
    }
    return kept;
}

}  // namespace analyzer
