#pragma once

// Reads a pipeline's serialized tokenizer (the msgpack file "tokenizer": the five patterns,
// the special cases and faster_heuristics). Any malformed content raises base::RuntimeError
// naming the file and what is wrong.

#include "nlp/tokenizer.h"

#include <QString>

#include <memory>
#include <string_view>

namespace nlp {

TokenizerRules parse_tokenizer_rules(std::string_view data, const QString &source);
std::unique_ptr<Tokenizer> load_tokenizer(const QString &path);

}  // namespace nlp
