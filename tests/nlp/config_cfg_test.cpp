/*
 * Parses small config texts held in memory and checks the typed getters and the error messages.
 * The first test reads one text that mixes JSON literals, lists, bare words and ${...} references.
 * The second feeds faulty texts, where the error may come from parsing or from the lookup after
 * it, so both steps run inside one checked call.
 */
#include "nlp/config_cfg.h"

#include "base/errors.h"
#include "expect_error.h"

#include <gtest/gtest.h>

namespace nlp {
namespace {

const char *kConfig = R"([paths]
vectors = "corpus/vectors"
name = "tiny"

[system]
seed = 0

[components.ner.model]
@architectures = "spacy.TransitionBasedParser.v2"
hidden_width = ${components.ner.model.tok2vec:width}
use_upper = true
nO = null
# a comment
[components.ner.model.tok2vec]
width = 96
rows = [5000,1000,
    2500,2500]
attrs = ["NORM","PREFIX"]
copy = ${components.ner.model.tok2vec.rows}
path = "${paths.vectors}/${paths.name}.bin"
plain = not json
)";

TEST(ConfigCfg, ReadsSectionsValuesAndInterpolations) {
    const ConfigCfg cfg =
        ConfigCfg::parse(QString::fromUtf8(kConfig), QStringLiteral("config.cfg"));
    const std::string model = "components.ner.model", t2v = "components.ner.model.tok2vec";
    EXPECT_TRUE(cfg.has_section(t2v));
    // A section exists only if its own header is written: [components.ner.model] does not create
    // its parent.
    EXPECT_FALSE(cfg.has_section("components.ner"));
    EXPECT_EQ(cfg.string(model, "@architectures"), "spacy.TransitionBasedParser.v2");
    EXPECT_EQ(cfg.integer(model, "hidden_width"), 96);  // typed value through "${a:b}"
    EXPECT_TRUE(cfg.boolean(model, "use_upper"));
    EXPECT_TRUE(cfg.value(model, "nO").is_null());
    // The list runs over two lines in the text; the indented second line continues the value.
    EXPECT_EQ(cfg.integer_list(t2v, "rows"), (std::vector<std::int64_t>{5000, 1000, 2500, 2500}));
    EXPECT_EQ(cfg.integer_list(t2v, "copy"), cfg.integer_list(t2v, "rows"));  // "${a.b}"
    EXPECT_EQ(cfg.string_list(t2v, "attrs"), (std::vector<std::string>{"NORM", "PREFIX"}));
    // References inside a quoted string are spliced into it as text.
    EXPECT_EQ(cfg.string(t2v, "path"), "corpus/vectors/tiny.bin");
    // A value that is not valid JSON is kept as a raw string instead of raising.
    EXPECT_EQ(cfg.string(t2v, "plain"), "not json");
    // find reports a missing key with an empty optional, where integer raises.
    EXPECT_FALSE(cfg.find(t2v, "depth").has_value());
}

TEST(ConfigCfg, ErrorsNameTheFileAndTheProblem) {
    struct Case {
        const char *text;
        const char *section;
        const char *key;
        const char *message;
    };
    const Case cases[] = {
        {"[a]\nx = 1\n", "a", "y", "config.cfg: [a] has no value \"y\""},
        {"[a]\nx = \"1\"\n", "a", "x", "config.cfg: [a] x should be an integer"},
        {"[a]\nx = ${b.y}\n", "a", "x", "config.cfg: \"${b.y}\" refers to a missing value"},
        {"[a]\nx = ${a.y}\ny = ${a.x}\n", "a", "x", "interpolation does not end"},
        {"x = 1\n", nullptr, nullptr,
         "config.cfg: line 1: expected \"key = value\" inside a section"},
        {"[a\n", nullptr, nullptr, "config.cfg: line 1: malformed section header"},
    };
    for (const Case &c : cases) {
        const QString message = test_support::error_message<base::RuntimeError>([&] {
            const ConfigCfg cfg =
                ConfigCfg::parse(QString::fromUtf8(c.text), QStringLiteral("config.cfg"));
            // Cases with a null section expect parse to raise, so they have nothing to look up.
            if (c.section) cfg.integer(c.section, c.key);
        });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
    }
}

}  // namespace
}  // namespace nlp
