/*
 * Runs the GUI tests on Qt's offscreen platform with the user's folders replaced by temporary
 * ones.
 */
#include "isolated_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Declared first, so it outlives the application and its folder is there for the screen file.
    test_support::IsolatedEnvironment environment;
    // A desktop-sized screen: windows are sized to fit the screen, and the offscreen platform's
    // own is 800 x 800.
    const QString screens = QDir(environment.root()).filePath(QStringLiteral("screens.json"));
    QFile config(screens);
    if (config.open(QIODevice::WriteOnly))
        config.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920,
                         "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    // QApplication picks its platform while it is constructed, so the variable must be set, and
    // the file closed, before that.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toUtf8());
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
