#include "vrn/projects/PropertiesDocument.h"
#include "vrn/projects/XmlText.h"

#include "common/Document.h"

#include <QFileInfo>

namespace Morvanth {
namespace Vrn {
namespace Projects {

namespace {

const char* const g_cKeyElements[] = {nullptr};
const char* const g_cKeyAttributes[] = {"name", "path", "src", nullptr};

using XmlText::appendText;
using XmlText::childText;

} // namespace

PropertiesDocument::PropertiesDocument()
{
    setMimeType(QStringLiteral("text/x-zelk-props"));
}

Core::IDocument::OpenResult PropertiesDocument::open(QString* out_pErrorString, const QString& in_cFileName,
                                                     const QString& in_cRealFileName)
{
    const QString cSource = QFileInfo(in_cFileName).fileName();
    setPreferredDisplayName(cSource);
    setFilePath(Utils::FileName::fromString(in_cRealFileName));
    m_cOpenFileName = in_cFileName;
    m_cOpenRealFileName = in_cRealFileName;

    XML::Document cDocument(g_cKeyElements, g_cKeyAttributes);
    const tinyxml2::XMLError nError = cDocument.LoadFile(in_cFileName.toUtf8().constData());
    if (nError != tinyxml2::XML_SUCCESS) {
        if (out_pErrorString)
            *out_pErrorString = QStringLiteral("<b>%1</b>: %2.  Possible additional information: %3 - %4")
                                    .arg(cSource.toHtmlEscaped(), QString::fromStdString(XML::Document::errorText(nError)),
                                         QString::fromUtf8(cDocument.ErrorStr()).toHtmlEscaped(),
                                         cDocument.ErrorLineNum() > 0 ? QString::number(cDocument.ErrorLineNum()) : QString());
        return CannotHandle;
    }
    const tinyxml2::XMLElement* pProject = cDocument.FirstChildElement("project");
    const tinyxml2::XMLElement* pConfigurations = pProject ? pProject->FirstChildElement("configurations") : nullptr;
    const tinyxml2::XMLElement* pConfiguration =
        pConfigurations ? pConfigurations->FirstChildElement("configuration") : nullptr;
    if (!pConfiguration)
        return ReadError;

    const std::string cSourceText = cSource.toStdString();
    QStringList cStale;
    for (const QString& cName : m_cProperties.keys()) {
        const ProjectFile::Property* pRecord = m_cProperties.find(cName);
        if ((pRecord->state & 4) && pRecord->kitProperty == cSourceText)
            cStale.append(cName);
    }
    for (auto pElement = pConfiguration->FirstChildElement("property"); pElement;
         pElement = pElement->NextSiblingElement()) {
        const QString cName = QString::fromUtf8(pElement->Attribute("name"));
        if (cName.isEmpty())
            continue;
        ProjectFile::Property& cRecord = m_cProperties[cName];
        cStale.removeAll(cName);
        cRecord.description = childText(pElement, "description");
        cRecord.defaultValue = childText(pElement, "default");
        cRecord.permission = 2;
        cRecord.state = 4;
        cRecord.kitProperty = cSourceText;
        cRecord.alias = childText(pElement, "alias");
        if (const tinyxml2::XMLElement* pOptions = pElement->FirstChildElement("options")) {
            cRecord.options.clear();
            for (auto pOption = pOptions->FirstChildElement("option"); pOption;
                 pOption = pOption->NextSiblingElement("option"))
                cRecord.options.push_back(pOption->GetText() ? pOption->GetText() : "");
            if (cRecord.options.size() == 1)
                cRecord.options.emplace_back();
        }
    }
    for (const QString& cName : cStale)
        m_cProperties.remove(cName);
    emit contentsChanged();
    return Success;
}

bool PropertiesDocument::save(QString* out_pErrorString, const QString& in_cFileName, bool)
{
    XML::Document cDocument(g_cKeyElements, g_cKeyAttributes);
    cDocument.InsertEndChild(cDocument.NewDeclaration());
    tinyxml2::XMLElement* pConfiguration = cDocument.InsertEndChild(cDocument.NewElement("project"))
                                               ->ToElement()
                                               ->InsertNewChildElement("configurations")
                                               ->InsertNewChildElement("configuration");
    for (const QString& cName : m_cProperties.keys()) {
        const ProjectFile::Property* pRecord = m_cProperties.find(cName);
        tinyxml2::XMLElement* pProperty = pConfiguration->InsertNewChildElement("property");
        pProperty->SetAttribute("name", cName.toUtf8().constData());
        appendText(pProperty, "description", pRecord->description);
        appendText(pProperty, "default", pRecord->defaultValue);
        appendText(pProperty, "alias", pRecord->alias);
        tinyxml2::XMLElement* pOptions = pProperty->InsertNewChildElement("options");
        for (std::size_t nIndex = 0; nIndex < pRecord->options.size(); ++nIndex) {
            if (pRecord->options[nIndex].empty())
                continue;
            tinyxml2::XMLElement* pOption = pOptions->InsertNewChildElement("option");
            pOption->SetAttribute("name", std::to_string(nIndex).c_str());
            pOption->SetText(pRecord->options[nIndex].c_str());
        }
    }
    const QString cTarget = in_cFileName.isEmpty() ? m_cOpenRealFileName : in_cFileName;
    if (cDocument.SaveFile(cTarget.toUtf8().constData()) != tinyxml2::XML_SUCCESS) {
        if (out_pErrorString)
            *out_pErrorString = tr("Failed to open file for writing.");
        return false;
    }
    m_bModified = false;
    emit changed();
    return true;
}

bool PropertiesDocument::reload(QString* out_pErrorString, ReloadFlag, ChangeType)
{
    const bool bSuccess = open(out_pErrorString, m_cOpenFileName, m_cOpenRealFileName) == Success;
    emit reloadFinished(bSuccess);
    return bSuccess;
}

void PropertiesDocument::setModified()
{
    m_bModified = true;
    emit changed();
}

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
