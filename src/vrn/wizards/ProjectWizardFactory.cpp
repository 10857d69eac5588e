/*
 * Turns a template folder of a kit into a project wizard. load() reads template.xml into sections
 * of input fields, groups of content items and mappings, where group 0 belongs to the template as
 * a whole and a later group is produced once per section instance of its name. When the user
 * finishes, generateFiles builds the file contents in memory, and postGenerateFiles then writes,
 * patches, opens the result and starts the folder copies. Both read the values from the dialog
 * again and work out the output folder by the same rule, which has to stay equal in the two.
 */
#include "vrn/wizards/ProjectWizardFactory.h"

#include "vrn/wizards/FileCopy.h"
#include "vrn/wizards/ProjectWizardDialog.h"
#include "vrn/wizards/TemplateText.h"

#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"

#include "vrn/debugger/DebugManager.h"

#include "common/Document.h"
#include "common/FileFunctions.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/MessageManager.h"
#include "projectexplorer/OpenProjectResult.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace Morvanth::Vrn::Projects::Wizards {

namespace {

const char g_cIdPrefix[] = "Nork.Project";
const char g_cTemplateFile[] = "template.xml";
// Property references expanded in one path at most.
const int g_nMaxPropertyExpansions = 32;

// A null pointer gives an empty string, so the text or attribute of an XML element can be passed
// on without a test.
QString utf8(const char* in_pText)
{
    return QString::fromUtf8(in_pText ? in_pText : "");
}

// A missing attribute and an empty one look the same here; callers for which the difference
// matters ask Attribute() first.
QString attribute(const tinyxml2::XMLElement* in_pElement, const char* in_pName)
{
    return utf8(in_pElement->Attribute(in_pName));
}

// The null test is needed because a std::string must not be built from a null pointer.
std::string bytes(const tinyxml2::XMLElement* in_pElement, const char* in_pName)
{
    const char* pValue = in_pElement->Attribute(in_pName);
    return pValue ? pValue : "";
}

// The element's first child when that is text.
QString leadingText(const tinyxml2::XMLElement* in_pElement)
{
    // A null element is accepted, so the result of FirstChildElement can be passed directly. A
    // child element or comment in front of the text gives an empty result, which load() treats
    // like a missing value.
    const tinyxml2::XMLNode* pChild = in_pElement ? in_pElement->FirstChild() : nullptr;
    return pChild && pChild->ToText() ? utf8(pChild->Value()) : QString();
}

// The first text child wherever it stands.
QString firstText(const tinyxml2::XMLElement* in_pElement)
{
    // Unlike leadingText this passes over child elements, so a field whose items stand before its
    // label still gets the label. The element must not be null.
    for (const tinyxml2::XMLNode* pChild = in_pElement->FirstChild(); pChild; pChild = pChild->NextSibling()) {
        if (pChild->ToText())
            return utf8(pChild->Value());
    }
    return QString();
}

std::string slashes(std::string in_cPath)
{
    for (char& c : in_cPath) {
        if (c == '\\')
            c = '/';
    }
    return in_cPath;
}

TemplateFieldType fieldType(const QString& in_cType)
{
    // The position plus one is cast to the enumerator, so this order is tied to that of
    // TemplateFieldType: "filename" becomes 1 and "list" becomes 5. The comparison is
    // case-sensitive, and an unknown or missing type gives None.
    static const char* const s_pTypes[] = {"filename", "folder", "text", "number", "list"};
    for (int i = 0; i < 5; ++i) {
        if (in_cType == QLatin1String(s_pTypes[i]))
            return static_cast<TemplateFieldType>(i + 1);
    }
    return None;
}

// The file's bytes up to the first NUL, read straight into the text; false when it cannot be opened or is too
// large for one.
bool readText(const QString& in_cPath, QByteArray& out_cText)
{
    QFile cFile(in_cPath);
    // QByteArray counts with int, hence the upper limit on the size.
    if (!cFile.open(QIODevice::ReadOnly) || cFile.size() >= std::numeric_limits<int>::max())
        return false;
    // The buffer can stay uninitialized because the read fills it and the resize cuts it to what
    // was really read. A failed read answers -1, which the max turns into an empty text.
    out_cText = QByteArray(int(std::max<qint64>(cFile.size(), 0)), Qt::Uninitialized);
    const qint64 nRead = out_cText.isEmpty() ? 0 : cFile.read(out_cText.data(), out_cText.size());
    out_cText.resize(int(std::max<qint64>(nRead, 0)));
    // Whatever the file gained since its size was taken.
    out_cText += cFile.readAll();
    // A file holding "ab", a NUL and "cd" yields "ab", so the steps that follow handle the text as
    // if it ended there.
    if (const void* pNul = std::memchr(out_cText.constData(), '\0', std::size_t(out_cText.size())))
        out_cText.truncate(int(static_cast<const char*>(pNul) - out_cText.constData()));
    return true;
}

} // namespace

ProjectWizardFactory::ProjectWizardFactory()
{
    // The id and the categories set here are placeholders until load() replaces them with ones
    // made from the kit and the template.
    setId(g_cIdPrefix);
    setDisplayCategory(QStringLiteral("Project"));
    setCategory(QStringLiteral("Project"));
    setIcon(QIcon(QStringLiteral(":/morvanth/res/morvanth.bmp")));
    setSupportedProjectTypes({Core::Id("Zelk.Project")});
    setFlags(PlatformIndependent);
}

// Returns false as soon as something required is missing. By then the kit data, the path and the
// categories have already been replaced, while id, display name and description are set only on
// success.
bool ProjectWizardFactory::load(const Config::Configurations::Kit& in_cKit, const QString& in_cFolder)
{
    m_cKitId = in_cKit.info.uri;
    m_cKitRoot = utf8(in_cKit.path);
    m_cPath = in_cFolder;
    m_cKitName = utf8(in_cKit.info.name);
    m_nKitRevision = in_cKit.info.build;
    // A kit called "Abc" with revision 7 gets the category "<prefix>.Abc.7", so two revisions of a
    // kit are listed apart although their names are equal.
    setCategory(tr("%1.%2.%3").arg(QLatin1String(g_cIdPrefix), m_cKitName).arg(m_nKitRevision));
    setDisplayCategory(tr("%1 (%2)").arg(m_cKitName, utf8(in_cKit.info.build_text)));

    const QString cFile = QStringLiteral("%1/%2").arg(in_cFolder, QLatin1String(g_cTemplateFile));
    XML::Document cDocument;
    const tinyxml2::XMLError nError = cDocument.LoadFile(cFile.toUtf8().constData());
    // Only a file that cannot be read or parsed is reported. One that parses but lacks a required
    // element makes load() return false without a message.
    if (nError != tinyxml2::XML_SUCCESS) {
        Core::MessageManager::write(tr("ERROR: %1: %2.  Possible additional information: %3 - %4")
                                        .arg(cFile, QString::fromStdString(XML::Document::errorText(nError)))
                                        .arg(cDocument.ErrorLineNum())
                                        .arg(utf8(cDocument.ErrorStr())),
                                    Core::MessageManager::ModeSwitch);
        return false;
    }
    const tinyxml2::XMLElement* pRoot = cDocument.FirstChildElement("root");
    if (!pRoot)
        return false;
    const QString cName = leadingText(pRoot->FirstChildElement("name"));
    const QString cDescription = leadingText(pRoot->FirstChildElement("description"));
    const tinyxml2::XMLElement* pFields = pRoot->FirstChildElement("fields");
    const tinyxml2::XMLElement* pContent = pRoot->FirstChildElement("content");
    // Name, description, fields and content are required; "dependent" and "mappings" may be
    // missing.
    if (cName.isEmpty() || cDescription.isEmpty() || !pFields || !pContent)
        return false;
    // A project's display name: projectChoices offers open projects of that name ahead of the
    // others, behind the current one.
    m_cDependent = leadingText(pRoot->FirstChildElement("dependent"));

    // Section 0 is unnamed and takes the fields that stand directly below "fields". Named sections
    // are appended behind it, which is why later code reads the template's main values from the
    // first section.
    m_cSections.assign(1, TemplateSection());
    readFields(pFields, 0);
    if (const tinyxml2::XMLElement* pMappings = pRoot->FirstChildElement("mappings"))
        readMappings(pMappings);
    // Group 0 is the unnamed counterpart of section 0 and takes the items outside of any section.
    // createsWorkspace looks at this group only.
    m_cGroups.assign(1, TemplateGroup());
    readContent(pContent, 0);

    // The kit's id is part of the wizard's id, so the same template found in two kits gives two
    // different wizards.
    setId(Core::Id::fromString(tr("%1.%2.%3").arg(QLatin1String(g_cIdPrefix), cName, utf8(m_cKitId.c_str()))));
    setDisplayName(cName);
    // The template's own text is escaped because the note after it makes the whole description
    // rich text; a "<" in the template would otherwise be read as markup. createsWorkspace needs
    // the groups, so this has to come after readContent.
    setDescription(cDescription.toHtmlEscaped()
                   + (createsWorkspace()
                          ? tr("\n\n<b>NOTE:</b> Any existing workspace will be CLOSED when creating this project.")
                          : tr("\n\n<b>NOTE:</b> This project can ONLY be APPENDED to an existing workspace.")));
    return true;
}

