#pragma once

// The "attribute_ruler" component: token patterns (spaCy Matcher patterns) and the attributes to
// set on one token of each match. Every pattern is matched on the doc as it comes in; the matches
// are then applied in rule order, so later rules win. Patterns are sequences of token
// descriptions without quantifiers; a description tests attributes for equality or with IN /
// NOT_IN (and, for MORPH, IS_SUBSET / IS_SUPERSET / INTERSECTS). The rules set TAG, POS, MORPH,
// LEMMA, DEP or NORM. Anything else is refused at load time.

#include "nlp/component.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace nlp {

class AttributeRuler : public Component {
public:
    // Reads <name>/patterns. Throws base::RuntimeError.
    static std::unique_ptr<AttributeRuler> load(const QString &pipeline_dir,
                                                const std::string &name);

    void annotate(Doc &doc, DocRun &run) const override;

    enum class Attr { Orth, Lower, Norm, Pos, Tag, Morph, Dep, Lemma, Shape, Prefix, Suffix,
                      IsSpace, IsPunct, IsAlpha, IsDigit, IsLower, IsUpper, IsTitle, IsStop };
    enum class Test { Equal, In, NotIn, IsSubset, IsSuperset, Intersects };
    struct Predicate {
        Attr attr;
        Test test;
        QStringList values;  // one for Equal; "1"/"0" for flags
    };
    using TokenPattern = std::vector<Predicate>;
    struct Rule {
        std::vector<std::vector<TokenPattern>> patterns;
        std::vector<std::pair<Attr, QString>> assign;
        int index = 0;  // the token of the match to change; negative counts from the end
    };

private:
    std::vector<Rule> rules_;
};

}  // namespace nlp
