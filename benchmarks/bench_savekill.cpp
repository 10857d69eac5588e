// Saves under a kill: a child process saves a file in a loop as the project, property and workspace saves
// do (the merging XML save; the workspace's ".bak" copy first) and is killed at a random moment, ROUNDS
// times (default 300). Counted: files not whole, backups missing or not whole, temporaries found after the
// kill and temporaries still there after the next save.
//   bench_savekill [ROUNDS] [MAX_DELAY_MS]
#include "common/Document.h"
#include "common/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kItems = 4000;

using Morvanth::Common::File::copyAtomically;

// One version of the file: every item carries the version, the last element closes the document.
bool save(const QString& in_cPath, int in_nVersion)
{
    Morvanth::XML::Document cDocument;
    auto* pRoot = cDocument.NewElement("workspace");
    cDocument.InsertEndChild(pRoot);
    for (int i = 0; i < kItems; ++i) {
        auto* pItem = cDocument.NewElement("project");
        pItem->SetAttribute("path", QStringLiteral("p%1/p%1.x2p").arg(i).toUtf8().constData());
        pItem->SetAttribute("version", in_nVersion);
        pRoot->InsertEndChild(pItem);
    }
    auto* pEnd = cDocument.NewElement("end");
    pEnd->SetAttribute("version", in_nVersion);
    pRoot->InsertEndChild(pEnd);
    return cDocument.SaveFile(in_cPath.toUtf8().constData(), true) == tinyxml2::XML_SUCCESS;
}

// Whole: it parses, holds every item and one version throughout.
bool whole(const QString& in_cPath)
{
    tinyxml2::XMLDocument cDocument;
    if (cDocument.LoadFile(in_cPath.toUtf8().constData()) != tinyxml2::XML_SUCCESS || !cDocument.RootElement())
        return false;
    const auto* pEnd = cDocument.RootElement()->FirstChildElement("end");
    if (!pEnd)
        return false;
    const int nVersion = pEnd->IntAttribute("version", -1);
    int nItems = 0;
    for (auto* pItem = cDocument.RootElement()->FirstChildElement("project"); pItem;
         pItem = pItem->NextSiblingElement("project")) {
        if (pItem->IntAttribute("version", -2) != nVersion)
            return false;
        ++nItems;
    }
    return nItems == kItems;
}

// As the workspace save does: the backup replaced by a copy of the file, then the file saved.
[[noreturn]] void saveForever(const QString& in_cPath)
{
    for (int nVersion = 1;; ++nVersion) {
        copyAtomically(in_cPath, in_cPath + QStringLiteral(".bak"));
        save(in_cPath, nVersion);
    }
}

// Every entry beside the file and its backup.
int temporaries(const QString& in_cFolder)
{
    return QDir(in_cFolder).entryList(QDir::Files | QDir::Hidden).size() - 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication cApplication(argc, argv);
    const int nRounds = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    const int nMaxDelayMs = argc > 2 ? QByteArray(argv[2]).toInt() : 40;
    QTemporaryDir cFolder;
    const QString cPath = cFolder.filePath(QStringLiteral("work.x2w"));
    if (!save(cPath, 0) || !copyAtomically(cPath, cPath + QStringLiteral(".bak")))
        return 1;
    int nCorrupt = 0, nBackupMissing = 0, nBackupCorrupt = 0, nAfterKill = 0, nAfterSave = 0;
    QElapsedTimer cTimer;
    cTimer.start();
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        const pid_t nChild = fork();
        if (nChild == 0)
            saveForever(cPath);
        usleep(useconds_t(QRandomGenerator::global()->bounded(nMaxDelayMs * 1000)));
        kill(nChild, SIGKILL);
        waitpid(nChild, nullptr, 0);
        nCorrupt += whole(cPath) ? 0 : 1;
        const bool bBackup = QFile::exists(cPath + QStringLiteral(".bak"));
        nBackupMissing += bBackup ? 0 : 1;
        nBackupCorrupt += !bBackup || whole(cPath + QStringLiteral(".bak")) ? 0 : 1;
        nAfterKill += temporaries(cFolder.path());
        copyAtomically(cPath, cPath + QStringLiteral(".bak"));
        save(cPath, -nRound - 1);
        nAfterSave += temporaries(cFolder.path());
    }
    std::printf("rounds %d in %.1f s (kill after 0..%d ms)\n", nRounds, double(cTimer.elapsed()) / 1000, nMaxDelayMs);
    std::printf("corrupt files %d, missing backups %d, corrupt backups %d\n", nCorrupt, nBackupMissing,
                nBackupCorrupt);
    std::printf("temporaries left by a kill %d, still there after the next save %d\n", nAfterKill, nAfterSave);
    return nCorrupt + nBackupMissing + nBackupCorrupt + nAfterSave == 0 ? 0 : 2;
}