// Flattens nested sections into the one list m_cSections: a "section" child adds an entry and is
// read recursively into it, while "field" children go to the section with the given index. Fields
// that follow a nested section therefore still land in the outer one.
void ProjectWizardFactory::readFields(const tinyxml2::XMLElement* in_pElement, std::size_t in_nSection)
{
    for (const tinyxml2::XMLElement* pChild = in_pElement->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement()) {
        // A child without a name is left out together with everything in it, since fields and
        // sections are later looked up by name.
        if (!pChild->Attribute("name"))
            continue;
        const QString cElement = utf8(pChild->Name());
        if (cElement == QLatin1String("section")) {
            TemplateSection cSection;
            cSection.name = attribute(pChild, "name").trimmed();
            cSection.label = firstText(pChild).trimmed();
            // A missing or unreadable number becomes 0 through atoi.
            cSection.min = std::atoi(bytes(pChild, "min").c_str());
            cSection.max = std::atoi(bytes(pChild, "max").c_str());
            // Indices, not references: appending moves the sections.
            m_cSections.push_back(cSection);
            readFields(pChild, m_cSections.size() - 1);
        } else if (cElement == QLatin1String("field")) {
            TemplateField cField;
            cField.name = attribute(pChild, "name").trimmed();
            cField.label = firstText(pChild).trimmed();
            cField.value = attribute(pChild, "default").trimmed();
            cField.filter = attribute(pChild, "filter").trimmed();
            cField.type = fieldType(attribute(pChild, "type"));
            // The map is keyed and sorted by the shown text. A second item with the same text
            // replaces the first, and the fallback default is the first text in sort order, not in
            // the file: items "Zeta" and "Alpha" with the default "x" give "Alpha".
            for (const tinyxml2::XMLElement* pItem = pChild->FirstChildElement("item"); pItem;
                 pItem = pItem->NextSiblingElement("item")) {
                const QString cText = firstText(pItem).trimmed();
                if (pItem->Attribute("value") && !cText.isEmpty())
                    cField.items.insert(cText, attribute(pItem, "value"));
            }
            // A list shows an item: without a default that is one of its texts, the first text.
            if (!cField.items.isEmpty() && !cField.items.contains(cField.value))
                cField.value = cField.items.firstKey();
            m_cSections[in_nSection].fields.append(cField);
        }
    }
}

// A mapping names a field and, separated by "|", the values of it that switch the mapping on. Its
// items are extra fields which applyMappings then adds.
void ProjectWizardFactory::readMappings(const tinyxml2::XMLElement* in_pElement)
{
    for (const tinyxml2::XMLElement* pChild = in_pElement->FirstChildElement("mapping"); pChild;
         pChild = pChild->NextSiblingElement("mapping")) {
        if (!pChild->Attribute("name") || !pChild->Attribute("condition"))
            continue;
        TemplateMapping cMapping;
        cMapping.name = attribute(pChild, "name");
        // The parts are not trimmed: "a|b" gives "a" and "b", but "a | b" gives "a " and " b",
        // which match only values with the same blanks.
        cMapping.condition = attribute(pChild, "condition").split(QLatin1Char('|'));
        for (const tinyxml2::XMLElement* pItem = pChild->FirstChildElement("item"); pItem;
             pItem = pItem->NextSiblingElement("item")) {
            if (pItem->Attribute("name") && pItem->Attribute("value"))
                cMapping.items.insert(attribute(pItem, "name"), attribute(pItem, "value"));
        }
        m_cMappings.push_back(cMapping);
    }
}

// Fills the group with the given index and appends a new group for each nested section. The index
// is used instead of a reference because appending can move the groups.
void ProjectWizardFactory::readContent(const tinyxml2::XMLElement* in_pElement, std::size_t in_nGroup)
{
    // Each item remembers the text of the project item it follows, and a project item remembers
    // its own. For "a.c", the project "p.x2p" and "b.c" the remembered texts are "", "p.x2p" and
    // "p.x2p". A nested section begins again with an empty text and does not change that of the
    // group around it. generateGroup derives the "root" field from it.
    std::string cProjectText;
    for (const tinyxml2::XMLElement* pChild = in_pElement->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement()) {
        if (std::string(pChild->Name()) == "section") {
            m_cGroups.push_back(TemplateGroup{attribute(pChild, "name"), {}});
            readContent(pChild, m_cGroups.size() - 1);
            continue;
        }
        TemplateItem cItem = readItem(pChild);
        if (cItem.isProject)
            cProjectText = cItem.text;
        cItem.projectText = cProjectText;
        m_cGroups[in_nGroup].items.append(cItem);
    }
}

// Translates one content element into flags that later steps test. Element and type names are
// compared here without regard to case, whereas "section" and "skip" must be written in lower
// case.
TemplateItem ProjectWizardFactory::readItem(const tinyxml2::XMLElement* in_pElement) const
{
    TemplateItem cItem;
    cItem.name = attribute(in_pElement, "name");
    if (in_pElement->Attribute("condition"))
        cItem.condition = attribute(in_pElement, "condition").split(QLatin1Char('|'));
    cItem.src = slashes(bytes(in_pElement, "src"));
    // Line breaks and indentation around the path in the XML are removed by simplified(), which
    // also shrinks each inner run of blanks to one. Backslashes then become slashes, so the
    // comparisons further on need to know one separator only.
    cItem.text = slashes(utf8(in_pElement->GetText()).simplified().toUtf8().toStdString());
    const QString cType = attribute(in_pElement, "type");
    const QString cElement = utf8(in_pElement->Name());
    cItem.isProject = cType.compare(QLatin1String("project"), Qt::CaseInsensitive) == 0;
    cItem.isText = cType.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
    cItem.isFiles = cElement.compare(QLatin1String("files"), Qt::CaseInsensitive) == 0;
    cItem.isPatch = cElement.compare(QLatin1String("patch"), Qt::CaseInsensitive) == 0;
    // A "files" or "patch" element is not a copy as well, whatever its type says. The project flag
    // is independent of this: a patch of type "project" has both flags, and patchTarget and
    // applyPatches rely on that.
    cItem.isCopy = !cItem.isFiles && !cItem.isPatch && cType.compare(QLatin1String("copy"), Qt::CaseInsensitive) == 0;
    if (cItem.isPatch) {
        // Both words are searched anywhere in the attribute, so "before first" sets both flags.
        // Without the attribute the patch goes behind the last occurrence of the anchor.
        const std::string cWhere = bytes(in_pElement, "where");
        cItem.find = bytes(in_pElement, "find");
        cItem.before = cWhere.find("before") != std::string::npos;
        cItem.first = cWhere.find("first") != std::string::npos;
    }
    if (cItem.isFiles) {
        // The paths to skip are resolved against the template folder already while loading, and a
        // folder copy gets them as exclusions in prepareCopies.
        for (const tinyxml2::XMLElement* pSkip = in_pElement->FirstChildElement("skip"); pSkip;
             pSkip = pSkip->NextSiblingElement("skip")) {
            if (pSkip->Attribute("src"))
                cItem.skip.append(resolvePath(m_cPath, slashes(bytes(pSkip, "src")), true));
        }
    }
    return cItem;
}

QString ProjectWizardFactory::folderName() const
{
    return QDir(m_cPath).dirName();
}

// A template makes a workspace of its own when the main group has a workspace file among its
// sources or at least two project files. One project file alone makes it a template that is
// appended to an open workspace. The names are searched as substrings and the items' conditions
// are not asked, so the answer depends on the template alone and not on the user's input.
bool ProjectWizardFactory::createsWorkspace() const
{
    if (m_cGroups.empty())
        return false;
    int nProjects = 0;
    for (const TemplateItem& cItem : m_cGroups.front().items) {
        if (cItem.src.find(".x2w") != std::string::npos)
            return true;
        if (cItem.src.find(".x2p") != std::string::npos && ++nProjects == 2)
            return true;
    }
    return false;
}

