#pragma once

// Finds persons, places and organisations with a multilingual transformer token-classification
// model, when the transformer runtime is present.

#include "analyzer/entity_recognizer.h"
#include "core/detection/transformer_runtime.h"

#include <QHash>

#include <optional>

namespace core::detection {

inline constexpr char DEFAULT_HF_MODEL[] = "Babelscape/wikineural-multilingual-ner";

struct HuggingFaceRecognizerOptions {
    QString model_name = DEFAULT_HF_MODEL;
    QString supported_language = QStringLiteral("it");
    std::optional<QStringList> supported_entities;  // none: PERSON, LOCATION, ORGANIZATION
    QHash<QString, QString> label_mapping;          // empty: DEFAULT_LABEL_MAPPING()
};

class HuggingFaceRecognizer : public analyzer::EntityRecognizer {
public:
    static const QHash<QString, QString> &DEFAULT_LABEL_MAPPING();

    // Loads the pipeline, or reuses the process's shared one. Throws base::ImportError when the
    // runtime is missing, and whatever the runtime throws when the model cannot be loaded.
    explicit HuggingFaceRecognizer(HuggingFaceRecognizerOptions options = {});

    std::vector<analyzer::RecognizerResult> analyze(
        const QString &text, const QStringList &entities,
        const analyzer::NlpArtifacts &nlp_artifacts) const override;

    const QString &model_name() const { return model_name_; }
    const QHash<QString, QString> &label_mapping() const { return label_mapping_; }

private:
    void load();
    static int choose_device(const TransformerRuntime &runtime);

    QString model_name_;
    QHash<QString, QString> label_mapping_;
    std::shared_ptr<const TokenClassificationPipeline> pipeline_;
};

}  // namespace core::detection
