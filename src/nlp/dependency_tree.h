#pragma once

// What spaCy derives from a parse once it is set on a doc: left and right edges of every
// subtree, the sentence starts (the left edge of each root's subtree), and the reattachment of
// arcs the parser predicted with a lifted label ("dep||headlabel", non-projective trees).

#include "nlp/arc_eager.h"

#include <vector>

namespace nlp {

// Per token 1 where a sentence starts, -1 elsewhere, as spaCy's set_children_from_heads sets
// them (with its passes for non-projective trees).
std::vector<int> sentence_starts(const std::vector<int> &heads);

// spaCy's deprojectivize: for each label "X||Y" the token is reattached to the first token
// labelled Y found breadth-first below its current head (blank tokens skipped), and labelled X.
// is_space: per token.
void deprojectivize(DependencyParse &parse, const std::vector<bool> &is_space);

}  // namespace nlp
