#pragma once

#include "core/detection/detected_entity.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core::detection {

struct DetectOptions {
    // Entity types to ask for; none or an empty list: the detector's default list for the
    // language.
    std::optional<QStringList> entities;
    double score_threshold = 0.5;
};

// What the anonymizer and the main window need of a detector. The process-wide detector
// implements it; tests use fakes. Holders keep it through std::shared_ptr, so a rebuilt
// detector replaces the shared one while earlier holders keep using theirs.
//
// Thread safety: detect(), supported_languages() and the getters change nothing in the
// detector. detect_language() (it remembers the detected language) and the override setters
// change state that every holder shares: call them from one thread at a time, and not while
// another thread reads the detected or override language.
class EntityDetector {
public:
    virtual ~EntityDetector() = default;

    // Findings in reading order, with code-point offsets into `text`. Throws base::RuntimeError
    // for a language without a loaded pipeline, when memory runs out, and when a pattern cannot
    // be searched to the end of the text.
    virtual std::vector<DetectedEntity> detect(const QString &text,
                                               const QString &language = QStringLiteral("it"),
                                               const DetectOptions &options = {}) = 0;

    // Codes of the loaded languages, in loading order.
    virtual QStringList supported_languages() const = 0;

    // A loaded language, or `fallback`; remembered as the detected language (shared state).
    virtual QString detect_language(const QString &text,
                                    const QString &fallback = QStringLiteral("it")) = 0;
    virtual QString get_detected_language() const = 0;

    // none clears the override; a code that is not loaded throws base::ValueError. The override
    // is shared state, like the detected language.
    virtual void set_override_language(const std::optional<QString> &language_code) = 0;
    virtual std::optional<QString> get_override_language() const = 0;
    virtual void clear_override_language() = 0;
};

}  // namespace core::detection
