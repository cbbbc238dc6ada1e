/*
 * Throws a FileNotFoundError and catches it as its base OSError, to show that the kind, the
 * message and the UTF-8 text of what() survive.
 */
#include "base/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(Errors, KindAndMessageTravelWithTheException) {
    try {
        throw base::FileNotFoundError(QStringLiteral("[Errno 2] No such file: 'città.txt'"));
    } catch (const base::OSError &e) {
        EXPECT_EQ(e.kind(), "FileNotFoundError");
        EXPECT_EQ(e.message(), QStringLiteral("[Errno 2] No such file: 'città.txt'"));
        EXPECT_STREQ(e.what(), "[Errno 2] No such file: 'città.txt'");
    }
}

}  // namespace
