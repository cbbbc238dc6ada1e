#pragma once

// The "attribute_ruler" component: token patterns (spaCy Matcher patterns, with every attribute,
// predicate and quantifier the Matcher knows) and the attributes to set on one token of each
// match. Every pattern is matched on the doc as it comes in; the matches are then applied in
// rule order, and within a rule by position, so later rules win. The rules set TAG, POS, MORPH,
// LEMMA, DEP or NORM. Anything else, and any pattern spaCy would refuse, is refused at load time.

#include "nlp/component.h"
#include "nlp/token_matcher.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace nlp {

class AttributeRuler : public Component {
public:
    // Reads <name>/patterns; lang decides which words LIKE_NUM takes for numbers. Throws
    // base::RuntimeError.
    static std::unique_ptr<AttributeRuler> load(const QString &pipeline_dir,
                                                const std::string &name, const QString &lang);

    void annotate(Doc &doc, DocRun &run) const override;

    enum class Attr { Tag, Pos, Morph, Lemma, Dep, Norm };
    struct Rule {
        std::vector<std::pair<Attr, QString>> assign;
        int index = 0;  // the token of the match to change; negative counts from the end
    };

private:
    QString lang_;
    std::vector<MatcherPattern> patterns_;  // key = the index of the rule in rules_
    MatchAttrSet used_{};                   // the attributes the patterns read
    std::vector<Rule> rules_;
};

}  // namespace nlp
