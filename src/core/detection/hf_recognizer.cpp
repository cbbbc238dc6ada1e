/*
 * Runs a transformer model over a text and turns its labelled groups into recognizer results.
 * Construction does the costly work: load() takes the process-wide pipeline if there is one,
 * otherwise it loads the libraries, picks a device, resolves the model path, creates the pipeline
 * and publishes it for later instances. analyze() then only reads the members. Failures while
 * loading reach the caller, while a failure during inference is logged and yields no findings.
 */
#include "core/detection/hf_recognizer.h"
#include "core/detection/hf_recognizer_internal.h"

#include "base/errors.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/text.h"

#include <QDir>
#include <QFileInfo>

namespace core::detection {

namespace {

// The folder of a model shipped beside the program, and of one cached for the user.
constexpr char BUNDLED_MODEL_DIR[] = "models_hf_ner";

base::log::Logger &logger() {
    return base::log::get_logger(QStringLiteral("core.detectors.hf_recognizer"));
}

QString format(const char *line, const QVariantList &args) {
    return base::log::percent_format(QString::fromUtf8(line), args);
}

QStringList default_entities() {
    return {QStringLiteral("PERSON"), QStringLiteral("LOCATION"), QStringLiteral("ORGANIZATION")};
}

// Requiring config.json means that an empty folder is passed over and the search goes on to the
// next place.
bool is_model_folder(const QString &folder) {
    return QFileInfo(folder).isDir() && QFileInfo::exists(QDir(folder).filePath("config.json"));
}

QString error_text(const std::exception &error) {
    if (const auto *known = dynamic_cast<const base::Error *>(&error)) return known->message();
    return QString::fromUtf8(error.what());
}

}  // namespace

// The keys are the group labels the model reports. analyze() drops a label that has no entry here.
const QHash<QString, QString> &HuggingFaceRecognizer::DEFAULT_LABEL_MAPPING() {
    static const QHash<QString, QString> mapping = {
        {QStringLiteral("PER"), QStringLiteral("PERSON")},
        {QStringLiteral("LOC"), QStringLiteral("LOCATION")},
        {QStringLiteral("ORG"), QStringLiteral("ORGANIZATION")},
    };
    return mapping;
}

// The base class is initialized first and copies what it needs from the options before the members
// move the rest out. An empty label mapping selects the default one, so it cannot be used to
// switch all labels off.
HuggingFaceRecognizer::HuggingFaceRecognizer(HuggingFaceRecognizerOptions options)
    : EntityRecognizer(options.supported_entities.value_or(default_entities()),
                       QStringLiteral("HuggingFaceRecognizer_") + options.supported_language,
                       options.supported_language),
      model_name_(std::move(options.model_name)),
      label_mapping_(options.label_mapping.isEmpty() ? DEFAULT_LABEL_MAPPING()
                                                     : std::move(options.label_mapping)) {
    load();
}

void HuggingFaceRecognizer::load() {
    // A reference to the shared slot, not a copy: the assignment at the end of this method is what
    // later instances find. Reuse does not compare model names, so the first model loaded serves
    // them all.
    auto &shared = shared_transformer_pipeline();
    if (shared) {
        pipeline_ = shared;
        logger().info(
            format("Riuso pipeline HF condivisa per lingua '%s'", {supported_language()}));
        return;
    }
    TransformerRuntime &runtime = transformer_runtime();
    try {
        runtime.load_libraries();
    } catch (const base::ImportError &) {
        logger().error(
            QStringLiteral("transformers o torch non sono installati. Impossibile inizializzare "
                           "HuggingFaceRecognizer."));
        throw;
    }
    const int device = choose_device(runtime);
    const QString model_path = _resolve_model_path(model_name_);
    logger().info(format("Caricamento modello HF '%s' (device=%s)...", {model_path, device}));
    // With the "simple" strategy the library merges neighbouring tokens of one label into a group,
    // which is why analyze() reads entity_group.
    pipeline_ = runtime.create_pipeline(QStringLiteral("ner"), model_path, QStringLiteral("simple"),
                                        device);
    logger().info(QStringLiteral("Modello HF caricato con successo."));
    // Set only after creation succeeded; if it throws, the slot stays empty and the next instance
    // tries again.
    shared = pipeline_;
}

int HuggingFaceRecognizer::choose_device(const TransformerRuntime &runtime) {
    // The transformers library takes -1 as the CPU and 0 or more as the index of a GPU.
    if (!runtime.cuda_is_available()) return -1;
    const int count = runtime.cuda_device_count();
    int device = 0;
    if (count != 1) {
        // The most memory wins; on equal memory the lowest index.
        qint64 largest = 0;
        for (int i = 0; i < count; ++i) {
            const qint64 memory = runtime.cuda_device_properties(i).total_memory;
            // The strict comparison keeps the earlier card on a tie: with 8, 24 and 24 GB, index 1
            // is chosen.
            if (memory > largest) {
                largest = memory;
                device = i;
            }
        }
    }
    const CudaDeviceProperties chosen = runtime.cuda_device_properties(device);
    logger().info(format("Selezionata GPU %d: %s (%.1f GB VRAM)",
                         {device, chosen.name, double(chosen.total_memory) / 1073741824.0}));
    return device;
}

std::vector<analyzer::RecognizerResult> HuggingFaceRecognizer::analyze(
    const QString &text, const QStringList &entities, const analyzer::NlpArtifacts &) const {
    std::vector<analyzer::RecognizerResult> results;
    // Blank text never reaches the model.
    if (!pipeline_ || base::text::strip(text).isEmpty()) return results;
    std::vector<TransformerEntity> records;
    try {
        records = pipeline_->run(text);
    } catch (const std::exception &error) {  // a plug-in: any failure costs only its findings
        logger().error(QStringLiteral("Errore durante l'inferenza di ") + model_name_ +
                       QStringLiteral(": ") + error_text(error));
        return results;
    }
    for (const TransformerEntity &record : records) {
        if (!record.entity_group || !label_mapping_.contains(*record.entity_group)) continue;
        const QString type = label_mapping_.value(*record.entity_group);
        // A type is dropped only when it is neither requested nor supported: with PERSON
        // requested, a LOCATION is still returned as long as this recognizer supports it.
        if (!entities.contains(type) && !supported_entities().contains(type)) continue;
        // A record without a score gets 0.5, the same value as the default threshold in
        // DetectOptions.
        results.push_back({type, record.start, record.end, record.score.value_or(0.5), {}, {}});
    }
    return results;
}

QString _resolve_model_path(const QString &model_name) {
    return _resolve_model_path(model_name, base::app_dir());
}

QString _resolve_model_path(const QString &model_name, const QString &application_folder) {
    // A model beside the program wins over the user's cache, and either one wins over model_name,
    // which counts only when both folders are absent.
    const QString bundled = QDir(application_folder).filePath(BUNDLED_MODEL_DIR);
    if (is_model_folder(bundled)) {
        logger().info(format("Modello HF trovato in bundle: %s", {bundled}));
        return bundled;
    }
    const QString local_app_data = qEnvironmentVariable("LOCALAPPDATA");
    // With the variable unset, an empty QDir would mean the working directory, and a model could
    // be picked up from there.
    if (!local_app_data.isEmpty()) {
        const QString cached =
            QDir(local_app_data).filePath(QStringLiteral("Velmora/") + BUNDLED_MODEL_DIR);
        if (is_model_folder(cached)) {
            logger().info(format("Modello HF trovato in cache utente: %s", {cached}));
            return cached;
        }
    }
    logger().info(format(
        "Modello HF non trovato localmente, verrà scaricato da HuggingFace Hub: %s", {model_name}));
    return model_name;
}

}  // namespace core::detection
