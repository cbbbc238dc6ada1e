#include "isolated_environment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    test_support::IsolatedEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
