#pragma once

// Checks that a call fails with a given kind of error, and hands back what it said:
//
//     EXPECT_EQ(test_support::error_message<base::KeyError>([&] { session.update_alias(...); }),
//               "Mappatura non trovata: LOCATION / Mario");
//
// A call that returns, or that throws anything else, is recorded as a failure at the caller's
// line, and the answer is a text that no expected message equals.

#include "base/errors.h"

#include <QString>

#include <gtest/gtest.h>

#include <exception>
#include <source_location>
#include <utility>

namespace test_support {

// What a failing call threw: its kind name ("ValueError") and its message.
struct Thrown {
    QString kind;
    QString message;
};

template <class Expected = base::Error, class Call>
Thrown thrown_by(Call &&call, std::source_location where = std::source_location::current()) {
    const auto fail = [&](const QString &what) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "the call should fail with the expected error kind; " << what.toStdString();
        return Thrown{QStringLiteral("<none>"), QStringLiteral("<%1>").arg(what)};
    };
    try {
        call();
    } catch (const Expected &error) {
        return {error.kind(), error.message()};
    } catch (const std::exception &error) {
        const auto *known = dynamic_cast<const base::Error *>(&error);
        return fail(QStringLiteral("got %1: %2")
                        .arg(known ? known->kind() : QStringLiteral("an exception"),
                             QString::fromUtf8(error.what())));
    }
    return fail(QStringLiteral("the call succeeded"));
}

// The message of the `Expected` error that `call` throws.
template <class Expected = base::Error, class Call>
QString error_message(Call &&call, std::source_location where = std::source_location::current()) {
    return thrown_by<Expected>(std::forward<Call>(call), where).message;
}

}  // namespace test_support
