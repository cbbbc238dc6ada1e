#pragma once

// The moves file of spaCy's transition-based components (ner/moves, parser/moves): a msgpack
// map whose "moves" is a JSON text {action code: {label: freq}}, and the order in which spaCy
// turns it into the actions the model's output rows follow.

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace nlp {

// The "moves" JSON text of a moves file. Throws base::RuntimeError naming the file.
std::string read_moves_json(const QString &path);

// (action code, label) pairs in the order spaCy adds them: action codes in sorted order, labels
// by descending (freq, label); labels with a negative frequency (added after training) go last,
// in the same order, for each action they were listed under. Codes must lie in [0, n_codes).
// Duplicates are dropped; accept filters the pairs a system never adds.
using MoveLabel = std::pair<int, std::string>;
std::vector<MoveLabel> ordered_moves(const std::string &json, int n_codes, const QString &source,
                                     bool (*accept)(const MoveLabel &) = nullptr);

}  // namespace nlp
