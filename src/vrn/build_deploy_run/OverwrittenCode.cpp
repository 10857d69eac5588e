/*
 * Compares the code ranges of symbol files core by core to find which ones a deploy wrote over,
 * and remembers the outcome for later debug sessions. messages() only computes: it fills the
 * caller's list of overwritten files and returns the texts, without touching the remembered set.
 * noteDeploy() takes such a list and updates the set, and isOverwritten() reads it. The set lives
 * as long as the process and is not saved.
 */
#include "vrn/build_deploy_run/OverwrittenCode.h"

#include "vrn/build_deploy_run/ElfCodeRanges.h"

#include <QDir>
#include <QHash>
#include <QPair>
#include <QSet>

namespace Morvanth {
namespace Vrn {

namespace {

// The files (core and path) whose code a deploy of this process wrote over; GUI thread only.
QSet<QPair<QString, QString>>& overwrittenFiles()
{
    static QSet<QPair<QString, QString>> s_cFiles;
    return s_cFiles;
}

// The core is part of the key, so one file deployed to two cores has two entries that are marked
// and cleared separately.
QPair<QString, QString> keyOf(const Debugger::ELF& in_cFile)
{
    return {QString::fromStdString(in_cFile.core), QString::fromStdString(in_cFile.file)};
}

} // namespace

QStringList OverwrittenCode::noteDeploy(const Debugger::ELFlist& in_cDeployed, const Debugger::ELFlist& in_cOverwritten)
{
    // Marks of the deployed files go first: their code is on the core again, whatever an earlier
    // deploy did to it.
    for (const Debugger::ELF& cFile : in_cDeployed)
        overwrittenFiles().remove(keyOf(cFile));
    QStringList cMessages;
    for (const Debugger::ELF& cFile : in_cOverwritten) {
        // A file that is already marked gives no second text; it is announced again only after a
        // deploy of it has cleared the mark.
        if (in_cDeployed.contains(cFile) || overwrittenFiles().contains(keyOf(cFile)))
            continue;
        overwrittenFiles().insert(keyOf(cFile));
        cMessages << tr("Debug: the next session leaves %1 out for the core %2: its code there was overwritten.")
                         .arg(QDir::toNativeSeparators(QString::fromStdString(cFile.file)), QString::fromStdString(cFile.core));
    }
    return cMessages;
}

bool OverwrittenCode::isOverwritten(const Debugger::ELF& in_cFile)
{
    return overwrittenFiles().contains(keyOf(in_cFile));
}

QStringList OverwrittenCode::messages(const Debugger::ELFlist& in_cDeployed, const Debugger::ELFlist& in_cLoaded,
                                      const QString& in_cDevice, Debugger::ELFlist* out_pOverwritten,
                                      const Debugger::ELFlist& in_cWrittenBefore)
{
    // Each file is read once per call, however many others it is compared with. The entry is
    // inserted before read(), so a file that cannot be read is not tried again.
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
    // Loaded files that are also deployed are left out here; they join the list after their own
    // turn below, so that a new file meets only older ones.
    for (const Debugger::ELF& cFile : in_cLoaded)
        if (!in_cDeployed.contains(cFile) && !cBefore.contains(cFile))
            cBefore.append(cFile);
    QStringList cMessages;
    for (const Debugger::ELF& cNew : in_cDeployed) {
        QStringList cOver;
        QStringList cReplaced;
        for (const Debugger::ELF& cOld : qAsConst(cBefore)) {
            // The overlap test stands last because it reads files; another core or the same path
            // settles the matter without that.
            if (cOld.core != cNew.core || cOld.file == cNew.file || !rangesOf(cNew.file).overlaps(rangesOf(cOld.file)))
                continue;
            (in_cWrittenBefore.contains(cOld) ? cReplaced : cOver) << QDir::toNativeSeparators(QString::fromStdString(cOld.file));
            if (out_pOverwritten && !out_pOverwritten->contains(cOld))
                out_pOverwritten->append(cOld);
        }
        // The last writer wins. If A, B and A again are written over each other, B's turn lists A,
        // then A's second turn lists B and takes A off, which leaves only B.
        if (out_pOverwritten)
            out_pOverwritten->removeAll(cNew);
        cBefore.append(cNew);
        cOver.removeDuplicates();
        cReplaced.removeDuplicates();
        if (!cReplaced.isEmpty())
            cMessages << tr("Deploy: %1 was written onto the core %2 of %3 over %4, deployed before it in this run: "
                            "that program is overwritten on %2 and does not run.")
                             .arg(QDir::toNativeSeparators(QString::fromStdString(cNew.file)),
                                  QString::fromStdString(cNew.core), in_cDevice, cReplaced.join(QStringLiteral(", ")));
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
