#include "vrn/build_deploy_run/OverwrittenCode.h"

#include "vrn/build_deploy_run/ElfCodeRanges.h"

#include <QDir>
#include <QHash>

namespace Morvanth {
namespace Vrn {

QStringList OverwrittenCode::messages(const Debugger::ELFlist& in_cDeployed, const Debugger::ELFlist& in_cLoaded,
                                      const QString& in_cDevice)
{
    QHash<QString, ElfCodeRanges> cRanges;
    const auto rangesOf = [&cRanges](const std::string& in_cFile) -> const ElfCodeRanges& {
        const QString cFile = QString::fromStdString(in_cFile);
        auto it = cRanges.find(cFile);
        if (it == cRanges.end()) {
            it = cRanges.insert(cFile, ElfCodeRanges());
            it->read(cFile);
        }
        return *it;
    };
    // Older files first: those still held, then the ones this deploy wrote, in order.
    Debugger::ELFlist cBefore;
    for (const Debugger::ELF& cFile : in_cLoaded)
        if (!in_cDeployed.contains(cFile) && !cBefore.contains(cFile))
            cBefore.append(cFile);
    QStringList cMessages;
    for (const Debugger::ELF& cNew : in_cDeployed) {
        QStringList cOver;
        for (const Debugger::ELF& cOld : qAsConst(cBefore))
            if (cOld.core == cNew.core && cOld.file != cNew.file && rangesOf(cNew.file).overlaps(rangesOf(cOld.file)))
                cOver << QDir::toNativeSeparators(QString::fromStdString(cOld.file));
        cBefore.append(cNew);
        cOver.removeDuplicates();
        if (!cOver.isEmpty())
            cMessages << tr("Deploy: %1 was written onto the core %2 of %3 over code that %4 still describes for that "
                            "core; the debugger would show that source for the new program.")
                             .arg(QDir::toNativeSeparators(QString::fromStdString(cNew.file)),
                                  QString::fromStdString(cNew.core), in_cDevice, cOver.join(QStringLiteral(", ")));
    }
    return cMessages;
}

} // namespace Vrn
} // namespace Morvanth
