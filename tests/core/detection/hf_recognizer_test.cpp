/*
 * Tests the recognizer against a fake runtime, so neither the transformer libraries nor a GPU is
 * needed. A test installs the fake, sets its GPUs or canned records, then constructs a recognizer,
 * which obtains its device and pipeline from that runtime; analyze turns the records into results.
 * The installed runtime is shared by the whole process, so the fixture clears it after each test.
 * Log lines are compared in full, and the last test covers the choice of model folder through real
 * directories and an environment variable.
 */
#include "core/detection/hf_recognizer.h"
#include "core/detection/hf_recognizer_internal.h"

#include "base/errors.h"
#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using core::detection::CudaDeviceProperties;
using core::detection::HuggingFaceRecognizer;
using core::detection::HuggingFaceRecognizerOptions;
using core::detection::TokenClassificationPipeline;
using core::detection::TransformerEntity;
using detectors_testing::LogCapture;

// Widened before the shift so that products stay in 64 bits: 4 * GiB is already 2^32.
constexpr qint64 GiB = qint64(1) << 30;
constexpr char kLogger[] = "core.detectors.hf_recognizer";

// Returns the same records whatever the text, so a test's offsets are its own choice.
struct FakePipeline : TokenClassificationPipeline {
    std::vector<TransformerEntity> records;
    bool fail = false;
    // Mutable because run is const and the runtime hands the pipeline out as a pointer to const.
    mutable int runs = 0;
    std::vector<TransformerEntity> run(const QString &) const override {
        ++runs;
        if (fail) throw base::RuntimeError(QStringLiteral("CUDA out of memory"));
        return records;
    }
};

// Keeps what the recognizer asked for and gives out one pipeline object, which a test can still
// alter after the recognizer has been built.
struct FakeRuntime : core::detection::TransformerRuntime {
    std::vector<qint64> gpus;  // memory per CUDA device; empty: no CUDA
    bool installed = true;
    std::shared_ptr<FakePipeline> pipeline = std::make_shared<FakePipeline>();
    int created = 0;
    QString last_model;
    // Starts at -2 because -1 is the expected value without a GPU; a pipeline that was never
    // created therefore cannot pass for a CPU one.
    int last_device = -2;

    void load_libraries() override {
        if (!installed) throw base::ImportError(QStringLiteral("No module named 'torch'"));
    }
    bool cuda_is_available() const override { return !gpus.empty(); }
    int cuda_device_count() const override { return static_cast<int>(gpus.size()); }
    CudaDeviceProperties cuda_device_properties(int device) const override {
        return {QStringLiteral("GPU%1").arg(device), gpus.at(device)};
    }
    std::shared_ptr<const TokenClassificationPipeline> create_pipeline(const QString &task,
                                                                       const QString &model,
                                                                       const QString &aggregation,
                                                                       int device) override {
        // A wrong task or aggregation fails whichever test is running, without each one having to
        // check it.
        EXPECT_EQ(task, "ner");
        EXPECT_EQ(aggregation, "simple");
        ++created;
        last_model = model;
        last_device = device;
        return pipeline;
    }
};

// The caller shares the installed object, so GPUs set on it before a recognizer is constructed are
// seen by the device choice.
std::shared_ptr<FakeRuntime> install_runtime() {
    auto runtime = std::make_shared<FakeRuntime>();
    core::detection::set_transformer_runtime(runtime);
    return runtime;
}

class HfRecognizer : public ::testing::Test {
protected:
    void TearDown() override { core::detection::set_transformer_runtime(nullptr); }
};

// Uses no fixture and installs nothing, so it depends on the other tests having cleared their
// runtime.
TEST(HfRecognizerDefault, WithoutTheRuntimeConstructionFailsWithImportError) {
    LogCapture log(kLogger);
    EXPECT_THROW(HuggingFaceRecognizer{}, base::ImportError);
    EXPECT_EQ(log.lines(),
              QStringList({"ERROR  core.detectors.hf_recognizer  transformers o torch non sono "
                           "installati. Impossibile inizializzare HuggingFaceRecognizer."}));
}

TEST_F(HfRecognizer, TheDeviceWithTheMostMemoryWins) {
    struct Case {
        std::vector<qint64> gpus;
        int device;
    };
    // With 8, 16 and 16 GiB the two largest tie and the lower index, 1, wins. No GPU gives -1.
    const Case cases[] = {{{}, -1}, {{4 * GiB}, 0}, {{8 * GiB, 16 * GiB, 16 * GiB}, 1}};
    for (const Case &c : cases) {
        // Each row needs a pipeline created anew through its own runtime: one reused from the
        // previous row would leave last_device at -2.
        auto runtime = install_runtime();
        runtime->gpus = c.gpus;
        LogCapture log(kLogger);
        HuggingFaceRecognizer recognizer;
        EXPECT_EQ(runtime->last_device, c.device);
        if (c.device == 1) {
            EXPECT_TRUE(log.lines().contains(
                "INFO  core.detectors.hf_recognizer  Selezionata GPU 1: GPU1 (16.0 GB VRAM)"));
        }
        // The model is read back from the runtime, so the expected line follows whatever string
        // the recognizer passed on.
        EXPECT_TRUE(log.lines().contains(
            QStringLiteral("INFO  core.detectors.hf_recognizer  Caricamento modello HF '%1' "
                           "(device=%2)...")
                .arg(runtime->last_model)
                .arg(c.device)));
    }
}

