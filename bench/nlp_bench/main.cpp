// Measures the NLP runtime on a pipeline and a text, the way tools/spacy_bench.py measures spaCy:
// one doc per non-empty line, run --repeat times on one thread; the whole pipeline (every enabled
// component), or with --ner-only the tokenizer and the "ner" component alone. It reports the
// seconds spent in each step (the tokenizer, then each component in pipeline order; a listener's
// work counts for its component, not for the tok2vec it listens to).
//
//   nlp_bench --pipeline DIR --text FILE [--repeat N] [--ner-only] [--json]
//
// With --json: one JSON object per input line with its entities (start, end, label; code
// points), then one object with load_seconds, words, words_per_second, peak_memory_mb and
// components (name and seconds of each step).

#include "base/errors.h"
#include "base/json_writer.h"
#include "base/text.h"
#include "nlp/ner_component.h"
#include "nlp/pipeline.h"
#include "nlp/wheel.h"
#include "nlp/utf8.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
using base::json::Json;

// Wall time from the steady clock, which never steps back when the system time is changed. It
// includes time the thread spent waiting, not just time on the CPU.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Scales, rounds halves away from zero and scales back: 1.23456 with 4 digits becomes 12345.6,
// then 12346, then 1.2346.
double round_to(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// Linux gives ru_maxrss in KiB, hence the division by 1024. It is the high-water mark since the
// process started, so it never goes down and the load counts too.
double peak_memory_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return round_to(double(usage.ru_maxrss) / 1024.0, 1);
}

// Throws when the file cannot be opened, so an empty result means a text with no line worth a doc.
QStringList read_lines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::OSError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    QStringList lines;
    const QByteArray bytes = file.readAll();
    // A leading U+FEFF stays part of the first line, as Python reads it.
    const QString text =
        nlp::decode_utf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // Only the line feed separates lines, so a carriage return stays at the end of its line. The
    // strip serves the emptiness test alone: the line is kept with its spaces, so entity offsets
    // count from its real start.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!base::text::strip(line).isEmpty()) lines.append(line);
    }
    return lines;
}

