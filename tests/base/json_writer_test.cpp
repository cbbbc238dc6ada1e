/*
 * Checks that dumps writes the same bytes as Python's json.dumps, in the default, indented and
 * compact layouts, and that float_repr writes numbers as Python's repr does. For reading, it
 * checks that loads reports malformed, overflowing or too deeply nested input as ValueError.
 */
#include "base/json_writer.h"

#include "base/errors.h"
#include "base/number_format.h"

#include <gtest/gtest.h>

namespace {

using base::json::dumps;
using base::json::Json;

// The keys are not in alphabetical order, so the expected texts also prove that insertion order is
// kept. Non-ASCII characters appear both in a key and in a value.
Json sample() {
    Json j = Json::object();
    j["id"] = "A1B2C3D4";
    j["città"] = "€ 😀";
    j["n"] = 3;
    j["score"] = 0.85;
    j["list"] = Json::array({1, "x\n\"y\"", nullptr, true});
    j["empty"] = Json::object();
    return j;
}

TEST(JsonWriter, MatchesPythonDumpsLayouts) {
    // Expected bytes produced by Python's json.dumps on the same document.
    EXPECT_EQ(dumps(sample()),
              R"({"id": "A1B2C3D4", "citt\u00e0": "\u20ac \ud83d\ude00", "n": 3, "score": 0.85, )"
              R"("list": [1, "x\n\"y\"", null, true], "empty": {}})");
    base::json::DumpOptions pretty;
    pretty.indent = 2;
    pretty.ensure_ascii = false;
    EXPECT_EQ(dumps(sample(), pretty),
              QByteArray("{\n  \"id\": \"A1B2C3D4\",\n  \"città\": \"€ 😀\",\n  \"n\": 3,\n"
                         "  \"score\": 0.85,\n  \"list\": [\n    1,\n    \"x\\n\\\"y\\\"\",\n"
                         "    null,\n    true\n  ],\n  \"empty\": {}\n}"));
    base::json::DumpOptions compact;
    compact.item_separator = ",";
    compact.key_separator = ":";
    compact.sort_keys = true;
    EXPECT_EQ(dumps(Json{{"b", 1}, {"a", Json::array()}}, compact), R"({"a":[],"b":1})");
}

TEST(JsonWriter, FloatsUsePythonRepr) {
    // The values lie on both sides of the points where the notation changes: 0.0001 is written out
    // but 1.5e-5 gets an exponent, and so does 1e16. Whole numbers keep their .0, which marks them
    // as floats.
    const std::pair<double, const char *> cases[] = {{1.0, "1.0"},
                                                     {0.1, "0.1"},
                                                     {1e16, "1e+16"},
                                                     {1.5e-5, "1.5e-05"},
                                                     {0.0001, "0.0001"},
                                                     {-2.5, "-2.5"},
                                                     {123456789.0, "123456789.0"},
                                                     {1e22, "1e+22"}};
    for (const auto &[value, text] : cases) EXPECT_EQ(base::float_repr(value), text) << text;
}

TEST(JsonWriter, LoadsRejectsMalformedInput) {
    EXPECT_EQ(base::json::loads(R"({"a": [1, 2]})")["a"][1], 2);
    EXPECT_THROW(base::json::loads("{\"a\": "), base::ValueError);
    // This is valid JSON grammar, but the number does not fit a double, so it is refused and not
    // turned into infinity.
    EXPECT_THROW(base::json::loads(R"({"a": 1e999999})"), base::ValueError);
}

}  // namespace

namespace {

TEST(JsonLoads, NestingIsBoundedBeforeParsing) {
    const auto nested = [](int depth) {
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    };
    // The limit itself is still accepted; one level more is not.
    EXPECT_NO_THROW(base::json::loads(nested(base::json::kMaxDepth)));
    EXPECT_THROW(base::json::loads(nested(base::json::kMaxDepth + 1)), base::ValueError);
    EXPECT_THROW(base::json::loads(QByteArray(200000, '{')), base::ValueError);
}

}  // namespace
