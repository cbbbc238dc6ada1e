#pragma once

// The result of running a pipeline over a text: tokens and named entities.
// All offsets and lengths count Unicode code points.
//
// Sentence starts are not computed by this runtime (there is no dependency parser or sentence
// recognizer): a Doc carries no sentence boundaries.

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
    QString lemma;  // lower-cased text until a lemmatizer exists
    QString prefix;
    QString suffix;
    QString shape;
    bool is_space = false;
    bool is_punct = false;
    bool is_stop = false;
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
};

}  // namespace nlp
