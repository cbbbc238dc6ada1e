/*
 * Stands in for a real detector, so that tests decide what is found without any language model.
 * The language methods give fixed answers and ignore overrides.
 */
#pragma once

// A detector that returns the findings a test chose, and records how it was called.

#include "core/detection/entity_detector.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace core::testing {

class FakeEntityDetector : public detection::EntityDetector {
public:
    explicit FakeEntityDetector(std::vector<detection::DetectedEntity> findings = {})
        : findings(std::move(findings)) {}

    // The text is not looked at: the same findings come back on every call, so their offsets must
    // suit whatever text the test passes in.
    std::vector<detection::DetectedEntity> detect(const QString &text, const QString &language,
                                                  const detection::DetectOptions &) override {
        calls.append(language + QLatin1Char(':') + text);
        return findings;
    }
    QStringList supported_languages() const override { return {QStringLiteral("it")}; }
    QString detect_language(const QString &, const QString &fallback) override { return fallback; }
    QString get_detected_language() const override { return QStringLiteral("it"); }
    void set_override_language(const std::optional<QString> &) override {}
    std::optional<QString> get_override_language() const override { return std::nullopt; }
    void clear_override_language() override {}

    // Public and read on each call, so a test can change it between calls.
    std::vector<detection::DetectedEntity> findings;
    QStringList calls;  // "language:text" of each detect call
};

}  // namespace core::testing
