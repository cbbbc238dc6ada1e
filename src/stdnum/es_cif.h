#pragma once

// Spanish company tax code (CIF): an organisation letter, seven digits (province and sequence)
// and a control character that is a digit or a letter A-J.

#include <QString>

namespace stdnum::es_cif {

// Blanks and hyphens removed, upper-cased (as for the DNI).
QString compact(const QString &number);
bool is_valid(const QString &number);

}  // namespace stdnum::es_cif
