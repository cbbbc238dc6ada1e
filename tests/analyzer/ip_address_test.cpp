/*
 * Holds a table of address texts, each with the verdict expected of is_ip_interface, and runs them
 * in one loop so that a failure names the text that caused it.
 */
#include "analyzer/predefined/ip_address.h"

#include <gtest/gtest.h>

namespace {

TEST(IpAddress, ParsesInterfacesAsStrictlyAsPythonsIpaddress) {
    // Near misses sit beside valid forms: a leading zero fails even in the IPv4 tail of an IPv6
    // address, and "::" may stand for a single group, as after seven.
    const std::pair<const char *, bool> cases[] = {
        {"192.168.1.10", true},
        {"10.0.0.1/24", true},
        {"0.0.0.0/0", true},
        {"192.168.01.1", false},
        {"256.1.1.1", false},
        {"1.2.3.4/33", false},
        {"1.2.3", false},
        {"::", true},
        {"::1", true},
        {"fe80::1%eth0", true},
        {"fe80::1%", false},
        {"2001:db8::ff00:42:8329", true},
        {"2001:db8::1::2", false},
        {"1:2:3:4:5:6:7:8", true},
        {"1:2:3:4:5:6:7:8:9", false},
        {"1:2:3:4:5:6:7", false},
        {"::ffff:192.0.2.1", true},
        {"::ffff:192.0.2.01", false},
        {"2001:db8::/129", false},
        {"2001:db8::/64", true},
        {"12:30:45", false},
        {"12345::", false},
        {"1:2:3:4:5:6:7::", true},
        {"FE80::ABCD", true},
    };
    for (const auto &[text, valid] : cases) {
        EXPECT_EQ(analyzer::predefined::is_ip_interface(QString::fromLatin1(text)), valid) << text;
    }
}

}  // namespace
