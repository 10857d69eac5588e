#pragma once

// Small helpers shared by the test programs.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <dlfcn.h>

namespace TestSupport {

inline QByteArray readBytes(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

inline void writeBytes(const QString& in_cPath, const QByteArray& in_cData)
{
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    QCOMPARE(cFile.write(in_cData), qint64(in_cData.size()));
}

// A test's time bound in milliseconds, stretched by ZELK_TEST_TIME_SCALE for slower builds and machines.
inline int scaledTime(int in_nMilliseconds)
{
    return in_nMilliseconds * qMax(1, qEnvironmentVariableIntValue("ZELK_TEST_TIME_SCALE"));
}

// True when the library is loaded in this process.
inline bool isInProcess(const QString& in_cPath)
{
    void* pHandle = dlopen(QFile::encodeName(in_cPath).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle)
        dlclose(pHandle);
    return pHandle != nullptr;
}

// A function of a library that is loaded in this process already (a test-only export of a simulated
// library); null when the library is not loaded or has no such function.
template <typename F>
F loadedFunction(const QString& in_cLibrary, const char* in_pName)
{
    void* pLibrary = dlopen(QFile::encodeName(in_cLibrary).constData(), RTLD_NOW | RTLD_NOLOAD);
    F pFunction = pLibrary ? reinterpret_cast<F>(dlsym(pLibrary, in_pName)) : nullptr;
    if (pLibrary)
        dlclose(pLibrary);
    return pFunction;
}

// A program built beside the test program.
inline QString tool(const QString& in_cName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + in_cName;
}

// Runs a program to its end: its exit code, or -1 when it did not run or end.
inline int runTool(const QString& in_cProgram, const QStringList& in_cArguments, QString* out_pOut = nullptr,
                   QString* out_pErr = nullptr)
{
    QProcess process;
    process.start(in_cProgram, in_cArguments);
    if (!process.waitForFinished(scaledTime(20000)) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out_pOut)
        *out_pOut = QString::fromUtf8(process.readAllStandardOutput());
    if (out_pErr)
        *out_pErr = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

} // namespace TestSupport
