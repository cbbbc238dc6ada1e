#pragma once

// What the NLP engine hands the recognizers: the entities of the NER pipeline, already renamed to
// entity types, and the tokens the context rule reads. Offsets are code points.

#include <QString>

#include <vector>

namespace analyzer {

struct NlpToken {
    QString text;
    qsizetype idx = 0;
    qsizetype length = 0;
    QString lemma;
    bool is_stop = false;
    bool is_punct = false;
};

struct NlpEntity {
    QString entity_type;
    qsizetype start = 0;
    qsizetype end = 0;
    double score = 0.0;
};

struct NlpArtifacts {
    std::vector<NlpEntity> entities;
    std::vector<NlpToken> tokens;
    QString language;
};

}  // namespace analyzer