// Replaces %NAME% references with the properties of the start-up project's active build
// configuration. Without a start-up project of this plug-in's type the path comes back unchanged.
QString ProjectWizardFactory::expandProperties(const QString& in_cPath) const
{
    auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    if (!pProject)
        return in_cPath;
    ProjectExplorer::Target* pTarget = pProject->activeTarget();
    auto* pConfiguration = pTarget ? qobject_cast<BuildConfiguration*>(pTarget->activeBuildConfiguration()) : nullptr;
    QString cPath = in_cPath;
    // Each round takes the first %NAME% and replaces it throughout the path, so a value may bring
    // in further references. The limit ends values that contain themselves: with A set to "%A%/x"
    // the path grows by "/x" 32 times and then stays as it is. The first unknown name ends the
    // loop, and references behind it are left as they are.
    for (int nExpansions = 0; pConfiguration && nExpansions < g_nMaxPropertyExpansions; ++nExpansions) {
        const int nOpen = cPath.indexOf(QLatin1Char('%'));
        const int nClose = nOpen < 0 ? -1 : cPath.indexOf(QLatin1Char('%'), nOpen + 1);
        if (nClose < 0)
            break;
        const QString cName = cPath.mid(nOpen + 1, nClose - nOpen - 1);
        const ProjectFile::Property* pProperty = pConfiguration->findProperty(cName);
        if (!pProperty)
            break;
        cPath.replace(QLatin1Char('%') + cName + QLatin1Char('%'), QString::fromStdString(pProperty->value),
                      Qt::CaseInsensitive);
    }
    // Aliases come after the properties because a property's value may be what brings the "://"
    // into the path.
    if (cPath.contains(QLatin1String("://")) && pProject->projectFile())
        cPath = pProject->projectFile()->resolveAliases(cPath);
    return cPath;
}

QString ProjectWizardFactory::resolvePath(const QString& in_cBase, const std::string& in_cPath, bool in_bMustExist) const
{
    QString cPath = expandProperties(QString::fromUtf8(in_cPath.c_str()));
    const QLatin1String cSdk("sdk://");
    const QLatin1String cHere("./");
    if (cPath.startsWith(cSdk)) {
        cPath = QStringLiteral("%1/%2").arg(m_cKitRoot, cPath.mid(cSdk.size()));
    } else if (cPath.startsWith(cHere)) {
        cPath = QStringLiteral("%1/%2").arg(in_cBase, cPath.mid(cHere.size()));
    } else {
        const QString cJoined = QStringLiteral("%1/%2").arg(in_cBase, cPath);
        if (!in_bMustExist || QFileInfo::exists(cJoined))
            cPath = cJoined;
    }
    // Only an existing file has a canonical path. A target that is still to be made keeps its
    // form, including any "..", which is why callers clean it before they compare it.
    const QString cCanonical = QFileInfo(cPath).canonicalFilePath();
    return cCanonical.isEmpty() ? cPath : cCanonical;
}

// An item without a name or without a condition is always taken. Otherwise the named field's value
// has to equal one of the alternatives exactly; an unknown field or an empty value fails even if
// an alternative is empty.
bool ProjectWizardFactory::conditionMet(const TemplateFields& in_cValues, const TemplateItem& in_cItem)
{
    if (in_cItem.name.isEmpty() || in_cItem.condition.isEmpty())
        return true;
    const QString cValue = fieldValue(in_cValues, in_cItem.name);
    return !cValue.isEmpty() && in_cItem.condition.contains(cValue);
}

QString ProjectWizardFactory::fieldValue(const TemplateFields& in_cValues, const QString& in_cName)
{
    const unsigned nIndex = fieldIndex(in_cValues, in_cName);
    return nIndex < unsigned(in_cValues.size()) ? in_cValues.at(int(nIndex)).value : QString();
}

// Gives the list's size when the name is missing, so callers compare the result with the size
// before they use it. The first field of a name wins: a field appended later does not replace an
// earlier one of the same name.
unsigned ProjectWizardFactory::fieldIndex(const TemplateFields& in_cValues, const QString& in_cName)
{
    unsigned nIndex = 0;
    while (nIndex < unsigned(in_cValues.size()) && in_cValues.at(int(nIndex)).name != in_cName)
        ++nIndex;
    return nIndex;
}

} // namespace Morvanth::Vrn::Projects::Wizards

