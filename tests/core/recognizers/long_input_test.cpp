#include "core/detectors/generic_recognizers.h"

#include "recognizer_harness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace recognizer_testing {
namespace {

// A ledger exported as one long run of comma-grouped digits (about 400 KB) used to end the
// amount pattern's search with no error, so every later amount was lost; below that size the
// search was quadratic.
TEST(LongInput, AmountsAfterALongRunOfGroupedDigitsAreFound) {
    QString text = QStringLiteral("1");
    for (int i = 0; i < 100000; ++i) text += QStringLiteral(",000");
    text += QStringLiteral("\nSaldo: € 2.345,67 e poi 99,00 EUR.");
    QElapsedTimer timer;
    timer.start();
    const std::vector<Found> found =
        found_by(core::detectors::monetary_amount_recognizer("it"), text);
    EXPECT_LT(timer.elapsed(), 20000);
    const QString money = QStringLiteral("MONETARY_AMOUNT");
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[found.size() - 2], (Found{money, QStringLiteral("€ 2.345,67"), 0.85}));
    EXPECT_EQ(found.back(), (Found{money, QStringLiteral("99,00 EUR"), 0.85}));
}

}  // namespace
}  // namespace recognizer_testing
