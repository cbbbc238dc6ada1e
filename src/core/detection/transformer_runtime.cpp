#include "core/detection/transformer_runtime.h"

#include "base/errors.h"

namespace core::detection {

namespace {

// No transformer runtime ships with Velmora.
class AbsentTransformerRuntime : public TransformerRuntime {
public:
    void load_libraries() override {
        throw base::ImportError(QStringLiteral("No module named 'transformers'"));
    }
    bool cuda_is_available() const override { return false; }
    int cuda_device_count() const override { return 0; }
    CudaDeviceProperties cuda_device_properties(int) const override { return {}; }
    std::shared_ptr<const TokenClassificationPipeline> create_pipeline(const QString &,
                                                                       const QString &,
                                                                       const QString &,
                                                                       int) override {
        throw base::ImportError(QStringLiteral("No module named 'transformers'"));
    }
};

struct RuntimeSlot {
    std::shared_ptr<TransformerRuntime> runtime = std::make_shared<AbsentTransformerRuntime>();
    bool present = false;
    std::shared_ptr<const TokenClassificationPipeline> shared_pipeline;
};

RuntimeSlot &slot() {
    static RuntimeSlot instance;
    return instance;
}

}  // namespace

// Do not keep this reference across set_transformer_runtime, which releases the slot's hold on the
// old object.
TransformerRuntime &transformer_runtime() { return *slot().runtime; }

bool transformer_runtime_present() { return slot().present; }

void set_transformer_runtime(std::shared_ptr<TransformerRuntime> runtime) {
    // Must come before the next line, which moves the argument away and leaves it null.
    slot().present = runtime != nullptr;
    slot().runtime = runtime ? std::move(runtime) : std::make_shared<AbsentTransformerRuntime>();
    slot().shared_pipeline.reset();
}

// Null until a caller stores a pipeline through this reference.
std::shared_ptr<const TokenClassificationPipeline> &shared_transformer_pipeline() {
    return slot().shared_pipeline;
}

}  // namespace core::detection
