/*
 * Finds personal data in a text by running an analyzer engine over the loaded NER pipelines and
 * the registered recognizers, then filtering and sorting the results. Construction loads the
 * pipelines first, because the engine and the recognizers are both set up from the list of
 * languages that loaded. detect() checks the language and hands over to find_entities(), which
 * translates offsets back to the caller's text before the filters run. detect_language() lets the
 * same pipelines vote and remembers the answer. The override language is only stored and handed
 * back here; detect() goes by its own argument.
 */
#include "core/detection/presidio_detector.h"
#include "core/detection/presidio_detector_internal.h"

#include "analyzer/spacy_nlp_engine.h"
#include "base/errors.h"
#include "base/log.h"
#include "base/text.h"
#include "core/anonymization/entity_catalogue.h"
#include "core/detection/presidio_detector_ner_form.h"
#include "core/detection/stop_words.h"
#include "core/detection/text_normalizer.h"
#include "core/models/language_manager.h"
#include "core/models/models_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <optional>
#include <utility>

namespace core::detection {

namespace {

base::log::Logger &logger() {
    return base::log::get_logger(QStringLiteral("core.detectors.presidio_detector"));
}

QString format(const char *line, const QVariantList &args) {
    return base::log::percent_format(QString::fromUtf8(line), args);
}

// The program's own errors carry their message as a QString; for other exceptions the bytes of
// what() are read as UTF-8.
QString error_text(const std::exception &error) {
    if (const auto *known = dynamic_cast<const base::Error *>(&error)) return known->message();
    return QString::fromUtf8(error.what());
}

models::ModelInfo model_of(const models::ModelVariant &variant) {
    return {variant.spacy_model_name, variant.model_version, variant.url, variant.size_mb, {}};
}

std::optional<QString> installed_path_of_variant(
    const std::optional<models::ModelVariant> &variant) {
    if (!variant) return std::nullopt;
    return installed_model_path(model_of(*variant));
}

// Stores under the code, replacing an earlier pipeline of the same code.
void store(analyzer::PipelineMap &map, QStringList &codes, const QString &code,
           std::shared_ptr<const analyzer::NerPipeline> pipeline) {
    // New codes go to the end, so the map keeps loading order, and that order settles ties in
    // detect_language().
    const auto existing = std::find_if(map.begin(), map.end(),
                                       [&](const auto &entry) { return entry.first == code; });
    if (existing != map.end()) {
        existing->second = std::move(pipeline);
    } else {
        map.emplace_back(code, std::move(pipeline));
    }
    codes << code;
}

const QStringList &DEFAULT_BASE_ENTITIES() {
    static const QStringList entities = anonymization::BASE_ENTITY_TYPES();
    return entities;
}

// The entity types the NER pipelines produce.
const QSet<QString> &NER_ENTITY_TYPES() {
    static const QSet<QString> types = {QStringLiteral("PERSON"), QStringLiteral("LOCATION"),
                                        QStringLiteral("ORGANIZATION"), QStringLiteral("NRP")};
    return types;
}

}  // namespace

PresidioDetector::PresidioDetector(DetectorServices services)
    : services_(std::move(services)), nlp_models_(std::make_shared<analyzer::PipelineMap>()) {
    load_pipelines();
    // The adaptor sits between the analyzer and the spaCy engine, so entity and token offsets come
    // back in the coordinates of the text given to analyze(), not of the NER form.
    auto nlp_engine = std::make_shared<NerFormNlpEngine>(
        std::make_shared<analyzer::SpacyNlpEngine>(nlp_models_));
    engine_ = std::make_unique<analyzer::AnalyzerEngine>(nlp_engine, supported_languages_);
    add_recognizers();
}

// A language without a selected variant or an installed model is passed over silently, and one
// whose pipeline throws is passed over with a warning. The others end up in supported_languages_,
// which decides what detect() accepts.
void PresidioDetector::load_pipelines() {
    QStringList loaded;
    for (const QString &code : models::get_working_languages()) {
        const std::optional<models::ModelVariant> variant = models::get_selected_variant(code);
        if (!variant) continue;
        const std::optional<QString> path = installed_model_path(model_of(*variant));
        if (!path) continue;
        try {
            store(*nlp_models_, loaded, code, services_.load_pipeline(*path));
            logger().info(format("Lingua '%s': spaCy=%s, variante=%s",
                                 {code, variant->spacy_model_name, variant->variant_key}));
        } catch (const std::exception &error) {  // any failure costs only this language
            logger().warning(format(
                "Modello '%s' non caricabile per lingua '%s': %s. Se è un modello Transformer "
                "(_trf), verificare che spacy-transformers sia installato.",
                {variant->spacy_model_name, code, error_text(error)}));
        }
    }
    // Italian is the last resort when nothing was loaded: first its selected variant, then
    // ITALIAN_MODEL(). This load is outside any try block, so a failure ends the construction
    // instead of leaving a detector without a pipeline.
    if (nlp_models_->empty()) {
        std::optional<QString> path = installed_path_of_variant(models::get_selected_variant("it"));
        if (!path) path = models::installed_model_path(models::ITALIAN_MODEL());
        if (!path) {
            throw base::RuntimeError(QStringLiteral(
                "Modelli linguistici non trovati. Riavvia l'app per scaricarli con la "
                "configurazione iniziale (menu Strumenti → Esegui configurazione...), o "
                "reinstalla l'app."));
        }
        store(*nlp_models_, loaded, QStringLiteral("it"), services_.load_pipeline(*path));
    }
    supported_languages_ = loaded;
}

// Needs engine_ and supported_languages_, so the constructor calls it last. An exception from
// recognizers_for_languages ends the construction, whereas a failing transformer recognizer is
// logged and left out.
void PresidioDetector::add_recognizers() {
    for (auto &recognizer : services_.recognizers_for_languages(supported_languages_)) {
        engine_->registry().add_recognizer(std::move(recognizer));
    }
    for (const QString &code : supported_languages_) {
        const std::optional<models::ModelVariant> variant = models::get_selected_variant(code);
        // Only a language whose selected variant has the key "trf" gets the additional transformer
        // recognizer. It is wrapped because it reads the text itself and would otherwise report
        // offsets of a different form.
        if (!variant || variant->variant_key != QStringLiteral("trf")) continue;
        try {
            engine_->registry().add_recognizer(
                std::make_shared<NerFormRecognizer>(services_.make_transformer_recognizer(code)));
        } catch (const std::exception &error) {  // the detector works without it
            logger().error(format("Impossibile inizializzare HuggingFaceRecognizer per '%s': %s",
                                  {code, error_text(error)}));
        }
    }
}

QStringList _default_entities_for_language(const QString &language) {
    return DEFAULT_BASE_ENTITIES() +
           anonymization::country_specific_entity_types_for_language(language);
}

std::vector<DetectedEntity> PresidioDetector::detect(const QString &text, const QString &language,
                                                     const DetectOptions &options) {
    if (!supported_languages_.contains(language)) {
        throw base::RuntimeError(
            QStringLiteral("Lingua '%1' non disponibile: scarica il modello corrispondente. "
                           "Lingue NER disponibili: %2.")
                .arg(language, supported_languages_.join(QStringLiteral(", "))));
    }
    // Only memory exhaustion is translated into a RuntimeError that advises splitting the text;
    // other exceptions reach the caller unchanged.
    try {
        return find_entities(text, language, options);
    } catch (const std::bad_alloc &) {
        throw base::RuntimeError(
            QStringLiteral("Memoria insufficiente per analizzare un testo di %1 caratteri: "
                           "dividerlo in parti più piccole.")
                .arg(text.size()));
    }
}

std::vector<DetectedEntity> PresidioDetector::find_entities(const QString &text,
                                                            const QString &language,
                                                            const DetectOptions &options) const {
    // The pattern recognizers read the caller's text less its invisible characters (most texts
    // hold none, and need no offset map); the NER parts read their own form of it
    // (NerFormNlpEngine), their offsets given back in this one.
    const std::optional<NormalizedText> visible =
        has_invisible_format_chars(text) ? std::optional(strip_invisible(text)) : std::nullopt;
    // A list that is present but empty counts as no list, so the defaults of the language apply
    // instead of a search for nothing.
    const QStringList entities = options.entities && !options.entities->isEmpty()
                                     ? *options.entities
                                     : _default_entities_for_language(language);

    const auto results = engine_->analyze(visible ? visible->text : text, language, entities,
                                          options.score_threshold);

    // Offsets count code points, while a QString is indexed by UTF-16 units. After one emoji
    // outside the BMP and a space, a name starts at 2 in code points but at 3 in the QString, so
    // the slices are taken from a UTF-32 copy.
    const std::u32string original = base::text::to_u32(text);
    std::vector<DetectedEntity> findings;
    findings.reserve(results.size());
    for (const analyzer::RecognizerResult &result : results) {
        // Spans found in the stripped text are moved to the caller's text before slicing, so
        // offsets and text of a finding both refer to what the caller passed in.
        const auto [start, end] = visible ? translate_span(*visible, result.start, result.end)
                                          : std::pair(result.start, result.end);
        findings.emplace_back(
            result.entity_type, start, end,
            base::text::from_u32(std::u32string_view(original).substr(start, end - start)),
            result.score);
    }
    findings = filter_stop_words(findings, language);
    findings = _filter_multiline(findings);
    findings = _filter_min_length(findings);
    // This filter looks at the characters next to each span in the caller's text, so it depends on
    // the offsets having been translated above.
    findings = _filter_partial_words(findings, text);
    // Overlapping findings are not merged here. Of two that start at 10 with scores 0.6 and 0.85,
    // the 0.85 one comes first; with equal scores the stable sort keeps their earlier order.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const DetectedEntity &a, const DetectedEntity &b) {
                         if (a.start() != b.start()) return a.start() < b.start();
                         return a.score() > b.score();
                     });
    return findings;
}

