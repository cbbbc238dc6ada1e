// Opt-in: the published pipeline wheels that tools/fetch_real_wheels.py downloaded, loaded as
// .whl files and run end to end (tokenizer and entities) against spaCy's full pipeline.

#include "nlp/pipeline.h"

#include "ner_fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// An unset variable and one set to the empty string both give the folder compiled into the test,
// so the override takes effect only with a value in it.
QString wheel_cache() {
    const QString env = qEnvironmentVariable("VELMORA_NLP_WHEELS");
    return env.isEmpty() ? QStringLiteral(VELMORA_NLP_WHEELS_DIR) : env;
}

TEST(RealWheelPipelines, TokensAndEntitiesEqualSpacys) {
    const QDir cache(wheel_cache());
    // Sorting by name gives the wheels the same order in each run, which matters because a failed
    // ASSERT below ends the test before the later ones.
    const QStringList expected_files =
        cache.entryList({QStringLiteral("*.expected.json")}, QDir::Files, QDir::Name);
    if (expected_files.isEmpty()) {
        GTEST_SKIP() << "no downloaded pipeline wheels in " << cache.path().toStdString()
                     << " (run tools/fetch_real_wheels.py)";
    }
    for (const QString &name : expected_files) {
        SCOPED_TRACE(name.toStdString());
        const auto expected = nlp::testing::read_json_file(cache.filePath(name));
        // The expected file names its own wheel, relative to the cache folder, so the results and
        // the wheel they came from stay paired.
        const auto pipeline = nlp::Pipeline::load(
            cache.filePath(QString::fromStdString(expected.at("wheel").get<std::string>())));
        // The sample text is picked by the language the loaded pipeline reports. The expected
        // offsets refer to that same text, so editing it means fetching the results again.
        QFile text_file(
            QStringLiteral(VELMORA_FIXTURES_DIR "/nlp/text/%1.txt").arg(pipeline->lang()));
        ASSERT_TRUE(text_file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(text_file.readAll());

        const nlp::Doc doc = pipeline->process(text);
        const nlp::Doc want = nlp::testing::doc_from_expected(text, expected);
        // Equal sizes are asserted first because the loop indexes both lists with the same i.
        ASSERT_EQ(doc.tokens.size(), want.tokens.size());
        for (std::size_t i = 0; i < doc.tokens.size(); ++i) {
            const nlp::Token &a = doc.tokens[i];
            const nlp::Token &b = want.tokens[i];
            // The message shows only text and offset, so if these look equal in a failure, the
            // difference is in one of the other attributes, such as norm or shape.
            ASSERT_TRUE(a.text == b.text && a.idx == b.idx && a.whitespace == b.whitespace &&
                        a.norm == b.norm && a.prefix == b.prefix && a.suffix == b.suffix &&
                        a.shape == b.shape && a.is_space == b.is_space &&
                        a.is_punct == b.is_punct && a.is_stop == b.is_stop)
                << "token " << i << " \"" << a.text.toStdString() << "\" at " << a.idx
                << ", spaCy has \"" << b.text.toStdString() << "\" at " << b.idx;
        }
        // The keys have to be those of the expected file, as the two JSON arrays are compared
        // whole, entity order included.
        nlohmann::json ents = nlohmann::json::array();
        for (const nlp::Entity &e : doc.ents) {
            ents.push_back({{"label", e.label.toStdString()},
                            {"start_char", e.start_char},
                            {"end_char", e.end_char},
                            {"start", e.start_token},
                            {"end", e.end_token}});
        }
        EXPECT_EQ(ents, expected.at("full_pipeline").at("ents"));
    }
}

}  // namespace
