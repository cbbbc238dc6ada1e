#pragma once

#include <QString>

namespace analyzer::predefined {

// The fewest characters standing for digits that a number the phone matcher finds for `region`
// holds when it is written without a plus sign; 1 for a region it does not know.
int phone_min_digits_without_plus(const QString &region);

}  // namespace analyzer::predefined
