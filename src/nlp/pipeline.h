#pragma once

// A loaded spaCy v3 pipeline package (a pipeline folder, or a .whl file holding one): its
// tokenizer and its "ner" component. Loading reads config.cfg and meta.json, the tokenizer rules,
// vocab/ (vectors memory-mapped) and ner/; every shape is checked, and anything that does not fit
// raises base::RuntimeError naming the file and the problem.
//
// A .whl is extracted once into default_wheel_cache() (see nlp/wheel.h) and loaded from there;
// when the pipeline in it does not load, the extraction is removed again.
// Stop words are not part of a package: they are read from resources/nlp/stop_words/<lang>.txt
// beside the executable, and a language without a list there cannot be loaded.

#include "nlp/doc.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

namespace nlp {

// Whether a component with this factory name ("tagger", "senter", ...) can be loaded.
bool is_supported_factory(std::string_view factory);

class Pipeline {
public:
    static std::shared_ptr<const Pipeline> load(const QString &path);
    ~Pipeline();

    // Where a run's time goes: the tokenizer, then each enabled component in pipeline order.
    // A component's time is its own: what it does in the listeners it registered on the shared
    // tok2vec counts for it, not for the tok2vec that calls them.
    struct StepTimes {
        std::vector<QString> names;
        std::vector<double> seconds;  // summed over every process() call given this
    };

    // Tokenizes the text and runs the enabled components. times, when given, receives the
    // seconds of each step (its names are filled on first use).
    //
    // Thread safety: process() and tokenize() keep no state between calls (scratch buffers are
    // per thread), so one loaded pipeline serves several threads at once.
    Doc process(const QString &text, StepTimes *times = nullptr) const;
    // Only the tokenizer (no entities).
    Doc tokenize(const QString &text) const;

    const QString &lang() const;     // meta.json "lang", e.g. "it"
    const QString &name() const;     // "<lang>_<meta name>", e.g. "it_core_news_sm"
    const QString &version() const;  // meta.json "version"
    QStringList ner_labels() const;

    struct Impl;

private:
    explicit Pipeline(std::unique_ptr<Impl> impl);
    static std::shared_ptr<const Pipeline> load_folder(const QString &folder);
    std::unique_ptr<Impl> impl_;
};

}  // namespace nlp
