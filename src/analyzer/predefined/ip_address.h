#pragma once

#include <QString>

namespace analyzer::predefined {

// Whether the text is an IPv4 or IPv6 interface address as Python's ipaddress.ip_interface
// accepts it: strict dotted quads (no leading zeros), IPv6 with one "::" at most, an embedded
// dotted quad, a "%scope" on IPv6, and an optional "/prefix" (0-32 or 0-128).
bool is_ip_interface(const QString &text);

}  // namespace analyzer::predefined
