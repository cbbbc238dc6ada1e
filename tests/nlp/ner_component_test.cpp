#include "nlp/ner_component.h"

#include "base/errors.h"
#include "ner_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

namespace nlp {
namespace {

using testing::doc_from_expected;
using testing::read_json_file;
using testing::tiny_pipeline_dir;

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
    ASSERT_FALSE(expected.is_null());
    Doc doc = doc_from_expected(committed_text(GetParam()), expected);
    const auto ner = NerComponent::load(dir);
    ner->annotate(doc);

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

INSTANTIATE_TEST_SUITE_P(AllLanguages, TinyPipelineNer,
                         ::testing::ValuesIn(testing::tiny_pipeline_names()));

}  // namespace
}  // namespace nlp
