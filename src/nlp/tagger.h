#pragma once

// The "tagger" and "morphologizer" components: a softmax layer on the shared tok2vec's output,
// one label per token. The tagger sets the fine-grained tag; the morphologizer sets POS and the
// morphological features its label stands for. Like spaCy they leave a value already set alone
// unless the component's "overwrite" (or "extend", for features) is on.

#include "nlp/component.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace nlp {

class Tagger : public Component {
public:
    enum class Kind { Tagger, Morphologizer };

    // Reads config.cfg and <name>/{cfg,model}. Throws base::RuntimeError.
    static std::unique_ptr<Tagger> load(const QString &pipeline_dir, const std::string &name,
                                        Kind kind);

    void prepare(const Doc &doc, DocRun &run) const override;
    void annotate(Doc &doc, DocRun &run) const override;

private:
    struct Label {
        QString tag;  // the tagger's label
        QString pos;  // the morphologizer's POS and features
        QString morph;
    };

    Kind kind_ = Kind::Tagger;
    bool overwrite_ = false;
    bool extend_ = false;
    Linear softmax_;  // argmax of the logits is the argmax of the softmax
    std::vector<Label> labels_;
};

}  // namespace nlp