void print_line(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// Reads the text before the load clock starts, loads, runs every round, then prints. Errors leave
// as exceptions, so a normal return is always 0.
int run(const QString &pipeline_path, const QString &text_path, int repeat, bool ner_only,
        bool json) {
    const QStringList lines = read_lines(text_path);

    const auto load_start = Clock::now();
    const auto pipeline = nlp::Pipeline::load(pipeline_path);
    // Stays null unless ner_only is set; from here on the pointer itself selects the mode.
    std::unique_ptr<nlp::NerComponent> ner;
    if (ner_only) {
        const QFileInfo info(pipeline_path);
        // The component is loaded from a folder, so a wheel is unpacked into the cache first. That
        // unpacking falls inside load_seconds.
        ner = nlp::NerComponent::load(info.isDir() ? info.absoluteFilePath()
                                                   : nlp::extract_wheel(pipeline_path,
                                                                        nlp::default_wheel_cache()));
    }
    const double load_seconds = seconds_since(load_start);

    // Keeps the docs of round 0 only, one per line: more rounds neither repeat entities in the
    // output nor add kept docs to the peak memory.
    std::vector<nlp::Doc> first_round;
    qint64 words = 0;
    nlp::Pipeline::StepTimes times;
    // Without the whole pipeline nothing else fills the step times, so the two steps are set up by
    // hand. Their order must match the indexes 0 and 1 used in the loop.
    if (ner) {
        times.names = {QStringLiteral("tokenizer"), QStringLiteral("ner")};
        times.seconds = {0.0, 0.0};
    }
    const auto start = Clock::now();
    for (int round = 0; round < repeat; ++round) {
        for (const QString &line : lines) {
            nlp::Doc doc;
            if (ner) {
                const auto tokenize_start = Clock::now();
                doc = pipeline->tokenize(line);
                const auto ner_start = Clock::now();
                ner->annotate(doc);
                // ner_start closes the tokenizer's interval and opens the component's, so no time
                // falls between the two steps.
                times.seconds[0] += std::chrono::duration<double>(ner_start - tokenize_start).count();
                times.seconds[1] += seconds_since(ner_start);
            } else {
                doc = pipeline->process(line, &times);
            }
            // Counts tokens, punctuation included where the tokenizer splits it off, and does so
            // in every round: 1,000 tokens with 3 rounds give 3,000, to match the time of all
            // three. It must come before the move below, which may empty the doc.
            words += qint64(doc.tokens.size());
            if (round == 0) first_round.push_back(std::move(doc));
        }
    }
    // Covers the whole loop, with the counting and storing of docs, so the step times need not add
    // up to it.
    const double seconds = seconds_since(start);

    // The peak memory is read here, after the last round and before the JSON output is built. The
    // speed is null when no time was measured, which avoids a division by zero.
    Json summary = {{"load_seconds", round_to(load_seconds, 4)},
                    {"words", words},
                    {"words_per_second",
                     seconds > 0 ? Json(std::llround(double(words) / seconds)) : Json(nullptr)},
                    {"peak_memory_mb", peak_memory_mb()}};
    Json components = Json::array();
    for (std::size_t i = 0; i < times.names.size(); ++i)
        components.push_back(
            {{"name", times.names[i].toStdString()}, {"seconds", round_to(times.seconds[i], 4)}});
    summary["components"] = components;
    if (json) {
        base::json::DumpOptions options;
        // Label characters outside ASCII are written as UTF-8 instead of escapes.
        options.ensure_ascii = false;
        for (const nlp::Doc &doc : first_round) {
            Json entities = Json::array();
            for (const nlp::Entity &e : doc.ents) {
                // Offsets are relative to the doc, that is to its own line, not to the file; blank
                // lines skipped on reading get no object.
                entities.push_back({{"start", e.start_char},
                                    {"end", e.end_char},
                                    {"label", e.label.toStdString()}});
            }
            print_line(base::json::dumps(Json{{"entities", entities}}, options));
        }
        print_line(base::json::dumps(summary));
    } else {
        // The speed goes through dump() because it may be null, which reading it as a number would
        // not accept.
        std::printf(
            "load %g s, %s words/s, peak memory %g MB\n", summary["load_seconds"].get<double>(),
            summary["words_per_second"].dump().c_str(), summary["peak_memory_mb"].get<double>());
        for (std::size_t i = 0; i < times.names.size(); ++i)
            std::printf("  %-16s %9.3f s  %5.1f %%\n", qPrintable(times.names[i]), times.seconds[i],
                        seconds > 0 ? 100.0 * times.seconds[i] / seconds : 0.0);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Speed and output of the NLP runtime."));
    parser.addHelpOption();
    const QCommandLineOption pipeline(QStringLiteral("pipeline"),
                                      QStringLiteral("Pipeline folder or .whl."),
                                      QStringLiteral("DIR"));
    const QCommandLineOption text(QStringLiteral("text"),
                                  QStringLiteral("UTF-8 text, one doc per line."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption repeat(QStringLiteral("repeat"),
                                    QStringLiteral("Rounds over the text."), QStringLiteral("N"),
                                    QStringLiteral("1"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Entities and figures as JSON lines."));
    const QCommandLineOption ner_only(
        QStringLiteral("ner-only"),
        QStringLiteral("Only the tokenizer and \"ner\" (the load still reads the whole pipeline)."));
    parser.addOptions({pipeline, text, repeat, ner_only, json});
    parser.process(app);

    // toInt returns 0 and clears the flag on text that is not a number. At least one round is
    // needed, or there would be nothing to measure. Bad usage exits with 2, a failed run with 1.
    bool repeat_ok = false;
    const int rounds = parser.value(repeat).toInt(&repeat_ok);
    if (!parser.isSet(pipeline) || !parser.isSet(text) || !repeat_ok || rounds < 1) {
        std::fprintf(stderr,
                     "usage: nlp_bench --pipeline DIR --text FILE [--repeat N] [--ner-only] "
                     "[--json]\n");
        return 2;
    }
    try {
        return run(parser.value(pipeline), parser.value(text), rounds, parser.isSet(ner_only),
                   parser.isSet(json));
    } catch (const base::Error &e) {
        std::fprintf(stderr, "nlp_bench: %s: %s\n", qPrintable(e.kind()), qPrintable(e.message()));
        return 1;
    }
}
