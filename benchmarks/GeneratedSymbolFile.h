#pragma once

// A large symbol file for the benchmarks: 10,000 functions in 1,000 units of 10 compile folders
// ("/build/part1" .. "/build/part10"); every unit's source exists below <folder>/src, and the file is
// <folder>/src/build/big.elf.
#include "DebugInfo.h"
#include "SymbolFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <string>

namespace GeneratedSymbolFile {

// The path of the written file; empty when it could not be written.
inline std::string write(const QString& in_cFolder)
{
    Sim::DebugInfo cDebug;
    for (uint32_t nFolder = 1; nFolder <= 10; ++nFolder)
        cDebug.folders.push_back({nFolder, "/build/part" + std::to_string(nFolder)});
    uint32_t nAddress = 0;
    for (uint32_t nUnit = 1; nUnit <= 1000; ++nUnit) {
        const uint32_t nFolder = (nUnit - 1) / 100 + 1;
        const std::string cName = "unit" + std::to_string(nUnit) + ".c";
        cDebug.units.push_back({nUnit, nFolder, 0, cDebug.folders[nFolder - 1].path + "/" + cName});
        const QString cLocal = in_cFolder + "/src/build/part" + QString::number(nFolder);
        QDir().mkpath(cLocal);
        QFile(cLocal + "/" + QString::fromStdString(cName)).open(QIODevice::WriteOnly);
        for (uint32_t nFunction = 0; nFunction < 10; ++nFunction, nAddress += 8) {
            cDebug.lines.push_back({nAddress, nUnit, nFunction * 3 + 1});
            cDebug.functions.push_back({uint32_t(cDebug.functions.size() + 1), nUnit, nAddress, nAddress + 8,
                                        nFunction * 3 + 1, "f" + std::to_string(cDebug.functions.size())});
        }
    }
    Sim::SymbolFile cFile;
    cFile.sections.push_back({".text", 0, 0, std::vector<uint8_t>(nAddress, 1)});
    cFile.signature = cFile.imageSignature();
    cDebug.write(cFile.records);
    const std::string cElf = (in_cFolder + "/src/build/big.elf").toStdString();
    return cFile.save(cElf) ? cElf : std::string();
}

} // namespace GeneratedSymbolFile
