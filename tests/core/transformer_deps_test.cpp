/*
 * Exercises the transformer dependency functions of namespace core against a fake runtime, without
 * loading real libraries. What they answer depends on shared state: which runtime is registered,
 * which variants and working languages the settings hold, and what the CUDA probe has cached. The
 * fixture brings all of it to a known start and puts it back afterwards. Inside a test the order
 * matters: the driver name or runtime is changed first, then the cache is cleared, then the
 * question is asked.
 */
#include "core/transformer_deps.h"

#include "base/errors.h"
#include "core/detectors/transformer_runtime.h"
#include "core/language_manager.h"
#include "core/transformer_deps_internal.h"
#include "expect_error.h"
#include "process_state.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace core {
namespace {

using detectors::TransformerRuntime;

// A runtime whose libraries load (or not) and that reports CUDA as told.
struct FakeRuntime : TransformerRuntime {
    bool loads = true;
    bool cuda = false;
    int loaded = 0;
    void load_libraries() override {
        ++loaded;
        // Makes a runtime that is present but unusable, the case in which has_cuda_gpu() must
        // answer false instead of passing the exception on.
        if (!loads) throw base::ImportError("No module named 'torch'");
    }
    bool cuda_is_available() const override { return cuda; }
    int cuda_device_count() const override { return cuda ? 1 : 0; }
    detectors::CudaDeviceProperties cuda_device_properties(int) const override { return {}; }
    std::shared_ptr<const detectors::TokenClassificationPipeline> create_pipeline(const QString &,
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
        // Read before the next line overwrites it, since the name is shared by the whole process
        // and TearDown has to restore it.
        saved_library_ = transformer_deps_internal::cuda_driver_library();
        transformer_deps_internal::cuda_driver_library() = "libvelmora-no-such-driver.so.1";
        transformer_deps_internal::reset_cuda_cache();
    }
    void TearDown() override {
        detectors::set_transformer_runtime(nullptr);
        transformer_deps_internal::cuda_driver_library() = saved_library_;
        // Forgets what this test probed, so that an answer obtained with a fake runtime or another
        // driver name doesn't reach later tests.
        transformer_deps_internal::reset_cuda_cache();
        ProcessStateTest::TearDown();
    }
    QString saved_library_;
};

TEST_F(TransformerDepsTest, WithoutARuntimeNothingCanBeInstalled) {
    EXPECT_TRUE(is_frozen());
    EXPECT_FALSE(is_spacy_transformers_installed());
    EXPECT_FALSE(can_install_transformer_deps());
    EXPECT_FALSE(is_trf_available());
    EXPECT_EQ(TRANSFORMER_DEPS_SIZE_MB, 2500);
    int calls = 0;
    EXPECT_EQ(test_support::error_message<base::RuntimeError>(
                  [&] { install_spacy_transformers([&](qint64, qint64) { ++calls; }); }),
              "Impossibile installare dipendenze in un build compilato. I modelli "
              "Transformer richiedono un build che includa transformers e torch.");
    // The error is raised before the first progress report, so a caller never sees an installation
    // begin.
    EXPECT_EQ(calls, 0);
}

TEST_F(TransformerDepsTest, APresentRuntimeSkipsTheInstallation) {
    detectors::set_transformer_runtime(std::make_shared<FakeRuntime>());
    EXPECT_TRUE(is_spacy_transformers_installed());
    EXPECT_TRUE(is_trf_available());
    std::vector<std::pair<qint64, qint64>> calls;
    install_spacy_transformers([&](qint64 done, qint64 total) { calls.emplace_back(done, total); });
    // Nothing is installed, yet one report of 1 out of 1 arrives, so a caller that waits for done
    // to equal total still sees the end.
    EXPECT_EQ(calls, (std::vector<std::pair<qint64, qint64>>{{1, 1}}));
}

TEST_F(TransformerDepsTest, TransformerSelectionOfTheWorkingLanguages) {
    QSettings().setValue("languages/working", QStringList{"it", "en"});
    set_selected_variant("it", "lg");
    // Here it uses lg and en has no stored choice yet, so neither working language counts as a
    // transformer.
    EXPECT_FALSE(any_trf_model_selected());
    set_selected_variant("en", "trf");
    EXPECT_TRUE(any_trf_model_selected());
    EXPECT_TRUE(any_trf_model_needs_install());
    detectors::set_transformer_runtime(std::make_shared<FakeRuntime>());
    // The selection is unchanged; the registered runtime alone removes the need to install.
    EXPECT_FALSE(any_trf_model_needs_install());
    QSettings().setValue("languages/working", QStringList{});
    EXPECT_FALSE(any_trf_model_selected());
}

TEST_F(TransformerDepsTest, CudaProbeAsksTheDriverFirstAndIsCached) {
    EXPECT_FALSE(has_cuda_gpu());  // no driver, no runtime
    // Names a library that does load on Linux with glibc, standing in for a driver. The next check
    // still gets false, which proves that the first answer was kept.
    transformer_deps_internal::cuda_driver_library() = "libc.so.6";
    EXPECT_FALSE(has_cuda_gpu()) << "answered from the cache";

    transformer_deps_internal::reset_cuda_cache();
    EXPECT_TRUE(has_cuda_gpu()) << "a driver that loads, without any runtime";

    transformer_deps_internal::cuda_driver_library() = "libvelmora-no-such-driver.so.1";
    auto runtime = std::make_shared<FakeRuntime>();
    detectors::set_transformer_runtime(runtime);
    // With no loadable driver the probe turns to the runtime. It answers true only in the first
    // row, where the libraries load and CUDA is reported; either one missing gives false.
    for (const auto &[loads, cuda, expected] :
         {std::tuple{true, true, true}, std::tuple{true, false, false},
          std::tuple{false, true, false}}) {
        runtime->loads = loads;
        runtime->cuda = cuda;
        // Without this, each row would get the true that the driver check above left in the cache,
        // and the last two would fail.
        transformer_deps_internal::reset_cuda_cache();
        EXPECT_EQ(has_cuda_gpu(), expected) << loads << cuda;
    }
}

}  // namespace
}  // namespace core