namespace Morvanth::Vrn::Projects::Wizards {

// The fields of a matching mapping are added at the end, so a later mapping can depend on a field
// that an earlier one added. As lookups take the first match, a mapping cannot change a field that
// exists already.
void ProjectWizardFactory::applyMappings(TemplateFields& io_cValues) const
{
    for (const TemplateMapping& cMapping : m_cMappings) {
        const QString cValue = fieldValue(io_cValues, cMapping.name);
        if (cValue.isEmpty() || !cMapping.condition.contains(cValue))
            continue;
        for (auto it = cMapping.items.cbegin(); it != cMapping.items.cend(); ++it)
            io_cValues.append(TemplateField{it.key(), QString(), it.value(), {}, QString(), Text});
    }
}

// Builds the files in memory: the main group once, then for each section instance the groups of
// its name, and finally a workspace file where one is needed. Folder copies and patches are not
// part of the result; postGenerateFiles carries them out.
Core::GeneratedFiles ProjectWizardFactory::generate(const ProjectWizardValues& in_cValues, bool in_bAppend) const
{
    TemplateFields cMain = in_cValues.sections.isEmpty() ? TemplateFields() : in_cValues.sections.first().fields;
    if (!in_cValues.sections.isEmpty())
        applyMappings(cMain);
    // In append mode the chosen path is itself the output folder. Otherwise the project gets a
    // folder of its own: the path "/work" and the name "demo" give "/work/demo".
    const QString cOutput = in_bAppend ? in_cValues.path
                                       : in_cValues.path + tr("/%1").arg(fieldValue(cMain, QStringLiteral("project")));
    Core::GeneratedFiles cFiles;
    bool bProjectGenerated = false;
    if (!m_cGroups.empty())
        generateGroup(cOutput, m_cGroups.front(), cMain, cFiles, bProjectGenerated, &in_cValues);

    std::string cProjects;
    QHash<QString, int> cNumbers;
    // Entry 0 holds the main values and was dealt with above. Instances are numbered from 1 for
    // each name: "core", "core", "io" become core 1, core 2 and io 1.
    for (int i = 1; i < in_cValues.sections.size(); ++i) {
        const TemplateSection& cInstance = in_cValues.sections.at(i);
        const TemplateFields cValues = instanceValues(cMain, cInstance, ++cNumbers[cInstance.name]);
        for (const TemplateGroup& cGroup : m_cGroups) {
            // The first group is excluded by its address and not by its name, so it is not
            // generated a second time for an instance without a name.
            if (cGroup.name != cInstance.name || &cGroup == &m_cGroups.front())
                continue;
            // Without the last argument the files of an instance get field values only; section
            // blocks are expanded in files of the main group.
            generateGroup(cOutput, cGroup, cValues, cFiles, bProjectGenerated);
            for (const TemplateItem& cItem : cGroup.items) {
                if (cItem.isProject && conditionMet(cValues, cItem))
                    cProjects += "   <project path=\"" + TemplateText::substitute(cItem.text, cValues) + "\"/>\n";
            }
        }
    }
    // An appended project joins the workspace that is already open, so no workspace file is made
    // for it, nor when every project item was left out by its condition or its target.
    if (in_bAppend || !bProjectGenerated)
        return cFiles;
    // openResult falls back on the same path, the output folder plus project name and ".x2w", when
    // no item of the main group names a workspace or project file. The two have to keep the same
    // name.
    Core::GeneratedFile cWorkspace(
        buildFileName(cOutput, fieldValue(cMain, QStringLiteral("project")), tr("x2w")));
    cWorkspace.setAttributes(Core::GeneratedFile::OpenProjectAttribute);
    cWorkspace.setContents(QString::fromUtf8(
        ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workspace>\n" + cProjects + "</workspace>\n").c_str()));
    cFiles.append(cWorkspace);
    return cFiles;
}

TemplateFields ProjectWizardFactory::instanceValues(const TemplateFields& in_cMain, const TemplateSection& in_cInstance,
                                                    int in_nNumber)
{
    // The main fields come first, then a field named after the section that holds the instance's
    // number, then the instance's own fields. The second "core" thus gets a field "core" with the
    // value "2". Because lookups stop at the first match, a main field hides an instance field of
    // the same name.
    TemplateFields cValues = in_cMain;
    cValues.append(TemplateField{in_cInstance.name, QString(), QString::number(in_nNumber), {}, QString(), None});
    cValues.append(in_cInstance.fields);
    return cValues;
}

// Adds one generated file for each item whose condition holds, except for the copies and patches.
// Only the main group is called with in_pBlocks, which allows section blocks to be expanded in its
// files.
void ProjectWizardFactory::generateGroup(const QString& in_cOutput, const TemplateGroup& in_cGroup,
                                         const TemplateFields& in_cValues, Core::GeneratedFiles& io_cFiles,
                                         bool& io_bProjectGenerated, const ProjectWizardValues* in_pBlocks) const
{
    // A working copy is needed because "root" changes with the project an item belongs to. The
    // index found here stays valid, since no field is added or removed in the loop.
    TemplateFields cWorking = in_cValues;
    const unsigned nRoot = fieldIndex(cWorking, QStringLiteral("root"));
    std::string cLastProject;
    for (const TemplateItem& cItem : in_cGroup.items) {
        if (!conditionMet(cWorking, cItem))
            continue;
        // "root" becomes the way from the project file's folder back to the output folder. With
        // the output "/w/demo" and the project "./sub/a.x2p" the relative path is "../", and
        // without its last slash "..". Items ahead of the first project keep the root that the
        // dialog gave.
        if (cItem.projectText != cLastProject) {
            cLastProject = cItem.projectText;
            if (nRoot < unsigned(cWorking.size())) {
                // The project's path is made with the unchanged values, so the root computed for
                // one project has no influence on the path of the next.
                const QString cProject = resolvePath(in_cOutput, TemplateText::substitute(cLastProject, in_cValues), false);
                QString cRoot = QDir(QFileInfo(cProject).path()).relativeFilePath(in_cOutput);
                if (cRoot.endsWith(QLatin1Char('/')))
                    cRoot.chop(1);
                cWorking[int(nRoot)].value = cRoot;
            }
        }
        const QString cSource = resolvePath(m_cPath, TemplateText::substitute(cItem.src, cWorking), true);
        // A missing source is reported but does not end the run, and the remaining items are still
        // generated.
        if (!QFileInfo::exists(cSource)) {
            Core::MessageManager::write(
                tr("Template reference '%1' => '%2'\n doesn't exist in template '%3'")
                    .arg(utf8(cItem.src.c_str()), cSource,
                         QDir::toNativeSeparators(QStringLiteral("%1/%2").arg(m_cPath, QLatin1String(g_cTemplateFile)))),
                Core::MessageManager::Flash);
        }
        // These have no contents to build in memory: prepareCopies takes the first two kinds and
        // applyPatches the third.
        if (cItem.isFiles || cItem.isCopy || cItem.isPatch)
            continue;
        const QString cTarget = targetOf(in_cOutput, cItem, cWorking);
        if (cTarget.isEmpty())
            continue;
        // Set only after the target was accepted, so a project item that is skipped does not lead
        // to a workspace file.
        io_bProjectGenerated = io_bProjectGenerated || cItem.isProject;
        Core::GeneratedFile cFile(cTarget);
        cFile.setAttributes(cItem.isProject ? Core::GeneratedFile::OpenProjectAttribute
                                            : Core::GeneratedFile::OpenEditorAttribute);
        // The contents are handed over as bytes, so the line ends remain those of the template.
        cFile.setBinary(true);
        fillContents(cFile, cSource, cWorking, in_pBlocks, in_cValues);
        // This attribute makes the host leave the file to postGenerateFiles, which writes it.
        // Items of type "text" do not get it: they are the host's to write.
        if (!cItem.isText)
            cFile.setAttributes(cFile.attributes() | Core::GeneratedFile::CustomGeneratorAttribute);
        io_cFiles.append(cFile);
    }
}

// The path is cleaned before the test, because "/out/../x" begins with "/out/" and would pass
// although it lies outside. An empty result means that the item is to be skipped, and the warning
// has been given here.
QString ProjectWizardFactory::targetOf(const QString& in_cOutput, const TemplateItem& in_cItem,
                                       const TemplateFields& in_cValues) const
{
    const QString cTarget = QDir::cleanPath(resolvePath(in_cOutput, TemplateText::substitute(in_cItem.text, in_cValues), false));
    if (isBelow(cTarget, in_cOutput))
        return cTarget;
    Core::MessageManager::write(tr("WARNING: template item '%1' would write '%2', outside of '%3'; it is skipped")
                                    .arg(utf8(in_cItem.text.c_str()), QDir::toNativeSeparators(cTarget),
                                         QDir::toNativeSeparators(in_cOutput)),
                                Core::MessageManager::ModeSwitch);
    return QString();
}

// The slash behind the folder keeps "/outer/a" from counting as below "/out"; it also means that
// the folder is not below itself. The canonical form is tried too because resolvePath returns
// canonical paths for existing files, which differ from the folder as written when that is reached
// through a link.
bool ProjectWizardFactory::isBelow(const QString& in_cPath, const QString& in_cFolder) const
{
    const QString cFolder = QDir::cleanPath(in_cFolder) + QLatin1Char('/');
    const QString cCanonical = QFileInfo(in_cFolder).canonicalFilePath();
    return in_cPath.startsWith(cFolder) || (!cCanonical.isEmpty() && in_cPath.startsWith(cCanonical + QLatin1Char('/')));
}

// An unreadable source leaves the file without contents, as generateGroup has already reported a
// missing one. Project files do not go through readText: ProjectFile makes their text for this
// kit.
void ProjectWizardFactory::fillContents(Core::GeneratedFile& io_cFile, const QString& in_cSource,
                                        const TemplateFields& in_cValues, const ProjectWizardValues* in_pBlocks,
                                        const TemplateFields& in_cMain) const
{
    QByteArray cText;
    if (in_cSource.endsWith(QLatin1String(".x2p")))
        cText = QByteArray::fromStdString(ProjectFile::sdkProjectText(in_cSource, m_cKitId));
    else if (!readText(in_cSource, cText))
        return;
    QSet<QString> cTooDeep;
    // The group's own values go in before the blocks are expanded. in_cValues holds the root of
    // the item's project, whereas the blocks are filled from the main values, to which each
    // instance's fields are added.
    TemplateText::substitute(cText, in_cValues, &cTooDeep);
    warnTooDeep(cTooDeep, in_cSource, io_cFile.path());
    if (in_pBlocks)
        expandBlocks(cText, in_cSource, io_cFile.path(), *in_pBlocks, in_cMain);
    io_cFile.setUtf8Contents(cText);
}

void ProjectWizardFactory::expandBlocks(QByteArray& io_cText, const QString& in_cSource, const QString& in_cTarget,
                                        const ProjectWizardValues& in_cValues, const TemplateFields& in_cMain) const
{
    QSet<QString> cTooDeep;
    // Finds the in_nInstance-th instance of a section, counted from 1, and writes the body with
    // its values. For the sections main, core, io, core and instance 2 of "core", the first core
    // raises the count to 1, io is passed without being counted, and the last entry raises it to 2
    // and is used. False tells the caller that there is no such instance.
    const auto cInstance = [&](const std::string& in_cSection, int in_nInstance, const std::string& in_cBody,
                               std::string& out_cText) {
        const QString cSection = QString::fromUtf8(in_cSection.c_str());
        int nSeen = 0;
        for (int i = 1; i < in_cValues.sections.size(); ++i) {
            if (in_cValues.sections.at(i).name != cSection || ++nSeen < in_nInstance)
                continue;
            out_cText = TemplateText::substitute(in_cBody, instanceValues(in_cMain, in_cValues.sections.at(i), in_nInstance),
                                                 &cTooDeep);
            return true;
        }
        return false;
    };
    TemplateText::expandBlocks(io_cText, cInstance);
    warnTooDeep(cTooDeep, in_cSource, in_cTarget);
    // The view points into the text's own buffer, so it is taken after the expansion has changed
    // the text, and the text must stay unchanged while it is used.
    const std::string_view cText(io_cText.constData(), std::size_t(io_cText.size()));
    // The fields are defined in the template file, not in the item's source.
    const QString cTemplate = QDir::toNativeSeparators(m_cPath + QLatin1Char('/') + QLatin1String(g_cTemplateFile));
    for (const QString& cName : TemplateText::markerNames(cText)) {
        // A marker left only because its value kept bringing markers was reported already.
        if (!fieldValue(in_cMain, cName).isEmpty())
            continue;
        Core::MessageManager::write(tr("WARNING: field '%1' is not defined in '%2' but is referenced in '%3'")
                                        .arg(cName, cTemplate, in_cTarget),
                                    Core::MessageManager::ModeSwitch);
    }
}

// An empty set writes nothing, so callers can pass on what a substitution collected without
// looking at it.
void ProjectWizardFactory::warnTooDeep(const QSet<QString>& in_cNames, const QString& in_cSource, const QString& in_cTarget)
{
    for (const QString& cName : in_cNames) {
        Core::MessageManager::write(tr("WARNING: the value of field '%1' still holds field markers after %2 replacements "
                                       "in '%3'; they are written to '%4' as they are")
                                        .arg(cName)
                                        .arg(TemplateText::kMaxDepth)
                                        .arg(in_cSource, in_cTarget),
                                    Core::MessageManager::ModeSwitch);
    }
}

Core::BaseFileWizard* ProjectWizardFactory::create(QWidget* in_pParent, const Core::WizardDialogParameters& in_cParameters) const
{
    const bool bWorkspace = createsWorkspace();
    // A template that can only be appended needs a start-up project of this plug-in's type to be
    // added to. Without one the user is told so and no dialog is made.
    if (!bWorkspace && !qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject())) {
        QMessageBox::critical(in_pParent, tr("Unabled to Create Project"),
                              tr("This type of project can only be appending to an existing workspace.\n\n"
                                 "Please open/create a base project prior to adding this."));
        return nullptr;
    }
    auto* pDialog = new ProjectWizardDialog(this, displayName(), icon(), in_pParent, in_cParameters);
    // This has to be the first call on the dialog, because it proposes folder, name and
    // default-path option, which the calls below replace for their kind of template.
    pDialog->setSections(QList<TemplateSection>(m_cSections.begin(), m_cSections.end()));
    if (bWorkspace) {
        const TemplateFields cMain = m_cSections.empty() ? TemplateFields() : m_cSections.front().fields;
        // A workspace template proposes the name from its own "project" field in place of the free
        // name that setSections found.
        pDialog->setProjectName(fieldValue(cMain, QStringLiteral("project")));
        return pDialog;
    }
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    QString cRoot = pWorkspace->workspaceRoot();
    // A slash at the end is dropped because paths below this folder are formed by adding one.
    if (cRoot.endsWith(QLatin1Char('/')))
        cRoot.chop(1);
    pDialog->setPath(cRoot);
    pDialog->setProjectChoices(cRoot, projectChoices());
    pDialog->setDependentMode(true);
    return pDialog;
}

// Lists the display names with the likeliest choice first: the current project, then those named
// by the template, then the rest. With A, B and C open, C current and "B" named by the template,
// the order is C, B, A. A name shared by two projects appears once, since the dialog gives back
// only a name.
QStringList ProjectWizardFactory::projectChoices() const
{
    using ProjectExplorer::SessionManager;
    const QList<ProjectExplorer::Project*> cProjects = SessionManager::projects();
    QStringList cNames;
    const auto add = [&cNames](const ProjectExplorer::Project* in_pProject) {
        // Null is accepted because there may be no start-up project.
        if (in_pProject && !cNames.contains(in_pProject->displayName()))
            cNames.append(in_pProject->displayName());
    };
    ProjectExplorer::Project* pCurrent = ProjectExplorer::ProjectTree::currentProject();
    // The project tree's current project counts only while it is in the session's list, which also
    // rules out null.
    add(cProjects.contains(pCurrent) ? pCurrent : SessionManager::startupProject());
    for (const ProjectExplorer::Project* pProject : cProjects) {
        if (pProject->displayName() == m_cDependent)
            add(pProject);
    }
    for (const ProjectExplorer::Project* pProject : cProjects)
        add(pProject);
    return cNames;
}

// A template made for appending starts a workspace of its own when no project is open, so the open
// projects matter as well as the template.
bool ProjectWizardFactory::appendMode() const
{
    return !createsWorkspace() && ProjectExplorer::SessionManager::hasProjects();
}

// A workspace template closes the open projects afterwards, and an appended one reloads the projects it patches:
// their changes are saved first, as the user says.
Core::GeneratedFiles ProjectWizardFactory::generateFiles(const QWizard* in_pWizard, QString* out_pErrorMessage) const
{
    const auto* pDialog = qobject_cast<const ProjectWizardDialog*>(in_pWizard);
    if (!pDialog)
        return Core::GeneratedFiles();
    const bool bAppend = appendMode();
    // Saving comes before generating, so when the user cancels or saving fails, an empty list is
    // returned and the reason stands in the error message.
    if (!(bAppend ? savePatchedProjects(pDialog->values(), out_pErrorMessage) : saveOpenProjects(out_pErrorMessage)))
        return Core::GeneratedFiles();
    return generate(pDialog->values(), bAppend);
}

// What one post-generation run collects on its way.
struct ProjectWizardFactory::PostGeneration
{
    // The first section's fields with the mapped ones added, as generate() uses them.
    TemplateFields main;
    // The folder the run writes to. Targets of generated and copied items have to lie below it.
    QString output;
    QString project;
    bool append = false;
    QString report;
    // Every source and target the report lists: the folder copies leave them to generation.
    QStringList listed;
    // Owned here while they are only prepared; each is released when its thread is started and
    // then deletes itself.
    std::vector<std::unique_ptr<FileCopy>> copies;
    // openResult prefers this path to projectPath when both are set.
    QString workspacePath;
    QString projectPath;
    // The targets of project patches, each listed once. After the opening, the open projects with
    // these paths are read again.
    QStringList patchedProjects;
    // This system's projects that were open before the result: their documents are unregistered meanwhile.
    QList<QPointer<Projects::Project>> projects;
    // One line per failure, each with its line break. Text in here makes postGenerateFiles answer
    // false, although the remaining steps are still carried out.
    QString errors;
};

namespace {

QString okStatus()
{
    return ProjectWizardFactory::tr("<font color='#008000'>OK</font>");
}

QString sourceStatus(const QString& in_cSource)
{
    return QFileInfo::exists(in_cSource) ? okStatus() : ProjectWizardFactory::tr("<font color='#800000'>MISSING</font>");
}

QString shown(const QString& in_cPath)
{
    // The report is HTML, so characters such as "&" in a path have to be escaped.
    return QDir::toNativeSeparators(in_cPath).toHtmlEscaped();
}

// The folder a copy names in its title: the next-to-last part of the source as written, its only part when it
// has no '/'.
QString copyTitle(const std::string& in_cSource)
{
    // "./lib/core/" splits into ".", "lib", "core" and an empty part, so the title names "core";
    // without the last slash it would name "lib". Splitting an empty source still gives one part,
    // so first() is valid.
    const QStringList cParts = utf8(in_cSource.c_str()).split(QLatin1Char('/'));
    return ProjectWizardFactory::tr("Copying %1 files").arg(cParts.size() > 1 ? cParts.at(cParts.size() - 2) : cParts.first());
}

// The listed paths a copy leaves out: not those that hold its own source or target (a copy item lists both),
// which would leave it nothing to copy.
QStringList listedOutside(const QStringList& in_cListed, const QString& in_cSource, const QString& in_cTarget)
{
    QStringList cOutside;
    for (const QString& cPath : in_cListed) {
        // The test is a prefix comparison without regard to case. When "/t/src" is copied, the
        // listed file "/t/src/main.c" stays an exclusion, but a listed "/t/src" or "/t" is dropped
        // from the exclusions because the source begins with it.
        if (!in_cSource.startsWith(cPath, Qt::CaseInsensitive) && !in_cTarget.startsWith(cPath, Qt::CaseInsensitive))
            cOutside.append(cPath);
    }
    return cOutside;
}

QList<Projects::Project*> openProjects()
{
    QList<Projects::Project*> cProjects;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        if (auto* pOwn = qobject_cast<Projects::Project*>(pProject))
            cProjects.append(pOwn);
    }
    return cProjects;
}

} // namespace

namespace {

// The modified documents of open projects, only those of the listed paths when a list is given.
QList<Core::IDocument*> modifiedProjectDocuments(const QStringList* in_pPaths = nullptr)
{
    QList<Core::IDocument*> cDocuments;
    for (Core::IDocument* pDocument : Core::DocumentManager::modifiedDocuments()) {
        if (ProjectExplorer::SessionManager::projectForFile(pDocument->filePath())
            && (!in_pPaths || in_pPaths->contains(pDocument->filePath().toString())))
            cDocuments.append(pDocument);
    }
    return cDocuments;
}

// Asks to save the documents; false, with the reason in the message, when the user cancelled or saving failed.
bool askToSave(const QList<Core::IDocument*>& in_cDocuments, const QString& in_cQuestion, const QString& in_cCancelled,
               const QString& in_cFailed, QString* out_pErrorMessage)
{
    // With nothing modified no question is asked.
    if (in_cDocuments.isEmpty())
        return true;
    bool bCancelled = false;
    const bool bSaved = Core::DocumentManager::saveModifiedDocuments(in_cDocuments, in_cQuestion, &bCancelled);
    // Both results are needed: a cancelled question and a failed save end the run alike but give
    // the user different messages.
    if (bSaved && !bCancelled)
        return true;
    if (out_pErrorMessage)
        *out_pErrorMessage = bCancelled ? in_cCancelled : in_cFailed;
    return false;
}

} // namespace

bool ProjectWizardFactory::saveOpenProjects(QString* out_pErrorMessage)
{
    return askToSave(modifiedProjectDocuments(),
                     tr("The open projects are closed for the new workspace. Save their changes first?"),
                     tr("The new workspace was not created: the open projects stay open."),
                     tr("The new workspace was not created: the changes of the open projects could not be saved."),
                     out_pErrorMessage);
}

// Asked about by the paths the patches and the reload use.
bool ProjectWizardFactory::savePatchedProjects(const ProjectWizardValues& in_cValues, QString* out_pErrorMessage) const
{
    // The list is worked out before anything is generated, so the user is asked only about project
    // files that the patches would change.
    const QStringList cPaths = patchedProjectFiles(in_cValues);
    if (cPaths.isEmpty())
        return true;
    return askToSave(modifiedProjectDocuments(&cPaths),
                     tr("The template changes these project files, which are then read again. Save their changes "
                        "first?"),
                     tr("Nothing was generated: the projects keep their unsaved changes."),
                     tr("Nothing was generated: the changes of the projects could not be saved."), out_pErrorMessage);
}

// The report's FROM and TO lines of the first group's items.
void ProjectWizardFactory::reportItems(PostGeneration& io_cRun) const
{
    for (const TemplateItem& cItem : m_cGroups.front().items) {
        if (cItem.isFiles || !conditionMet(io_cRun.main, cItem))
            continue;
        const QString cSource = resolvePath(m_cPath, TemplateText::substitute(cItem.src, io_cRun.main), true);
        const QString cTarget =
            QDir::cleanPath(resolvePath(io_cRun.output, TemplateText::substitute(cItem.text, io_cRun.main), false));
        // Left out without a message here; for generated and copied items targetOf writes the
        // warning.
        if (!isBelow(cTarget, io_cRun.output))
            continue;
        // prepareCopies hands these paths to the folder copies as exclusions, so this method has
        // to run first.
        io_cRun.listed << cSource << cTarget;
        io_cRun.report += tr("<b>FROM</b>: %1 [<b>%2</b>]<br/>").arg(shown(cSource), sourceStatus(cSource));
        io_cRun.report += tr("-> <b>TO</b>: %1 [<b>%2</b>]<hr/>")
                              .arg(shown(cTarget), QFileInfo::exists(cTarget)
                                                       ? tr("<font color='#800000'>ALREADY EXISTS</font>")
                                                       : okStatus());
    }
}

// The folder copies, prepared and counted by the debug manager; the workspace or project file to open.
void ProjectWizardFactory::prepareCopies(PostGeneration& io_cRun) const
{
    for (const TemplateItem& cItem : m_cGroups.front().items) {
        if (cItem.isPatch || !conditionMet(io_cRun.main, cItem))
            continue;
        // An item that is generated is not copied again. It only tells which file is to be opened,
        // and the last matching item wins. The suffix is looked for in the text as the template
        // has it, before fields are replaced.
        if (!cItem.isFiles && !cItem.isCopy) {
            const QString cTarget =
                QDir::cleanPath(resolvePath(io_cRun.output, TemplateText::substitute(cItem.text, io_cRun.main), false));
            if (!isBelow(cTarget, io_cRun.output))
                continue;
            if (cItem.text.find(".x2w") != std::string::npos)
                io_cRun.workspacePath = cTarget;
            else if (cItem.text.find(".x2p") != std::string::npos)
                io_cRun.projectPath = cTarget;
            continue;
        }
        const QString cTarget = targetOf(io_cRun.output, cItem, io_cRun.main);
        if (cTarget.isEmpty())
            continue;
        const QString cSource = resolvePath(m_cPath, TemplateText::substitute(cItem.src, io_cRun.main), true);
        // The copy is only prepared here and its thread runs later; the manager is told of it
        // first, so that it knows the task before it appears.
        auto pCopy = std::make_unique<FileCopy>(m_nCopyWaitMs);
        Debugger::DebugManager* pManager = Debugger::DebugManager::instance();
        if (pManager)
            pManager->watchTask(pCopy.get());
        const QStringList cExclusions = cItem.skip + listedOutside(io_cRun.listed, cSource, cTarget);
        // On failure no thread will run that could end the task, so the manager, which already
        // watches it, is told here that it is finished. The copy is then deleted with its
        // unique_ptr, and the run goes on with the next item.
        if (!pCopy->start(copyTitle(cItem.src), cSource, cTarget, false, cExclusions)) {
            if (pManager)
                pManager->onTaskFinished();
            io_cRun.errors += tr("Failed to copy from '%1'. Please contact technical support.\n").arg(cSource);
            continue;
        }
        io_cRun.report +=
            tr("<b>FROM</b>: %1 [<b>%2</b>]<br/>-> <b>TO</b>: %3 [<b><font color='#008000'>OK</font></b>]<hr/>")
                .arg(shown(cSource), sourceStatus(cSource), shown(cTarget));
        io_cRun.copies.push_back(std::move(pCopy));
    }
}

void ProjectWizardFactory::writeReport(PostGeneration& io_cRun) const
{
    io_cRun.report += QLatin1String("<b>END OF LIST</b><hr/>");
    const QString cPath = io_cRun.output + QLatin1String("/copied.html");
    // The output folder may not exist yet, because the report is written ahead of the generated
    // files. A failure is noted for the end and does not stop the run.
    if (!QDir().mkpath(io_cRun.output) || !Common::File::writeAtomically(cPath, io_cRun.report.toUtf8()))
        io_cRun.errors += tr("Failed to write the copy report '%1'.\n").arg(QDir::toNativeSeparators(cPath));
}

// Each section instance (the first, unnamed one included) patches with its values once per group of its name.
void ProjectWizardFactory::forPatchingGroups(
    const ProjectWizardValues& in_cValues, const TemplateFields& in_cMain,
    const std::function<void(const TemplateFields&, const TemplateGroup&)>& in_cVisit) const
{
    QHash<QString, int> cNumbers;
    for (int i = 0; i < in_cValues.sections.size(); ++i) {
        const TemplateSection& cEntry = in_cValues.sections.at(i);
        const int nNumber = ++cNumbers[cEntry.name];
        // The first entry uses the passed main values because they include the mapped fields,
        // which the section itself lacks.
        const TemplateFields cValues = i == 0 ? in_cMain : instanceValues(in_cMain, cEntry, nNumber);
        for (std::size_t nGroup = 0; nGroup < m_cGroups.size(); ++nGroup) {
            const TemplateGroup& cGroup = m_cGroups[nGroup];
            // The main group belongs to the first entry only, and other groups go by name. With
            // the entries main, core, core and the groups main and "core", the visits are main
            // with its group, then the "core" group twice, with the numbers 1 and 2.
            if ((nGroup == 0) != (i == 0) || cGroup.name != cEntry.name)
                continue;
            // One patch item whose condition holds with the main values is enough for the group to
            // be visited. The visitor then tests each item again with the instance's values.
            const bool bPatches = std::any_of(cGroup.items.begin(), cGroup.items.end(), [&](const TemplateItem& in_cItem) {
                return in_cItem.isPatch && conditionMet(in_cMain, in_cItem);
            });
            if (bPatches)
                in_cVisit(cValues, cGroup);
        }
    }
}

void ProjectWizardFactory::patchSections(PostGeneration& io_cRun, const ProjectWizardValues& in_cValues) const
{
    forPatchingGroups(in_cValues, io_cRun.main, [&](const TemplateFields& in_cFields, const TemplateGroup& in_cGroup) {
        applyPatches(io_cRun.output, in_cFields, in_cGroup, io_cRun.patchedProjects);
    });
}

// The targets applyPatches gives for project patches in an appended run (whose output is the chosen path).
QStringList ProjectWizardFactory::patchedProjectFiles(const ProjectWizardValues& in_cValues) const
{
    // Repeats the preparation of the real patch run, mapped fields included, so that both arrive
    // at the same targets.
    TemplateFields cMain = in_cValues.sections.isEmpty() ? TemplateFields() : in_cValues.sections.first().fields;
    if (!in_cValues.sections.isEmpty())
        applyMappings(cMain);
    QStringList cPaths;
    forPatchingGroups(in_cValues, cMain, [&](const TemplateFields& in_cFields, const TemplateGroup& in_cGroup) {
        for (const TemplateItem& cItem : in_cGroup.items) {
            if (!cItem.isPatch || !cItem.isProject || !conditionMet(in_cFields, cItem))
                continue;
            // Warnings are switched off because applyPatches finds the same target again later and
            // reports it then.
            const QString cTarget = patchTarget(in_cValues.path, cItem, in_cFields, false);
            if (!cTarget.isEmpty() && !cPaths.contains(cTarget))
                cPaths.append(cTarget);
        }
    });
    return cPaths;
}

// Opens the workspace, or the project, that was made; an appended project becomes a dependency of the chosen one
// and the start-up project stays.
void ProjectWizardFactory::openResult(PostGeneration& io_cRun, const QString& in_cSelected) const
{
    QString cOpen = io_cRun.workspacePath.isEmpty() ? io_cRun.projectPath : io_cRun.workspacePath;
    if (cOpen.isEmpty()) {
        cOpen = tr("%1/%2.x2w").arg(io_cRun.output, io_cRun.project);
        // Recording the fallback as the workspace path makes the comparison after the opening
        // treat it as a workspace, which ends the method there.
        io_cRun.workspacePath = cOpen;
    }
    // Held in a QPointer because the project may be deleted while the new one is being opened.
    const QPointer<ProjectExplorer::Project> pStartup = ProjectExplorer::SessionManager::startupProject();
    const ProjectExplorer::OpenProjectResult cResult = ProjectExplorer::ProjectExplorerPlugin::openProject(cOpen);
    // A workspace brings its own projects, so neither the start-up project nor a dependency is set
    // for it.
    if (cOpen == io_cRun.workspacePath)
        return;
    if (io_cRun.append && pStartup)
        ProjectExplorer::SessionManager::setStartupProject(pStartup);
    // With an error, a project that was open already or no project at all, there is nothing new to
    // add a dependency to.
    if (!cResult.errorMessage().isEmpty() || !cResult.alreadyOpen().isEmpty() || cResult.projects().isEmpty())
        return;
    const QPointer<ProjectExplorer::Project> pNew = cResult.projects().first();
    if (auto* pOwn = qobject_cast<Projects::Project*>(pNew.data()))
        pOwn->finaliseLoad(true);
    // The pointer is tested again because it turns null if the project was deleted during
    // finaliseLoad.
    if (!pNew)
        return;
    // A single project opened into a workspace of its own has no other project to depend on it. It
    // joins the list so that it is read again if a patch changed it.
    if (!io_cRun.append) {
        if (auto* pOwn = qobject_cast<Projects::Project*>(pNew.data()))
            io_cRun.projects.append(pOwn);
        return;
    }
    addAsDependency(pNew, in_cSelected);
}

// The chosen project, looked up after the opening's event loop, depends on the new one; when none does, General
// Messages says so.
void ProjectWizardFactory::addAsDependency(ProjectExplorer::Project* in_pNew, const QString& in_cSelected)
{
    using ProjectExplorer::SessionManager;
    ProjectExplorer::Project* pChosen = nullptr;
    for (ProjectExplorer::Project* pProject : SessionManager::projects()) {
        // The new project is left out of the search because it may have the same display name as
        // the chosen one. The first match is taken.
        if (pProject != in_pNew && pProject->displayName() == in_cSelected) {
            pChosen = pProject;
            break;
        }
    }
    // The session manager can refuse the dependency; the last of the reasons below is for that
    // case.
    if (pChosen && SessionManager::addDependency(pChosen, in_pNew))
        return;
    QString cReason;
    if (in_cSelected.isEmpty())
        cReason = tr("no project was chosen to add it to");
    else if (!pChosen)
        cReason = tr("the chosen project '%1' is not open").arg(in_cSelected);
    else
        cReason = tr("'%1' cannot depend on it").arg(in_cSelected);
    Core::MessageManager::write(tr("The new project '%1' was added to the workspace, but no project depends on it: "
                                   "%2. Add it under Dependencies of the project that uses it.")
                                    .arg(in_pNew->displayName(), cReason),
                                Core::MessageManager::ModeSwitch);
}

// A "device" field names the device the new projects get, where the kit lists it; without one they get the
// default, which General Messages names.
void ProjectWizardFactory::openWithDevice(PostGeneration& io_cRun, const QString& in_cSelected) const
{
    // A template without such a field passes an empty name. The name has to be set before the
    // opening, since that is when the new projects are loaded.
    const std::string cDevice = fieldValue(io_cRun.main, QStringLiteral("device")).toStdString();
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        pManager->setNewProjectDevice(cDevice);
    openResult(io_cRun, in_cSelected);
    // Opening ran the event loop: the manager is looked up again.
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance()) {
        pManager->updateDeviceStatus();
        // The device applies to this opening only; the empty name keeps it from being carried over
        // to projects that are opened later.
        pManager->setNewProjectDevice(std::string());
    }
}

