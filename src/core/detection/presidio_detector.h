#pragma once

// The process-wide detector: the NER pipelines of the working languages whose models are
// installed, an analyzer engine over them with the predefined, pattern and transformer
// recognizers, the post-filters of the findings, and language detection.

#include "analyzer/analyzer_engine.h"
#include "analyzer/ner_pipeline.h"
#include "core/detection/country_specific_recognizers.h"
#include "core/detection/entity_detector.h"

#include <functional>
#include <memory>
#include <optional>

namespace core::detection {

// The collaborators construction and detection call; defaults() binds the program's own.
struct DetectorServices {
    // Loads a pipeline from the text of a model path (a folder, or an installed package name).
    std::function<std::shared_ptr<const analyzer::NerPipeline>(const QString &path)> load_pipeline;
    std::function<PatternRecognizers(const QStringList &language_codes)> recognizers_for_languages;
    std::function<std::shared_ptr<analyzer::EntityRecognizer>(const QString &language_code)>
        make_transformer_recognizer;
    std::function<void(const QString &text, const QString &type, const QString &reason)>
        log_exclusion;

    static DetectorServices defaults();
};

class PresidioDetector : public EntityDetector {
public:
    // Throws base::RuntimeError when no pipeline at all can be found.
    explicit PresidioDetector(DetectorServices services);

    // The shared detector, built on the first call; a failed build leaves none, so the next
    // call tries again. instance() and reload() replace the shared pointer without a lock: call
    // them from one thread (the program's main thread).
    static std::shared_ptr<PresidioDetector> instance();
    // Builds a new shared detector; on failure the previous one stays.
    static void reload();
    // What instance() and reload() build with.
    static DetectorServices &default_services();

    std::vector<DetectedEntity> detect(const QString &text,
                                       const QString &language = QStringLiteral("it"),
                                       const DetectOptions &options = {}) override;
    QStringList supported_languages() const override { return supported_languages_; }

    QString detect_language(const QString &text,
                            const QString &fallback = QStringLiteral("it")) override;
    QString get_detected_language() const override { return detected_language_; }
    void set_override_language(const std::optional<QString> &language_code) override;
    std::optional<QString> get_override_language() const override { return override_language_; }
    void clear_override_language() override { override_language_.reset(); }

    const analyzer::AnalyzerEngine &engine() const { return *engine_; }

private:
    // detect() for a supported language.
    std::vector<DetectedEntity> find_entities(const QString &text, const QString &language,
                                              const DetectOptions &options) const;
    std::vector<DetectedEntity> _filter_multiline(
        const std::vector<DetectedEntity> &entities) const;
    std::vector<DetectedEntity> _filter_min_length(const std::vector<DetectedEntity> &entities,
                                                   int min_len = 3) const;
    std::vector<DetectedEntity> _filter_partial_words(const std::vector<DetectedEntity> &entities,
                                                      const QString &text) const;
    void load_pipelines();
    void add_recognizers();
    void log_exclusion(const DetectedEntity &entity, const QString &reason) const;

    DetectorServices services_;
    std::unique_ptr<analyzer::AnalyzerEngine> engine_;
    QStringList supported_languages_;
    std::shared_ptr<analyzer::PipelineMap> nlp_models_;
    QString detected_language_ = QStringLiteral("it");
    std::optional<QString> override_language_;
};

}  // namespace core::detection
