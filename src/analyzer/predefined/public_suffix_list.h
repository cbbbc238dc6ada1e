#pragma once

// The ICANN section of the Public Suffix List, read from the system's copy (Debian package
// "publicsuffix"); never fetched.

#include <QString>

#include <QStringList>

namespace analyzer::predefined {

// The section's rules, lower-cased, in file order ("com", "*.ck", "!www.ck").
const QStringList &icann_rules();

// Whether the host ends in a public suffix with at least one label before it.
bool has_registrable_domain(const QString &host);

}  // namespace analyzer::predefined