// Writes the files the host left to the wizard and the copy report, applies the patches, opens the new
// workspace or project and then starts the folder copies. Write failures end in the error message.
bool ProjectWizardFactory::postGenerateFiles(const QWizard* in_pWizard, const Core::GeneratedFiles& in_cFiles,
                                             QString* out_pErrorMessage) const
{
    const auto* pDialog = qobject_cast<const ProjectWizardDialog*>(in_pWizard);
    if (!pDialog || m_cGroups.empty())
        return false;
    PostGeneration cRun;
    // Asked once and kept, because the answer can change during the run: for an append template
    // without open projects it is false now, but would be true after the result has been opened.
    cRun.append = appendMode();
    if (!cRun.append) {
        // The user decided about the projects' changes before generation.
        WorkspaceManager* pWorkspace = WorkspaceManager::instance();
        // The former setting is put back afterwards instead of plain false, as someone else may
        // have suppressed the prompt already.
        const bool bSuppressed = pWorkspace && pWorkspace->suppressSavePrompt();
        if (pWorkspace)
            pWorkspace->setSuppressSavePrompt(true);
        ProjectExplorer::SessionManager::closeAllProjects();
        ProjectExplorer::SessionManager::save();
        if (WorkspaceManager* pAfter = WorkspaceManager::instance())
            pAfter->setSuppressSavePrompt(bSuppressed);
    }
    const ProjectWizardValues cValues = pDialog->values();
    const QString cSelected = pDialog->selectedProject();
    if (!cValues.sections.isEmpty()) {
        cRun.main = cValues.sections.first().fields;
        applyMappings(cRun.main);
    }
    cRun.project = fieldValue(cRun.main, QStringLiteral("project"));
    // The same rule as in generate(). If the two differed, the report and the folder copies would
    // refer to another folder than the generated files.
    cRun.output = cRun.append ? cValues.path : cValues.path + tr("/%1").arg(cRun.project);
    cRun.report = tr("The following files and folders were copied to make '<b>%1</b>'....<hr/>").arg(cRun.output.toHtmlEscaped());
    // The order of these three matters: the first fills the list of paths that the second excludes
    // from its copies, and both add to the report that the third completes and writes.
    reportItems(cRun);
    prepareCopies(cRun);
    writeReport(cRun);

    Core::GeneratedFiles cToOpen;
    for (const Core::GeneratedFile& cFile : in_cFiles) {
        QString cError;
        // Files without this attribute are not written here; they are only passed on to have their
        // editors opened. A failed write is noted and the next file is tried.
        if (!(cFile.attributes() & Core::GeneratedFile::CustomGeneratorAttribute))
            cToOpen.append(cFile);
        else if (!cFile.write(&cError))
            cRun.errors += cError + QLatin1Char('\n');
    }
    for (Projects::Project* pProject : openProjects()) {
        pProject->setDocumentsRegistered(false);
        cRun.projects.append(pProject);
    }
    // Patches come after the files are written, since a patch may change one of them, and before
    // the opening, so that new projects are read with their patches in place.
    patchSections(cRun, cValues);
    openWithDevice(cRun, cSelected);
    // Only projects whose file was patched are read again. A project closed meanwhile reads as
    // null through its QPointer and is passed over.
    for (const QPointer<Projects::Project>& pProject : qAsConst(cRun.projects)) {
        if (!pProject || !pProject->projectFile()
            || !cRun.patchedProjects.contains(pProject->projectFilePath().toString()))
            continue;
        QString cError;
        if (!pProject->projectFile()->reload(&cError, Core::IDocument::FlagReload, Core::IDocument::TypeContents))
            cRun.errors += cError + QLatin1Char('\n');
    }
    // The list is fetched anew, so it covers the projects opened during this run and leaves out
    // those that were closed.
    for (Projects::Project* pProject : openProjects())
        pProject->setDocumentsRegistered(true);
    // The copies start last, when patching and opening are done. release() gives up the ownership
    // because the thread object deletes itself at its end.
    for (std::unique_ptr<FileCopy>& pCopy : cRun.copies)
        pCopy.release()->start(QThread::LowPriority);

    const bool bOpened = postGenerateOpenEditors(cToOpen, out_pErrorMessage);
    if (cRun.errors.isEmpty())
        return bOpened;
    // The editors' message is appended only when opening them failed, so that neither reason is
    // lost.
    if (out_pErrorMessage)
        *out_pErrorMessage = cRun.errors + (bOpened ? QString() : *out_pErrorMessage);
    return false;
}

