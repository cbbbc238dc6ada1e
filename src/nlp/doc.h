#pragma once

// The result of running a pipeline over a text: tokens and named entities.
// All offsets and lengths count Unicode code points.
//
// The components that ran decide which fields carry values: without a parser every sent_start
// but the first is 0 (unknown) and head is the token itself; without a tagger or morphologizer
// pos, tag and morph are empty; without a lemmatizer lemma is empty.

#include <QString>

#include <vector>

namespace nlp {

struct Token {
    QString text;
    qsizetype idx = 0;        // offset of the first code point in Doc::text
    qsizetype length = 0;     // code points
    bool whitespace = false;  // followed by one trailing blank
    QString norm;
    QString lower;
    QString lemma;
    QString prefix;
    QString suffix;
    QString shape;
    bool is_space = false;
    bool is_punct = false;
    bool is_stop = false;
    QString pos;    // universal part of speech, "NOUN"
    QString tag;    // fine-grained tag
    QString morph;  // "Gender=Fem|Number=Sing", features in spaCy's order
    bool morph_set = false;  // a component set morph (perhaps to no features)
    QString dep;    // dependency label; "ROOT" for a sentence root
    int head = 0;   // index of the head token; the token itself for a root
    int sent_start = 0;  // 1 starts a sentence, -1 does not, 0 unknown
};

struct Entity {
    QString label;
    qsizetype start_char = 0;  // code points
    qsizetype end_char = 0;    // code points, exclusive
    int start_token = 0;
    int end_token = 0;  // exclusive
};

struct Doc {
    QString text;
    std::vector<Token> tokens;
    std::vector<Entity> ents;
    bool ents_set = false;  // a "ner" ran: tokens outside ents are outside any entity
};

}  // namespace nlp