std::vector<DetectedEntity> PresidioDetector::_filter_multiline(
    const std::vector<DetectedEntity> &entities) const {
    // A NER span across a line feed joins words that do not belong together; an identifier
    // that a pattern matched and checked may be wrapped once (PDF text, mail bodies).
    std::vector<DetectedEntity> kept;
    for (const DetectedEntity &entity : entities) {
        const qsizetype feeds = entity.text().count(QLatin1Char('\n'));
        // "Mario\nRossi" as a PERSON has one feed against zero allowed and is dropped. An IBAN
        // broken over two lines has one feed against one allowed and stays; broken over three
        // lines it is dropped.
        const qsizetype allowed = NER_ENTITY_TYPES().contains(entity.entity_type()) ? 0 : 1;
        if (feeds <= allowed) kept.push_back(entity);
    }
    return kept;
}

std::vector<DetectedEntity> PresidioDetector::_filter_min_length(
    const std::vector<DetectedEntity> &entities, int min_len) const {
    std::vector<DetectedEntity> kept;
    for (const DetectedEntity &entity : entities) {
        // Length is counted in code points after stripping, so with the default minimum of 3 a
        // PERSON " Al " counts as 2 and is dropped. Types outside the NER set pass at any length.
        if (NER_ENTITY_TYPES().contains(entity.entity_type()) &&
            base::text::cp_length(base::text::strip(entity.text())) < min_len) {
            log_exclusion(entity, QStringLiteral("Entità troppo corta"));
        } else {
            kept.push_back(entity);
        }
    }
    return kept;
}

