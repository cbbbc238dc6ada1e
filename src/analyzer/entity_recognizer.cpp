#include "analyzer/entity_recognizer.h"

#include <algorithm>
#include <atomic>

namespace analyzer {

namespace {

QString next_identity() {
    static std::atomic<qulonglong> counter{0};
    return QString::number(++counter);
}

}  // namespace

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
    std::vector<RecognizerResult> unique;
    unique.reserve(results.size());
    for (auto &result : results) {
        if (std::find(unique.begin(), unique.end(), result) == unique.end()) {
            unique.push_back(std::move(result));
        }
    }
    // Ties on all three keys keep their incoming order, which makes the output deterministic.
    std::stable_sort(unique.begin(), unique.end(),
                     [](const RecognizerResult &a, const RecognizerResult &b) {
                         if (a.score != b.score) return a.score > b.score;
                         if (a.start != b.start) return a.start < b.start;
                         return a.length() > b.length();
                     });
    std::vector<RecognizerResult> kept;
    for (auto &result : unique) {
        if (result.score == 0.0) continue;
        const bool nested = std::any_of(kept.begin(), kept.end(), [&](const RecognizerResult &k) {
            return k.entity_type == result.entity_type && result.contained_in(k);
        });
        if (!nested) kept.push_back(std::move(result));
    }
    return kept;
}

}  // namespace analyzer
