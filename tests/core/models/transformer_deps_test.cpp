/*
 * Tests how the transformer dependency queries answer from process-wide state: the registered
 * TransformerRuntime, the stored settings and the cached CUDA probe. The fixture swaps the driver
 * library name for one that is expected not to load and clears the cache, so that a GPU on the
 * test machine doesn't decide a result. Each test then registers a fake runtime or changes the
 * settings and asks again. The probe's answer is cached, so a change to its inputs shows only
 * after reset_cuda_cache().
 */
#include "core/models/transformer_deps.h"

#include "../process_state.h"
#include "base/errors.h"
#include "core/detection/transformer_runtime.h"
#include "core/models/language_manager.h"
#include "core/models/transformer_deps_internal.h"
#include "expect_error.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace core {
namespace {

using detection::TransformerRuntime;

// A runtime whose libraries load (or not) and that reports CUDA as told.
struct FakeRuntime : TransformerRuntime {
    bool loads = true;
    bool cuda = false;
    int loaded = 0;
    void load_libraries() override {
        ++loaded;
        // Stands for a runtime that is registered but can't import its libraries. The CUDA probe
        // has to turn this into a plain false.
        if (!loads) throw base::ImportError("No module named 'torch'");
    }
    bool cuda_is_available() const override { return cuda; }
    int cuda_device_count() const override { return cuda ? 1 : 0; }
    detection::CudaDeviceProperties cuda_device_properties(int) const override { return {}; }
    std::shared_ptr<const detection::TokenClassificationPipeline> create_pipeline(const QString &,
                                                                                  const QString &,
                                                                                  const QString &,
                                                                                  int) override {
        return nullptr;
    }
};

class TransformerDepsTest : public test_support::ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        // cuda_driver_library() gives access to a shared variable, so the assignment below
        // outlives this test. The old name is kept for TearDown to put back.
        saved_library_ = models::transformer_deps_internal::cuda_driver_library();
        models::transformer_deps_internal::cuda_driver_library() = "libvelmora-no-such-driver.so.1";
        // Has to come before the first probe of the test: an answer cached earlier would be
        // returned without a look at the new name.
        models::transformer_deps_internal::reset_cuda_cache();
    }
    void TearDown() override {
        // The registration is process-wide; without this the fake would still count as present in
        // the next test.
        detection::set_transformer_runtime(nullptr);
        models::transformer_deps_internal::cuda_driver_library() = saved_library_;
        models::transformer_deps_internal::reset_cuda_cache();
        ProcessStateTest::TearDown();
    }
    QString saved_library_;
};

TEST_F(TransformerDepsTest, WithoutARuntimeNothingCanBeInstalled) {
    EXPECT_TRUE(models::is_frozen());
    EXPECT_FALSE(models::is_spacy_transformers_installed());
    EXPECT_FALSE(models::can_install_transformer_deps());
    EXPECT_FALSE(models::is_trf_available());
    EXPECT_EQ(models::TRANSFORMER_DEPS_SIZE_MB, 2500);
    // Counts progress calls, because the refusal must come before any progress is reported.
    int calls = 0;
    EXPECT_EQ(test_support::error_message<base::RuntimeError>(
                  [&] { models::install_spacy_transformers([&](qint64, qint64) { ++calls; }); }),
              "Impossibile installare dipendenze in un build compilato. I modelli "
              "Transformer richiedono un build che includa transformers e torch.");
    EXPECT_EQ(calls, 0);
}

TEST_F(TransformerDepsTest, APresentRuntimeSkipsTheInstallation) {
    detection::set_transformer_runtime(std::make_shared<FakeRuntime>());
    EXPECT_TRUE(models::is_spacy_transformers_installed());
    EXPECT_TRUE(models::is_trf_available());
    std::vector<std::pair<qint64, qint64>> calls;
    models::install_spacy_transformers(
        [&](qint64 done, qint64 total) { calls.emplace_back(done, total); });
    EXPECT_EQ(calls, (std::vector<std::pair<qint64, qint64>>{{1, 1}}));
}

TEST_F(TransformerDepsTest, TransformerSelectionOfTheWorkingLanguages) {
    QSettings().setValue("languages/working", QStringList{"it", "en"});
    models::set_selected_variant("it", "lg");
    EXPECT_FALSE(models::any_trf_model_selected());
    models::set_selected_variant("en", "trf");
    EXPECT_TRUE(models::any_trf_model_selected());
    // The same trf choice needs an install only while no runtime is present; registering one below
    // turns the answer to false.
    EXPECT_TRUE(models::any_trf_model_needs_install());
    detection::set_transformer_runtime(std::make_shared<FakeRuntime>());
    EXPECT_FALSE(models::any_trf_model_needs_install());
    QSettings().setValue("languages/working", QStringList{});
    // The variant of en is still stored as trf, but en has left the working list and no longer
    // counts.
    EXPECT_FALSE(models::any_trf_model_selected());
}

TEST_F(TransformerDepsTest, CudaProbeAsksTheDriverFirstAndIsCached) {
    EXPECT_FALSE(models::has_cuda_gpu());  // no driver, no runtime
    models::transformer_deps_internal::cuda_driver_library() = "libc.so.6";
    EXPECT_FALSE(models::has_cuda_gpu()) << "answered from the cache";

    models::transformer_deps_internal::reset_cuda_cache();
    EXPECT_TRUE(models::has_cuda_gpu()) << "a driver that loads, without any runtime";

    models::transformer_deps_internal::cuda_driver_library() = "libvelmora-no-such-driver.so.1";
    auto runtime = std::make_shared<FakeRuntime>();
    detection::set_transformer_runtime(runtime);
    // The driver can't be loaded in these rows, so the runtime decides. In the last row cuda is
    // true, yet load_libraries() throws and the answer is false.
    for (const auto &[loads, cuda, expected] :
         {std::tuple{true, true, true}, std::tuple{true, false, false},
          std::tuple{false, true, false}}) {
        runtime->loads = loads;
        runtime->cuda = cuda;
        models::transformer_deps_internal::reset_cuda_cache();
        EXPECT_EQ(models::has_cuda_gpu(), expected) << loads << cuda;
    }
}

}  // namespace
}  // namespace core
