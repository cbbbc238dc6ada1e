/*
 * Holds the entity recognizer to results recorded from spaCy. Both tests take a pipeline name as
 * parameter and build the Doc from the tokens in that pipeline's expected.json, so a difference in
 * tokenizing cannot reach these checks. One runs the loaded component and compares the final
 * entities exactly. The other stops earlier, at the token vectors, and allows a small tolerance,
 * which helps tell numeric drift from a wrong decision.
 */
#include "nlp/ner_component.h"

#include "base/errors.h"
#include "ner_fixtures.h"
#include "nlp/config_cfg.h"
#include "nlp/parser_model.h"
#include "nlp/vectors.h"

#include <QFile>

#include <gtest/gtest.h>

namespace nlp {
namespace {

using testing::doc_from_expected;
using testing::read_json_file;
using testing::tiny_pipeline_dir;

// Picks the text by the first two letters of the pipeline name: "it_smlike" and "it_mdlike" both
// read it.txt.
QString committed_text(const std::string &pipeline) {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/text/%1.txt")
                   .arg(QString::fromStdString(pipeline.substr(0, 2))));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll());
}

class TinyPipelineNer : public ::testing::TestWithParam<std::string> {};

// Given spaCy's own tokens, the entities must be spaCy's exactly.
TEST_P(TinyPipelineNer, EntitiesEqualSpacys) {
    const QString dir = tiny_pipeline_dir(GetParam());
    const auto expected = read_json_file(dir + QStringLiteral("/expected.json"));
    // read_json_file returns null for a file it cannot open; without this stop, the lookups below
    // would throw instead of failing cleanly.
    ASSERT_FALSE(expected.is_null());
    Doc doc = doc_from_expected(committed_text(GetParam()), expected);
    const auto ner = NerComponent::load(dir);
    ner->annotate(doc);

    // Flattening each entity to one line, in the form "PER 0-11 tokens 0-2", lets a single
    // comparison cover label, both kinds of offsets, order and count, and keeps a failure
    // readable.
    std::vector<std::string> got, want;
    for (const Entity &e : doc.ents)
        got.push_back(e.label.toStdString() + " " + std::to_string(e.start_char) + "-" +
                      std::to_string(e.end_char) + " tokens " + std::to_string(e.start_token) +
                      "-" + std::to_string(e.end_token));
    for (const auto &e : expected.at("ents"))
        want.push_back(e.at("label").get<std::string>() + " " +
                       std::to_string(e.at("start_char").get<int>()) + "-" +
                       std::to_string(e.at("end_char").get<int>()) + " tokens " +
                       std::to_string(e.at("start").get<int>()) + "-" +
                       std::to_string(e.at("end").get<int>()));
    EXPECT_EQ(got, want);
}

// The token vectors behind the decisions, at both ends of the doc where the encoder's padding
// takes part, equal thinc's within float rounding.
TEST_P(TinyPipelineNer, TokenVectorsEqualThincsAtTheEdges) {
    const QString dir = tiny_pipeline_dir(GetParam());
    const auto expected = read_json_file(dir + QStringLiteral("/expected.json"));
    const Doc doc = doc_from_expected(committed_text(GetParam()), expected);
    const auto config = ParserModelConfig::read(
        ConfigCfg::load(dir + QStringLiteral("/config.cfg")), "components.ner.model");
    // The model receives a plain pointer, so the loaded vectors are held in a local declared
    // before it; without static vectors that pointer is null.
    const auto vectors = config.tok2vec.include_static_vectors
                             ? Vectors::load(dir + QStringLiteral("/vocab"))
                             : nullptr;
    const ParserModel model = ParserModel::load(
        ThincModel::load(dir + QStringLiteral("/ner/model")), config, vectors.get());
    const Matrix got = model.token_vectors(doc.tokens);
    ASSERT_EQ(expected.at("token_vectors").size(), 8u);
    for (const auto &[row, values] : expected.at("token_vectors").items()) {
        // Rows are keyed by token index written as a string.
        const int t = std::stoi(row);
        ASSERT_EQ(static_cast<std::size_t>(got.cols()), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const float want = values[i].get<float>();
            // The tolerance is absolute up to magnitude 1 and relative above it: 1e-4 for 0.3, but
            // 5e-4 for 5.0.
            EXPECT_NEAR(got(t, Eigen::Index(i)), want, 1e-4f * std::max(1.0f, std::abs(want)))
                << "token " << t << " feature " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TinyPipelineNer,
                         ::testing::ValuesIn(testing::tiny_pipeline_names()));

}  // namespace
}  // namespace nlp