// With the content "a;b;a", the patch "X" and the anchor "a", first and before give "Xa;b;a",
// while last and after give "a;b;aX". An empty anchor stands for the start or the end of the file,
// and in_bBefore then makes no difference as its length is 0. An anchor that is not found returns
// the content unchanged.
std::string ProjectWizardFactory::insertPatch(const std::string& in_cContent, const std::string& in_cPatch,
                                              const std::string& in_cAnchor, bool in_bFirst, bool in_bBefore)
{
    std::size_t nAt = std::string::npos;
    if (in_cAnchor.empty())
        nAt = in_bFirst ? 0 : in_cContent.size();
    else
        nAt = in_bFirst ? in_cContent.find(in_cAnchor) : in_cContent.rfind(in_cAnchor);
    if (nAt == std::string::npos)
        return in_cContent;
    std::string cResult = in_cContent;
    cResult.insert(in_bBefore ? nAt : nAt + in_cAnchor.size(), in_cPatch);
    return cResult;
}

// Each failure writes its own warning. applyPatches does not look at the result, so these messages
// are all the user learns of a patch that failed.
bool ProjectWizardFactory::patchFile(const QString& in_cTarget, const std::string& in_cPatch,
                                     const std::string& in_cAnchor, bool in_bFirst, bool in_bBefore)
{
    const QString cShown = QDir::toNativeSeparators(in_cTarget);
    QFile cFile(in_cTarget);
    if (!cFile.exists()) {
        Core::MessageManager::write(tr("WARNING: '%1' does not exist; it is not patched").arg(cShown),
                                    Core::MessageManager::ModeSwitch);
        return false;
    }
    // Opened without the Text flag, so the line ends are kept as they are in the file.
    if (!cFile.open(QIODevice::ReadOnly)) {
        Core::MessageManager::write(tr("WARNING: '%1' cannot be read; it is not patched").arg(cShown),
                                    Core::MessageManager::ModeSwitch);
        return false;
    }
    const QByteArray cContent = cFile.readAll();
    cFile.close();
    // This also turns down UTF-16 files, in which plain Latin letters carry a NUL byte; inserting
    // the patch's bytes would garble them.
    if (cContent.contains('\0')) {
        Core::MessageManager::write(tr("WARNING: '%1' is not a text file (it holds NUL bytes); it is not patched").arg(cShown),
                                    Core::MessageManager::ModeSwitch);
        return false;
    }
    const std::string cPatched =
        insertPatch(std::string(cContent.constData(), std::size_t(cContent.size())), in_cPatch, in_cAnchor, in_bFirst, in_bBefore);
    // Inserting can only lengthen the text, so an equal size means that nothing was inserted: the
    // anchor is missing or the patch is empty. The file is then not written, and this does not
    // count as a failure.
    if (cPatched.size() == std::size_t(cContent.size()))
        return true;
    if (!QFileInfo(in_cTarget).isWritable()
        || !Common::File::writeAtomically(in_cTarget, QByteArray(cPatched.data(), int(cPatched.size())))) {
        Core::MessageManager::write(tr("WARNING: '%1' cannot be written; it is not patched").arg(cShown),
                                    Core::MessageManager::ModeSwitch);
        return false;
    }
    return true;
}

