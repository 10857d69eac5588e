#include "vrn/toolchain/ToolChain.h"

#include "vrn/toolchain/Parser.h"

#include "projectexplorer/ToolChainKitInformation.h"

#include <QDir>

#include <cstring>

namespace Morvanth {
namespace Vrn {

const char* const ToolChain::kTypeId = "Zelk.ToolChain.Type";

ToolChain::ToolChain() : ProjectExplorer::ToolChain(kTypeId, ManualDetection), m_cKit()
{
    setLanguage("C");
}

ToolChain::ToolChain(const QString& in_cDisplayName, const Config::Configurations::Kit& in_cKit,
                     Detection in_nDetection)
    : ProjectExplorer::ToolChain(kTypeId, in_nDetection), m_cKit()
{
    setKitRecord(in_cKit);
    setLanguage("C");
    setDisplayName(in_cDisplayName);
}

void ToolChain::setKitRecord(const Config::Configurations::Kit& in_cKit)
{
    std::memcpy(m_cKit.path, in_cKit.path, sizeof(m_cKit.path));
    m_cKit.info = in_cKit.info;
    m_cKit.info.next = nullptr;
}

QString ToolChain::typeDisplayName() const
{
    return QStringLiteral("Zelk Toolchain");
}

bool ToolChain::isValid() const
{
    return m_cKit.path[0] != '\0';
}

ProjectExplorer::IOutputParser* ToolChain::outputParser() const
{
    return new Parser;
}

QString ToolChain::kitUri() const
{
    return QString::fromUtf8(m_cKit.info.uri);
}

QString ToolChain::kitName() const
{
    return QString::fromUtf8(m_cKit.info.name);
}

QString ToolChain::kitBuild() const
{
    return QString::fromLatin1(m_cKit.info.build_text);
}

std::string ToolChain::devkitGroup() const
{
    return m_cKit.info.group;
}

QString ToolChain::devkitPath(bool in_bKeepSeparators) const
{
    const QString cPath = QString::fromUtf8(m_cKit.path);
    return in_bKeepSeparators ? cPath : QDir::toNativeSeparators(cPath);
}

std::uint32_t ToolChain::devkitRevision() const
{
    return m_cKit.info.build_time;
}

bool ToolChain::findConfigurations(std::string& io_cName, Entries& out_cEntries) const
{
    static const std::string s_cBase = "kit://configurations/";
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(m_cKit.info.uri);
    if (io_cName.empty() || !pKit)
        return false;
    const std::string cPrefix = s_cBase + io_cName + '/';
    for (const auto& cEntry : pKit->allConfigurations)
        if (cEntry.first.find(cPrefix) != std::string::npos)
            out_cEntries.push_back(cEntry);
    if (!out_cEntries.empty())
        return true;
    std::string cFolder;
    for (const auto& cEntry : pKit->allConfigurations) {
        const std::size_t nSlash = cEntry.first.find('/', s_cBase.size());
        const std::string cEntryFolder = cEntry.first.substr(0, nSlash);
        if (cEntryFolder.size() > s_cBase.size() && cPrefix.compare(0, cEntryFolder.size(), cEntryFolder) == 0) {
            out_cEntries.push_back(cEntry);
            cFolder = cEntryFolder;
        }
    }
    if (!cFolder.empty())
        io_cName = cFolder.substr(s_cBase.size());
    return !out_cEntries.empty();
}

ToolChain* ToolChain::ofKit(const ProjectExplorer::Kit* in_pKit)
{
    if (!in_pKit)
        return nullptr;
    return dynamic_cast<ToolChain*>(ProjectExplorer::ToolChainKitInformation::toolChain(in_pKit, "C"));
}

} // namespace Vrn
} // namespace Morvanth
