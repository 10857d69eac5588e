#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Runs a QtTest class in an offscreen QApplication whose IDE configuration folder is a fresh
// temporary folder. Qt's own settings (the file dialog's history among them) go to Qt's test locations,
// not into the user's configuration.
#define HOST_GUI_TEST_MAIN(TestClass)                                                  \
    int main(int argc, char** argv)                                                    \
    {                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                       \
        QTemporaryDir cConfig;                                                         \
        qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));             \
        QStandardPaths::setTestModeEnabled(true);                                      \
        QApplication cApplication(argc, argv);                                         \
        TestClass cTest;                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                     \
        return QTest::qExec(&cTest, argc, argv);                                       \
    }
