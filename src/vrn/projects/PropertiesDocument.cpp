/*
 * Reads the properties of an XML definition file into a table held in memory and writes that table
 * back. open() fills m_cProperties with the values and, beside it, m_cForms with the way the file
 * spelled each property. save() builds a new XML tree from both, so that an unedited property
 * keeps its shape, and does not consult the old file. reload() repeats open() with the two file
 * names remembered from the last call, so it needs an earlier open().
 */
#include "vrn/projects/PropertiesDocument.h"
#include "vrn/projects/XmlText.h"

#include "common/Document.h"

#include <QDir>
#include <QFileInfo>

namespace Morvanth {
namespace Vrn {
namespace Projects {

namespace {

const char* const g_cKeyElements[] = {nullptr};
// Both lists end with nullptr and go to XML::Document in open() and save() alike; the one above
// has no entry before its end.
const char* const g_cKeyAttributes[] = {"name", "path", "src", nullptr};

using XmlText::appendText;
using XmlText::childText;

// Why the file could not be read: the reason it could not be opened, or the parser's words.
QString detail(const XML::Document& in_cDocument)
{
    if (!in_cDocument.fileProblem().empty())
        return QString::fromStdString(in_cDocument.fileProblem());
    return QString::fromUtf8(in_cDocument.ErrorStr());
}

} // namespace

PropertiesDocument::PropertiesDocument()
{
    setMimeType(QStringLiteral("text/x-zelk-props"));
}

// The content comes from in_cFileName, while in_cRealFileName becomes the document's path and the
// default target of save(). Both names are stored before loading, so they stay set even when the
// load fails. Either early return leaves the property table and the forms as they were.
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
        // The message is HTML, hence the escaping of the file name and the detail. The last part
        // stays empty when the parser gives no line number above 0.
        if (out_pErrorString)
            *out_pErrorString = QStringLiteral("<b>%1</b>: %2.  Possible additional information: %3 - %4")
                                    .arg(cSource.toHtmlEscaped(), QString::fromStdString(XML::Document::errorText(nError)),
                                         detail(cDocument).toHtmlEscaped(),
                                         cDocument.ErrorLineNum() > 0 ? QString::number(cDocument.ErrorLineNum()) : QString());
        return CannotHandle;
    }
    const tinyxml2::XMLElement* pProject = cDocument.FirstChildElement("project");
    const tinyxml2::XMLElement* pConfigurations = pProject ? pProject->FirstChildElement("configurations") : nullptr;
    const tinyxml2::XMLElement* pConfiguration =
        pConfigurations ? pConfigurations->FirstChildElement("configuration") : nullptr;
    // A well-formed file without project/configurations/configuration ends here, with no text in
    // out_pErrorString. Of several configurations, the first one is read.
    if (!pConfiguration)
        return ReadError;