// "folder~name" stands for the file of that name somewhere below the folder: "/w/demo~main.c"
// finds "/w/demo/src/main.c". Text without exactly one "~" is returned unchanged. When several
// files match they are listed in a warning and the first is used; when none does, the result is
// empty.
QString ProjectWizardFactory::findTemplateFile(const QString& in_cText, bool in_bWarn) const
{
    const QStringList cParts = in_cText.split(QLatin1Char('~'));
    if (cParts.size() != 2)
        return in_cText;
    const QStringList cFound = findFilesNamed(QDir(cParts.at(0)), cParts.at(1));
    if (cFound.size() > 1 && in_bWarn) {
        Core::MessageManager::write(tr("WARNING: Multiple matches found for '%1' in template '%2':")
                                        .arg(QDir::toNativeSeparators(in_cText),
                                             QDir::toNativeSeparators(m_cPath + QLatin1Char('/') + QLatin1String(g_cTemplateFile))),
                                    Core::MessageManager::Flash);
        for (const QString& cMatch : cFound)
            Core::MessageManager::write(tr("   -> '%1'").arg(QDir::toNativeSeparators(cMatch)), Core::MessageManager::Flash);
    }
    return cFound.value(0);
}

QStringList ProjectWizardFactory::findFilesNamed(const QDir& in_cFolder, const QString& in_cName)
{
    QStringList cFound;
    for (const QFileInfo& cEntry : in_cFolder.entryInfoList()) {
        if (cEntry.isDir()) {
            // "." and ".." would make the recursion endless, and a linked folder could do so by
            // leading back to a folder above it.
            if (!cEntry.isSymLink() && cEntry.fileName() != QLatin1String(".") && cEntry.fileName() != QLatin1String(".."))
                cFound += findFilesNamed(QDir(cEntry.filePath()), in_cName);
        } else if (cEntry.fileName() == in_cName) {
            cFound.append(cEntry.absoluteFilePath());
        }
    }
    return cFound;
}

