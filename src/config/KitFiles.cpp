#include "config/KitFiles.h"

#include "common/FileFunctions.h"
#include "platform/ProgramName.h"

#include <QDir>
#include <QCoreApplication>

#include <tinyxml2.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace Morvanth::Config {

namespace {
// The folder without a final '/', so that the listed paths read folder + '/' + name.
std::string withoutFinalSlash(const std::string& in_cFolder)
{
    return in_cFolder.size() > 1 && in_cFolder.back() == '/' ? in_cFolder.substr(0, in_cFolder.size() - 1)
                                                              : in_cFolder;
}
} // namespace

std::string joinPath(const std::string& in_cFolder, const std::string& in_cName)
{
    if (!in_cFolder.empty() && in_cFolder.back() == '/')
        return in_cFolder + in_cName;
    return in_cFolder + '/' + in_cName;
}

std::vector<std::string> listDescriptionFiles(const std::string& in_cFolder)
{
    std::vector<std::string> files;
    Common::File::findFiles(withoutFinalSlash(in_cFolder), "*.xml", files);
    return files;
}

std::vector<std::string> listSubFolders(const std::string& in_cFolder)
{
    std::vector<std::string> folders;
    Common::File::listFolders(withoutFinalSlash(in_cFolder), folders);
    return folders;
}

std::string mergeDumpPath(const std::string& in_cFolder)
{
    return joinPath(in_cFolder, Platform::programBaseName().toStdString() + ".merge.chk");
}

namespace {

// The printed text with each line feed written as CR LF.
std::string withCrLf(const char* in_pText, std::size_t in_nSize)
{
    std::string data;
    data.reserve(in_nSize + in_nSize / 16);
    for (std::size_t begin = 0; begin < in_nSize;) {
        const void* found = std::memchr(in_pText + begin, '\n', in_nSize - begin);
        const std::size_t end = found ? std::size_t(static_cast<const char*>(found) - in_pText) : in_nSize;
        data.append(in_pText + begin, end - begin);
        if (end < in_nSize)
            data.append(end > 0 && in_pText[end - 1] == '\r' ? "\n" : "\r\n");
        begin = end + 1;
    }
    return data;
}

bool fileHolds(const std::string& in_cPath, const std::string& in_cData, MergeDumpMemo::Stamp& out_cStamp)
{
    std::FILE* file = std::fopen(in_cPath.c_str(), "rb");
    if (!file)
        return false;
    out_cStamp = MergeDumpMemo::stampOf(fileno(file));
    std::string content(in_cData.size() + 1, '\0');
    const std::size_t count = std::fread(&content[0], 1, content.size(), file);
    std::fclose(file);
    return count == in_cData.size() && content.compare(0, count, in_cData) == 0;
}

} // namespace

bool writeMergeDump(const tinyxml2::XMLDocument& in_cDocument, const std::string& in_cPath,
                    MergeDumpMemo::Stamp* out_pHeld)
{
    tinyxml2::XMLPrinter printer;
    in_cDocument.Print(&printer);
    const std::string data = withCrLf(printer.CStr(), std::size_t(printer.CStrSize() - 1));
    MergeDumpMemo::Stamp stamp;
    if (fileHolds(in_cPath, data, stamp)) {
        if (out_pHeld)
            *out_pHeld = stamp;
        return true;
    }
    static std::atomic<unsigned> s_nWrites{0};
    const std::string temporary = in_cPath + "." + std::to_string(QCoreApplication::applicationPid()) + "."
                                  + std::to_string(++s_nWrites) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    if (std::fclose(file) == 0 && written && std::rename(temporary.c_str(), in_cPath.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace Morvanth::Config
