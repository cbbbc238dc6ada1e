// Every check-digit module against the verdicts python-stdnum gave on the same inputs
// (tools/gen_stdnum_cases.py writes them).

#include "stdnum/bic.h"
#include "stdnum/de_vat.h"
#include "stdnum/es_cif.h"
#include "stdnum/es_dni.h"
#include "stdnum/es_nie.h"
#include "stdnum/fr_tva.h"
#include "stdnum/iban.h"
#include "stdnum/it_codicefiscale.h"
#include "stdnum/it_iva.h"

#include <QString>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace {

struct Module {
    const char *name;
    std::function<bool(const QString &)> is_valid;
};

// Each name is both the key into cases.json and the suffix of the test's name, so it must match
// the file and hold only letters, digits and underscores.
const Module kModules[] = {
    {"it_codicefiscale", stdnum::it_codicefiscale::is_valid},
    {"it_iva", stdnum::it_iva::is_valid},
    {"iban", stdnum::iban::is_valid},
    {"bic", stdnum::bic::is_valid},
    {"fr_tva", stdnum::fr_tva::is_valid},
    {"de_vat", stdnum::de_vat::is_valid},
    {"es_dni", stdnum::es_dni::is_valid},
    {"es_cif", stdnum::es_cif::is_valid},
    {"es_nie", stdnum::es_nie::is_valid},
};

// The file is parsed on the first call and then shared by the tests; if it is absent or malformed,
// parse throws and the calling test fails.
const nlohmann::json &oracle_cases() {
    static const nlohmann::json cases = [] {
        std::ifstream in(VELMORA_FIXTURES_DIR "/stdnum/cases.json");
        return nlohmann::json::parse(in);
    }();
    return cases;
}

class OracleCases : public testing::TestWithParam<Module> {};

TEST_P(OracleCases, VerdictsAgreeWithPythonStdnum) {
    const Module &module = GetParam();
    // at throws when the file has no entry under this name, so a module cannot pass without cases.
    const nlohmann::json &cases = oracle_cases().at(module.name);
    ASSERT_GT(cases.size(), 100u);
    int valid = 0;
    for (const auto &c : cases) {
        // A case is a pair: the input text, then the expected verdict.
        const QString input = QString::fromStdString(c[0].get<std::string>());
        const bool expected = c[1].get<bool>();
        // true adds 1, so this counts the inputs expected to be valid.
        valid += expected;
        EXPECT_EQ(module.is_valid(input), expected)
            << "input: \"" << c[0].get<std::string>() << '"';
    }
    // Both verdicts must be represented, or the comparison proves little.
    EXPECT_GT(valid, 50);
    // The cast keeps the subtraction signed, as size() is unsigned.
    EXPECT_GT(int(cases.size()) - valid, 50);
}

INSTANTIATE_TEST_SUITE_P(Stdnum, OracleCases, testing::ValuesIn(kModules),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
