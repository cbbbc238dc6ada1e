#pragma once

// The optional transformer runtime (a token-classification pipeline library with its tensor
// library) that the transformer recognizer runs on. It is not part of Velmora: the process
// starts with a runtime that reports itself as not installed, and a runtime that is present
// is installed with set_transformer_runtime.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace core::detection {

struct CudaDeviceProperties {
    QString name;
    qint64 total_memory = 0;  // bytes
};

// One record of a pipeline run; offsets are code points of the text, end exclusive.
struct TransformerEntity {
    std::optional<QString> entity_group;
    std::optional<double> score;
    qsizetype start = 0;
    qsizetype end = 0;
};

class TokenClassificationPipeline {
public:
    virtual ~TokenClassificationPipeline() = default;
    virtual std::vector<TransformerEntity> run(const QString &text) const = 0;
};

class TransformerRuntime {
public:
    virtual ~TransformerRuntime() = default;
    // Loads the pipeline and tensor libraries on first need; throws base::ImportError when
    // either is missing.
    virtual void load_libraries() = 0;
    virtual bool cuda_is_available() const = 0;
    virtual int cuda_device_count() const = 0;
    virtual CudaDeviceProperties cuda_device_properties(int device) const = 0;
    // device -1 is the CPU, otherwise a CUDA device index.
    virtual std::shared_ptr<const TokenClassificationPipeline> create_pipeline(
        const QString &task, const QString &model, const QString &aggregation_strategy,
        int device) = 0;
};

// The process's runtime.
TransformerRuntime &transformer_runtime();
// Whether a runtime was installed with set_transformer_runtime; nothing is loaded.
bool transformer_runtime_present();
// Replaces the process's runtime (null: none installed); pipelines made by the previous one
// are no longer shared.
void set_transformer_runtime(std::shared_ptr<TransformerRuntime> runtime);

// The pipeline every transformer recognizer of the process shares, made by the current runtime.
std::shared_ptr<const TokenClassificationPipeline> &shared_transformer_pipeline();

}  // namespace core::detection