// A template may patch files in three places: the output folder, the root of the open workspace
// and the folders of open projects, whatever their type.
bool ProjectWizardFactory::isPatchable(const QString& in_cPath, const QString& in_cOutput) const
{
    if (isBelow(in_cPath, in_cOutput))
        return true;
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    const QString cRoot = pWorkspace ? pWorkspace->workspaceRoot() : QString();
    // An empty root has to be ruled out, because isBelow would turn it into "/" and accept every
    // absolute path on Unix.
    if (!cRoot.isEmpty() && isBelow(in_cPath, cRoot))
        return true;
    for (const ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        if (isBelow(in_cPath, pProject->projectFilePath().parentDir().toString()))
            return true;
    }
    return false;
}

// The file a patch item changes; empty, with a warning unless asked for none, when it lies outside the places a
// template may change.
QString ProjectWizardFactory::patchTarget(const QString& in_cOutput, const TemplateItem& in_cItem,
                                          const TemplateFields& in_cValues, bool in_bWarn) const
{
    QString cTarget = resolvePath(in_cOutput, TemplateText::substitute(in_cItem.text, in_cValues), false);
    // A project patch may give just the file name of an open project, which then takes the place
    // of the path below the output folder. The name is compared as the template has it, without
    // field replacement.
    if (in_cItem.isProject) {
        for (Projects::Project* pProject : openProjects()) {
            if (pProject->projectFilePath().fileName() == utf8(in_cItem.text.c_str())) {
                cTarget = pProject->projectFilePath().toString();
                break;
            }
        }
    }
    const QStringList cParts = cTarget.split(QLatin1Char('~'));
    bool bAllowed = true;
    if (cParts.size() == 2) {
        // The folder is checked before it is searched, so no tree outside the permitted places is
        // walked. The slash at the end lets the output folder itself pass, since isBelow compares
        // with the folder plus a slash.
        bAllowed = isPatchable(QDir::cleanPath(cParts.at(0)) + QLatin1Char('/'), in_cOutput);
        if (bAllowed)
            cTarget = findTemplateFile(cTarget, in_bWarn);
        if (bAllowed && cTarget.isEmpty()) {
            if (in_bWarn)
                Core::MessageManager::write(tr("WARNING: no file matches the patch target '%1'").arg(utf8(in_cItem.text.c_str())),
                                            Core::MessageManager::ModeSwitch);
            return QString();
        }
    }
    // Where the file exists, the check uses its canonical path, so a link is judged by the place
    // it leads to. The returned path is the cleaned one and not the canonical one, and a missing
    // file is checked by its cleaned path.
    const QString cCanonical = QFileInfo(cTarget).canonicalFilePath();
    cTarget = QDir::cleanPath(cTarget);
    if (bAllowed && isPatchable(cCanonical.isEmpty() ? cTarget : cCanonical, in_cOutput))
        return cTarget;
    if (in_bWarn)
        Core::MessageManager::write(tr("WARNING: template patch '%1' would change '%2', outside of the new project, the "
                                       "workspace and the open projects; it is skipped")
                                        .arg(utf8(in_cItem.text.c_str()), QDir::toNativeSeparators(cTarget)),
                                    Core::MessageManager::ModeSwitch);
    return QString();
}

// Applies the group's patches in the order of the template, so a later patch sees the text an
// earlier one inserted into the same file. A patch that cannot be carried out is reported and the
// next one is tried.
bool ProjectWizardFactory::applyPatches(const QString& in_cOutput, const TemplateFields& in_cValues,
                                        const TemplateGroup& in_cGroup, QStringList& io_cPatchedProjects) const
{
    for (const TemplateItem& cItem : in_cGroup.items) {
        if (!cItem.isPatch || !conditionMet(in_cValues, cItem))
            continue;
        const QString cSource = resolvePath(in_cOutput, TemplateText::substitute(cItem.src, in_cValues), true);
        const QString cTarget = patchTarget(in_cOutput, cItem, in_cValues);
        if (cTarget.isEmpty())
            continue;
        // Noted before the patch is read or applied, and once only, although several patches may
        // change the same project.
        if (cItem.isProject && !io_cPatchedProjects.contains(cTarget))
            io_cPatchedProjects.append(cTarget);
        QByteArray cText;
        if (!readText(cSource, cText)) {
            Core::MessageManager::write(tr("WARNING: patch file '%1' does not exist for patching '%2'").arg(cSource, cTarget),
                                        Core::MessageManager::ModeSwitch);
            continue;
        }
        // Fields are replaced in the inserted text but not in the anchor, which has to match the
        // target file as the template writes it.
        if (!cText.isEmpty())
            patchFile(cTarget, TemplateText::substitute(std::string_view(cText.constData(), size_t(cText.size())), in_cValues),
                      cItem.find, cItem.first, cItem.before);
    }
    return true;
}

} // namespace Morvanth::Vrn::Projects::Wizards
