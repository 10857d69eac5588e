#pragma once

#include "ShippedKit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Kits of the plug-in tests: the demo kit, kits made from its description, and registration through kitreg in
// the registry file that ZELK_REGISTRY_FILE names (inherited by the tools).
namespace SandboxKits {

inline bool run(const QString& in_cProgram, const QStringList& in_cArguments)
{
    QProcess cProcess;
    cProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    cProcess.start(in_cProgram, in_cArguments);
    return cProcess.waitForFinished(TestSupport::scaledTime(30000)) && cProcess.exitStatus() == QProcess::NormalExit
           && cProcess.exitCode() == 0;
}

// kitreg add|remove FOLDER.
inline bool kitreg(const QString& in_cCommand, const QString& in_cFolder)
{
    return run(QStringLiteral(KITREG_PROGRAM), {in_cCommand, in_cFolder});
}

// A kit folder holding the demo kit's description with another identity and name, stamped.
inline bool writeKit(const QString& in_cFolder, const QString& in_cUuid, const QString& in_cName)
{
    QFile cDemo(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)) + "/sdk.xml");
    if (!cDemo.open(QIODevice::ReadOnly) || !QDir().mkpath(in_cFolder))
        return false;
    QString cText = QString::fromUtf8(cDemo.readAll());
    cText.replace(QStringLiteral("{74DEA6CD-FE2A-463D-8901-05AADE376796}"), in_cUuid);
    cText.replace(QStringLiteral("<name>Simulated Demo Kit</name>"), QStringLiteral("<name>%1</name>").arg(in_cName));
    const QString cPath = in_cFolder + QStringLiteral("/sdk.xml");
    QFile cFile(cPath);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cText.toUtf8()) < 0)
        return false;
    cFile.close();
    return run(QStringLiteral(KITSTAMP_PROGRAM), {cPath});
}

} // namespace SandboxKits