TEST_F(HfRecognizer, RecognizersOfTheProcessShareOnePipeline) {
    auto runtime = install_runtime();
    HuggingFaceRecognizer italian;
    // Capture starts after the first recognizer is built; its loading lines would otherwise break
    // the exact comparison below.
    LogCapture log(kLogger);
    HuggingFaceRecognizerOptions english;
    english.supported_language = "en";
    // Even a different model name does not bring a second pipeline: the one already created is
    // reused, and the language shows only in the log and the name.
    english.model_name = "another/model";
    HuggingFaceRecognizer second(english);
    EXPECT_EQ(runtime->created, 1);
    EXPECT_EQ(log.lines(), QStringList({"INFO  core.detectors.hf_recognizer  Riuso pipeline HF "
                                        "condivisa per lingua 'en'"}));
    EXPECT_EQ(second.name(), "HuggingFaceRecognizer_en");
}

TEST_F(HfRecognizer, LabelsAreMappedAndFilteredByRequestAndSupport) {
    auto runtime = install_runtime();
    // Fields are label, score, start and end. MISC has no mapping and one record has no label, so
    // both drop out; DATE maps to DATE_TIME, which is neither requested nor supported by default.
    // Three of the six records remain.
    runtime->pipeline->records = {{"PER", 0.99, 0, 5},   {"LOC", std::nullopt, 9, 13},
                                  {"MISC", 0.9, 14, 18}, {std::nullopt, 0.9, 0, 1},
                                  {"ORG", 0.7, 20, 24},  {"DATE", 0.8, 25, 29}};
    HuggingFaceRecognizerOptions options;
    options.label_mapping = {
        {"PER", "PERSON"}, {"LOC", "LOCATION"}, {"ORG", "ORGANIZATION"}, {"DATE", "DATE_TIME"}};
    HuggingFaceRecognizer recognizer(options);
    // Offsets pass through from the records and need not line up with words here: 9 to 13 covers
    // "a Ro".
    const QString text = QStringLiteral("Mario va a Roma con Acme l'1/1");
    auto results = recognizer.analyze(text, {"PERSON"}, {});
    ASSERT_EQ(results.size(), 3u);  // supported types come back even when not requested
    EXPECT_EQ(results[0].entity_type, "PERSON");
    EXPECT_DOUBLE_EQ(results[0].score, 0.99);
    EXPECT_EQ(results[1].entity_type, "LOCATION");
    EXPECT_DOUBLE_EQ(results[1].score, 0.5);  // no score in the record
    EXPECT_EQ(results[1].start, 9);
    EXPECT_EQ(results[1].end, 13);
    EXPECT_EQ(results[2].entity_type, "ORGANIZATION");
    // A type outside the supported ones only when requested.
    EXPECT_EQ(recognizer.analyze(text, {"DATE_TIME"}, {}).size(), 4u);
}

TEST_F(HfRecognizer, BlankTextsAndFailingInferenceGiveNoFindings) {
    auto runtime = install_runtime();
    runtime->pipeline->records = {{"PER", 0.9, 0, 5}};
    HuggingFaceRecognizer recognizer;
    EXPECT_TRUE(recognizer.analyze("", {"PERSON"}, {}).empty());
    EXPECT_TRUE(recognizer.analyze("  \n ", {"PERSON"}, {}).empty());
    // The canned record would have produced a PERSON, but blank text returns before the pipeline
    // is run.
    EXPECT_EQ(runtime->pipeline->runs, 0);
    // Takes effect on the existing recognizer because it holds this same pipeline object. The
    // exception must end up in the log, not reach the caller.
    runtime->pipeline->fail = true;
    LogCapture log(kLogger);
    EXPECT_TRUE(recognizer.analyze("Mario", {"PERSON"}, {}).empty());
    EXPECT_EQ(log.lines(),
              QStringList({"ERROR  core.detectors.hf_recognizer  Errore durante l'inferenza di "
                           "Babelscape/wikineural-multilingual-ner: CUDA out of memory"}));
}

TEST_F(HfRecognizer, ModelPathPrefersTheBundledFolderThenTheUserFolder) {
    QTemporaryDir app, local;
    qputenv("LOCALAPPDATA", local.path().toUtf8());
    const QString bundled = QDir(app.path()).filePath("models_hf_ner");
    const QString cached = QDir(local.path()).filePath("Velmora/models_hf_ner");
    QDir().mkpath(bundled);
    QDir().mkpath(cached);
    const QString hub = core::detection::DEFAULT_HF_MODEL;
    using core::detection::_resolve_model_path;
    EXPECT_EQ(_resolve_model_path(hub, app.path()), hub);  // folders without config.json
    // Opening for writing creates an empty file, which is enough: the folder is chosen by the
    // presence of config.json, not its content.
    QFile(QDir(cached).filePath("config.json")).open(QIODevice::WriteOnly);
    EXPECT_EQ(_resolve_model_path(hub, app.path()), cached);
    QFile(QDir(bundled).filePath("config.json")).open(QIODevice::WriteOnly);
    // Both folders now qualify, so this settles the order between them.
    EXPECT_EQ(_resolve_model_path(hub, app.path()), bundled);
    qputenv("LOCALAPPDATA", "");
    // The user folder still has its config.json, so only the empty variable can explain the fall
    // back to the hub name.
    QFile::remove(QDir(bundled).filePath("config.json"));
    EXPECT_EQ(_resolve_model_path(hub, app.path()), hub);  // an empty variable counts as unset
    // Environment changes outlast the test within the process.
    qunsetenv("LOCALAPPDATA");
}

}  // namespace
