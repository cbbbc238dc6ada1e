/*
 * Runs the linked GoogleTest tests under a QCoreApplication, with the isolated environment built
 * first and destroyed last.
 */
#include "isolated_environment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    test_support::IsolatedEnvironment environment;
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