std::vector<DetectedEntity> PresidioDetector::_filter_partial_words(
    const std::vector<DetectedEntity> &entities, const QString &text) const {
    const std::u32string cps = base::text::to_u32(text);
    const auto length = static_cast<qsizetype>(cps.size());
    std::vector<DetectedEntity> kept;
    for (const DetectedEntity &entity : entities) {
        // Applies to pattern findings as well as NER ones. For "Mario" at 0 to 5 in "Mariolino"
        // the character at index 5 is a letter, so the finding is dropped; a digit or punctuation
        // mark there would not drop it. The bounds tests keep the lookups inside the text when a
        // span touches its start or end.
        if (entity.start() > 0 && base::text::is_letter(cps[entity.start() - 1])) {
            log_exclusion(entity,
                          QStringLiteral("Entità è sub-stringa (carattere precedente alfabetico)"));
        } else if (entity.end() < length && base::text::is_letter(cps[entity.end()])) {
            log_exclusion(entity,
                          QStringLiteral("Entità è sub-stringa (carattere successivo alfabetico)"));
        } else {
            kept.push_back(entity);
        }
    }
    return kept;
}

void PresidioDetector::log_exclusion(const DetectedEntity &entity, const QString &reason) const {
    // The log is a diagnostic: a log folder that cannot be written must not stop detection.
    static std::atomic<bool> reported{false};
    // Only base::OSError is swallowed; another exception from the service would leave detect().
    // The flag is static and atomic, so the notice is printed once per process, even with several
    // detectors or threads.
    try {
        services_.log_exclusion(entity.text(), entity.entity_type(), reason);
    } catch (const base::OSError &error) {
        if (!reported.exchange(true)) {
            std::fprintf(stderr,
                         "Velmora: the exclusion log cannot be written (%s); "
                         "filtered findings are not logged.\n",
                         error.message().toLocal8Bit().constData());
        }
    }
}

QString PresidioDetector::detect_language(const QString &text, const QString &fallback) {
    // Set first, so that an early return also replaces the answer remembered from a previous call.
    detected_language_ = fallback;
    if (text.isEmpty() || nlp_models_->empty()) return fallback;
    // The vote uses at most the first 500 code points, which bounds the cost of running every
    // loaded pipeline.
    const QString head = base::text::cp_slice(text, 0, 500);
    std::optional<QString> best;
    qsizetype best_score = -1;
    for (const auto &[code, pipeline] : *nlp_models_) {
        qsizetype score = 0;
        try {
            score = static_cast<qsizetype>(pipeline->process(head).ents.size());
        } catch (const std::exception &) {  // a failing pipeline only loses its vote
            continue;
        }
        // The strict comparison gives a tie to the pipeline loaded earlier: with counts of 2, 4
        // and 4 the second one wins.
        if (score > best_score) {
            best = code;
            best_score = score;
        }
    }
    // If no pipeline found an entity, the best score is 0 or still -1, and the fallback stands.
    if (best && best_score > 0) detected_language_ = *best;
    return detected_language_;
}

void PresidioDetector::set_override_language(const std::optional<QString> &language_code) {
    // The check precedes the assignment, so a rejected code leaves the earlier override in place.
    // An empty optional passes the check and clears the override.
    if (language_code && !supported_languages_.contains(*language_code)) {
        throw base::ValueError(QStringLiteral("Language '%1' not supported. Available: %2")
                                   .arg(*language_code, supported_languages_.join(", ")));
    }
    override_language_ = language_code;
}

}  // namespace core::detection
