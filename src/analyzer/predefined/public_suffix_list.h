#pragma once

// The ICANN section of the Public Suffix List shipped in resources/analyzer (a snapshot of
// Debian's "publicsuffix" package, 20230209); never fetched. A missing file throws
// base::FileNotFoundError when the first e-mail or URL recognizer is built.

#include <QString>

#include <QStringList>

namespace analyzer::predefined {

// The section's rules, lower-cased, in file order ("com", "*.ck", "!www.ck").
const QStringList &icann_rules();

// Whether the host ends in a public suffix with at least one label before it.
bool has_registrable_domain(const QString &host);

}  // namespace analyzer::predefined
