#pragma once

#include <QString>

namespace base {

// Python's repr of a float: the shortest digits that read back to the same value, written in
// fixed notation for exponents from -4 to 15 ("0.0001", "123.0") and in scientific notation
// otherwise ("1e-05", "1.5e+16"); "nan", "inf", "-inf".
QString float_repr(double value);

}  // namespace base
