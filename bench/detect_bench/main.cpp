// Runs the detector over texts with one pipeline and prints the findings as JSON lines, then per
// text the time per 1,000 words of detect, of the analyzer alone (predefined and NER recognizers,
// the set presidio-analyzer runs) and of the NLP runtime alone on the same text.
// tools/gen_detect_bench_texts.py writes texts of 10 KB to 10 MB.
//
// Usage: detect_bench --pipeline DIR --text FILE [--text FILE ...] [--language it]
//                     [--seconds 3] [--timings-only]

#include "analyzer/analyzer_engine.h"
#include "analyzer/spacy_nlp_engine.h"
#include "base/errors.h"
#include "base/log.h"
#include "base/text.h"
#include "core/anonymization/entity_catalogue.h"
#include "core/detection/presidio_detector.h"
#include "core/models/language_manager.h"
#include "core/models/models_manager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Milliseconds per 1,000 words of `run`, repeated for about `seconds`.
double ms_per_1000_words(const std::function<void()> &run, qsizetype words, double seconds) {
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    do {
        run();
        ++runs;
    } while (timer.elapsed() < seconds * 1000.0);
    return double(timer.nsecsElapsed()) / 1e6 / runs / double(words) * 1000.0;
}

// Prints the findings of `text` as JSON lines.
void print_findings(core::detection::PresidioDetector &detector, const QString &text,
                    const QString &language) {
    for (const auto &finding : detector.detect(text, language)) {
        const QJsonObject line{{"entity_type", finding.entity_type()},
                               {"start", finding.start()},
                               {"end", finding.end()},
                               {"text", finding.text()},
                               {"score", finding.score()}};
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    }
}

int bench(const QString &pipeline_dir, const QStringList &text_paths, const QString &language,
          double seconds, bool findings) {
    // The detector finds its models through the settings and the user models folder: point
    // both at a private place that holds the given pipeline under the language's model name.
    QSettings().setValue("languages/working", QStringList{language});
    const auto variant = core::models::get_selected_variant(language);
    if (!variant) {
        std::fprintf(stderr, "unsupported language %s\n", qPrintable(language));
        return 2;
    }
    const QString link = QDir(core::models::user_models_dir()).filePath(variant->spacy_model_name);
    QFile::remove(link);
    QFile::link(QFileInfo(pipeline_dir).absoluteFilePath(), link);

    core::detection::PresidioDetector detector(core::detection::DetectorServices::defaults());
    const auto pipeline = analyzer::load_spacy_pipeline(pipeline_dir);
    auto pipelines = std::make_shared<analyzer::PipelineMap>();
    pipelines->emplace_back(language, pipeline);
    const analyzer::AnalyzerEngine engine(std::make_shared<analyzer::SpacyNlpEngine>(pipelines),
                                          {language});
    const QStringList entities =
        core::anonymization::BASE_ENTITY_TYPES() +
        core::anonymization::country_specific_entity_types_for_language(language);

    for (const QString &text_path : text_paths) {
        QFile file(text_path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(text_path));
            return 2;
        }
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype words = std::max<qsizetype>(1, base::text::split(text).size());
        if (findings) print_findings(detector, text, language);

        const double detect_ms =
            ms_per_1000_words([&] { detector.detect(text, language); }, words, seconds);
        const double analyzer_ms = ms_per_1000_words(
            [&] { engine.analyze(text, language, entities, 0.5); }, words, seconds);
        const double nlp_ms = ms_per_1000_words([&] { pipeline->process(text); }, words, seconds);
        std::printf(
            "# %s: %lld words; detect: %.2f ms per 1000 words; analyzer (predefined + NER): "
            "%.2f ms per 1000 words; NLP runtime alone: %.2f ms per 1000 words; detect / NLP: "
            "%.2f\n",
            qPrintable(QFileInfo(text_path).fileName()), static_cast<long long>(words),
            detect_ms, analyzer_ms, nlp_ms, detect_ms / nlp_ms);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toUtf8());
    qunsetenv("LOCALAPPDATA");
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    QCoreApplication app(argc, argv);
    // Requested types without a recognizer warn on every call: keep the output to the findings.
    base::log::basic_config(base::log::Level::ERROR);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"pipeline", "spaCy pipeline folder or wheel.", "DIR"});
    parser.addOption({"text", "UTF-8 text file (repeat the option for several).", "FILE"});
    parser.addOption({"timings-only", "Print the timings, not the findings."});
    parser.addOption({"language", "Language code (default it).", "CODE", "it"});
    parser.addOption({"seconds", "Time per measurement (default 3).", "S", "3"});
    parser.process(app);
    if (!parser.isSet("pipeline") || !parser.isSet("text")) parser.showHelp(2);
    try {
        return bench(parser.value("pipeline"), parser.values("text"), parser.value("language"),
                     parser.value("seconds").toDouble(), !parser.isSet("timings-only"));
    } catch (const base::Error &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.kind()), qPrintable(error.message()));
        return 1;
    }
}
