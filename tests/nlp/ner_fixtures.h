#pragma once

// Tiny trained pipelines and what spaCy computed on them (tests/fixtures/nlp/pipelines).

#include "nlp/doc.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace nlp::testing {

// "it_smlike", "it_mdlike", ... for the five languages.
std::vector<std::string> tiny_pipeline_names();
QString tiny_pipeline_dir(const std::string &name);

nlohmann::json read_json_file(const QString &path);
// A Doc holding spaCy's tokens (with their attributes) as listed in an expected.json.
Doc doc_from_expected(const QString &text, const nlohmann::json &expected);

}  // namespace nlp::testing
