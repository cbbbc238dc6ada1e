#pragma once

#include <QString>

#include <utility>

namespace core::detection {

// One finding in a text: its entity type, the half-open range [start, end) of the caller's
// text in code points, the characters of that range and the confidence. A value: it cannot be
// changed once built, and two findings are equal when all their fields are.
class DetectedEntity {
public:
    DetectedEntity(QString entity_type, qsizetype start, qsizetype end, QString text, double score)
        : entity_type_(std::move(entity_type)),
          start_(start),
          end_(end),
          text_(std::move(text)),
          score_(score) {}

    const QString &entity_type() const { return entity_type_; }
    qsizetype start() const { return start_; }
    qsizetype end() const { return end_; }
    const QString &text() const { return text_; }
    double score() const { return score_; }

    bool operator==(const DetectedEntity &other) const = default;

private:
    QString entity_type_;
    qsizetype start_;
    qsizetype end_;
    QString text_;
    double score_;
};

}  // namespace core::detection