    const std::string cSourceText = cSource.toStdString();
    // Starts with every property an earlier read took from a file of this name; the loop below
    // strikes out those it meets again, and the rest are removed at the end. If the table held A
    // and B from this file and the file now has B and C, B is refreshed, C is added and A goes.
    // Records of other origin are not candidates.
    QStringList cStale;
    for (const QString& cName : m_cProperties.keys()) {
        const ProjectFile::Property* pRecord = m_cProperties.find(cName);
        if ((pRecord->state & 4) && pRecord->kitProperty == cSourceText)
            cStale.append(cName);
    }
    for (auto pElement = pConfiguration->FirstChildElement("property"); pElement;
         pElement = pElement->NextSiblingElement()) {
        const QString cName = QString::fromUtf8(pElement->Attribute("name"));
        // A missing name attribute gives a null pointer, which fromUtf8() turns into an empty
        // string, so unnamed elements are skipped too.
        if (cName.isEmpty())
            continue;
        ProjectFile::Property& cRecord = m_cProperties[cName];
        cStale.removeAll(cName);
        cRecord.description = childText(pElement, "description");
        cRecord.defaultValue = childText(pElement, "default");
        cRecord.permission = 2;
        // This value and kitProperty are what the search for stale names tests on the next open(),
        // so they must be set together.
        cRecord.state = 4;
        cRecord.kitProperty = cSourceText;
        cRecord.alias = childText(pElement, "alias");
        if (const tinyxml2::XMLElement* pOptions = pElement->FirstChildElement("options")) {
            cRecord.options.clear();
            for (auto pOption = pOptions->FirstChildElement("option"); pOption;
                 pOption = pOption->NextSiblingElement("option"))
                cRecord.options.push_back(pOption->GetText() ? pOption->GetText() : "");
            // A single option gets an empty second one: "on" alone becomes {"on", ""}. The extra
            // entry does not reach the file, because writeOptions() skips empty texts or repeats
            // the elements as read.
            if (cRecord.options.size() == 1)
                cRecord.options.emplace_back();
        }
        Form cForm = readForm(pElement);
        // Copied after the padding above. Taken earlier, {"on"} would differ from the record's
        // {"on", ""} and an untouched property would look edited in writeOptions().
        cForm.readOptions = cRecord.options;
        m_cForms.insert(cName, cForm);
    }
    for (const QString& cName : cStale) {
        m_cProperties.remove(cName);
        m_cForms.remove(cName);
    }
    emit contentsChanged();
    return Success;
}

bool PropertiesDocument::save(QString* out_pErrorString, const QString& in_cFileName, bool)
{
    // Over its own file the document keeps the file's form; another file gets the full form.
    const QString cTarget = in_cFileName.isEmpty() ? m_cOpenRealFileName : in_cFileName;
    // The forms describe the file last opened, so they apply only when writing to that same path.
    const bool bOwnFile = cTarget == m_cOpenRealFileName;
    XML::Document cDocument(g_cKeyElements, g_cKeyAttributes);
    cDocument.InsertEndChild(cDocument.NewDeclaration());
    // The same nesting open() looks for; InsertEndChild() returns a plain node, hence the
    // ToElement() before children can be added by name.
    tinyxml2::XMLElement* pConfiguration = cDocument.InsertEndChild(cDocument.NewElement("project"))
                                               ->ToElement()
                                               ->InsertNewChildElement("configurations")
                                               ->InsertNewChildElement("configuration");
    for (const QString& cName : m_cProperties.keys()) {
        const ProjectFile::Property* pRecord = m_cProperties.find(cName);
        tinyxml2::XMLElement* pProperty = pConfiguration->InsertNewChildElement("property");
        pProperty->SetAttribute("name", cName.toUtf8().constData());
        const auto itForm = m_cForms.constFind(cName);
        // Null for another target file and for a property added since open(); both then get every
        // element.
        const Form* pForm = bOwnFile && itForm != m_cForms.constEnd() ? &*itForm : nullptr;
        // With a form, an element is left out only if the file lacked it and the text is still
        // empty. A description the file never had is thus not added, while one that was cleared by
        // editing is still passed on.
        const auto append = [pProperty, pForm](const char* in_pName, const std::string& in_cText, bool Form::*in_pHad) {
            if (!pForm || pForm->*in_pHad || !in_cText.empty())
                appendText(pProperty, in_pName, in_cText);
        };
        append("description", pRecord->description, &Form::description);
        append("default", pRecord->defaultValue, &Form::defaultValue);
        append("alias", pRecord->alias, &Form::alias);
        writeOptions(pProperty, *pRecord, pForm);
    }
    if (cDocument.SaveFile(cTarget.toUtf8().constData()) != tinyxml2::XML_SUCCESS) {
        if (out_pErrorString) {
            const QString cProblem = QString::fromStdString(cDocument.fileProblem());
            const QString cFile = QDir::toNativeSeparators(cTarget);
            *out_pErrorString = cProblem.isEmpty() ? tr("Could not write '%1'.").arg(cFile)
                                                   : tr("Could not write '%1': %2.").arg(cFile, cProblem);
        }
        // m_bModified is untouched here, so a failed write leaves the document marked as modified.
        return false;
    }
    m_bModified = false;
    emit changed();
    return true;
}

// Records presence rather than content for the three text elements, since the pointers convert to
// bool. Options are kept one by one, including those without text, so they can be repeated
// exactly.
PropertiesDocument::Form PropertiesDocument::readForm(const tinyxml2::XMLElement* in_pProperty)
{
    Form cForm;
    cForm.description = in_pProperty->FirstChildElement("description");
    cForm.defaultValue = in_pProperty->FirstChildElement("default");
    cForm.alias = in_pProperty->FirstChildElement("alias");
    const tinyxml2::XMLElement* pOptions = in_pProperty->FirstChildElement("options");
    cForm.options = pOptions;
    for (auto pOption = pOptions ? pOptions->FirstChildElement("option") : nullptr; pOption;
         pOption = pOption->NextSiblingElement("option")) {
        const char* pName = pOption->Attribute("name");
        // The flag tells an empty name attribute from an absent one, which the stored string alone
        // could not.
        cForm.optionElements.push_back({pOption->GetText() ? pOption->GetText() : "", pName ? pName : "", pName != nullptr});
    }
    return cForm;
}

// Options as the file had them while they are unchanged; otherwise each non-empty one named by its index.
void PropertiesDocument::writeOptions(tinyxml2::XMLElement* in_pProperty, const ProjectFile::Property& in_cRecord,
                                      const Form* in_pForm) const
{
    // Without a form this does not apply, and an empty options element is written.
    if (in_pForm && !in_pForm->options && in_cRecord.options.empty())
        return;
    tinyxml2::XMLElement* pOptions = in_pProperty->InsertNewChildElement("options");
    if (in_pForm && in_cRecord.options == in_pForm->readOptions) {
        for (const OptionElement& cElement : in_pForm->optionElements) {
            tinyxml2::XMLElement* pOption = pOptions->InsertNewChildElement("option");
            if (cElement.named)
                pOption->SetAttribute("name", cElement.name.c_str());
            if (!cElement.text.empty())
                pOption->SetText(cElement.text.c_str());
        }
        return;
    }
    // The index counts skipped entries as well: {"a", "", "c"} is written with the names "0" and
    // "2".
    for (std::size_t nIndex = 0; nIndex < in_cRecord.options.size(); ++nIndex) {
        if (in_cRecord.options[nIndex].empty())
            continue;
        tinyxml2::XMLElement* pOption = pOptions->InsertNewChildElement("option");
        pOption->SetAttribute("name", std::to_string(nIndex).c_str());
        pOption->SetText(in_cRecord.options[nIndex].c_str());
    }
}

bool PropertiesDocument::reload(QString* out_pErrorString, ReloadFlag, ChangeType)
{
    // Goes through open(), so properties gone from the file are dropped. The signal carries the
    // result on failure too.
    const bool bSuccess = open(out_pErrorString, m_cOpenFileName, m_cOpenRealFileName) == Success;
    emit reloadFinished(bSuccess);
    return bSuccess;
}

// m_cProperties is public and changes to it are not noticed here, so code that edits the table has
// to call this.
void PropertiesDocument::setModified()
{
    m_bModified = true;
    emit changed();
}

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
