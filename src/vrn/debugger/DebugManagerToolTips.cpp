/*
 * Builds the tool tips of the source editors, either a breakpoint's description or a variable with
 * its members and values, and the context help for a word. For a variable, showVariableTooltip
 * collects and refreshes the descendants, drops array elements, orders the rest with treeOrder,
 * labels them with indentVariableNames and joins their lines. The ordering has to come before the
 * labelling, because insertName finds a parent only if it was inserted earlier. Variables are
 * shown only while the current core is active and not running.
 */
#include "vrn/debugger/DebugManager.h"

#include "common/StringFunctions.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/NavigationWidget.h"
#include "debugger/engine/Breakpoint.h"
#include "debugger/engine/VariableManager.h"
#include "debugger/engine/VariableRecord.h"
#include "device/DeviceControl.h"
#include "extensionsystem/PluginManager.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "utils/ToolTip.h"
#include "vrn/debugger/DebugMainWindow.h"
#include "vrn/editors/SourceAgent.h"
#include "vrn/plugin/PluginManager.h"

#include <functional>

// Variable tool tips and context help in the text editors.

namespace Morvanth::Vrn::Debugger {

namespace {

using Morvanth::Device::CORE_DEBUG;

// The variables as a tree reads, each below its nearest listed ancestor and after that ancestor's earlier
// children; the list comes in the order the members were found, so a member expanded later would otherwise
// follow its parent's later siblings.
Morvanth::Debugger::VariableList treeOrder(const Morvanth::Debugger::VariableList& in_cIds)
{
    const int nCount = in_cIds.size();
    // The parent of an entry is the listed path that is its longest prefix ending before a '/', so
    // "ab" is no ancestor of "abc"; -1 marks an entry without one. For "s", "s/a", "s/b", "s/a/x"
    // the parents are -1, 0, 0, 1.
    QVector<int> cParents(nCount, -1);
    for (int i = 0; i < nCount; ++i)
        for (int j = 0; j < nCount; ++j)
            if (in_cIds.at(i).path.startsWith(in_cIds.at(j).path + QLatin1Char('/'))
                && (cParents[i] < 0 || in_cIds.at(j).path.size() > in_cIds.at(cParents[i]).path.size()))
                cParents[i] = j;
    Morvanth::Debugger::VariableList cOrdered;
    // Emits the children of one parent in list order and descends into each before its next
    // sibling, so the example becomes "s", "s/a", "s/a/x", "s/b". The recursion ends because a
    // parent's path is strictly shorter than its child's.
    std::function<void(int)> add = [&](int in_nParent) {
        for (int i = 0; i < nCount; ++i)
            if (cParents[i] == in_nParent) {
                cOrdered << in_cIds.at(i);
                add(i);
            }
    };
    add(-1);
    return cOrdered;
}

QString withValue(const QString& in_cLabel, const QString& in_cValue)
{
    const QString cName = Morvanth::Helper::variablePathToName(in_cLabel, 0);
    return in_cValue.isEmpty() ? cName : cName + DebugManager::tr(" = %1").arg(in_cValue.trimmed());
}

// One variable in the tree from which the indentation is derived; an empty id marks a root not yet
// filled.
struct NameNode
{
    Morvanth::Debugger::VariableId id;
    std::vector<NameNode> children;
};

// Places a variable below io_cNode and stores its label; false means that it does not belong under
// this node and nothing was changed. With "s" and "s/a" in place, "s/a/x" reaches depth 1 at "s"
// and depth 2 at "s/a", which gives six spaces followed by "x".
bool insertName(NameNode& io_cNode, const Morvanth::Debugger::VariableId& in_cVariable, const QString& in_cName,
                int& io_nDepth, QMap<Morvanth::Debugger::VariableId, QString>& out_cLabels)
{
    if (io_cNode.id.isEmpty()) {
        out_cLabels[in_cVariable] = in_cName;
        io_cNode.id = in_cVariable;
        return true;
    }
    if (io_cNode.id.path == in_cVariable.path)
        return true;
    const QString cPrefix = io_cNode.id.path + QLatin1Char('/');
    if (!in_cVariable.path.startsWith(cPrefix))
        return false;
    ++io_nDepth;
    // This label counts only if no child takes the variable; a child further down computes its own
    // from its longer prefix.
    const QString cLabel = QString(3 * io_nDepth, QLatin1Char(' ')) + in_cVariable.path.mid(cPrefix.size());
    bool bTaken = false;
    for (NameNode& cChild : io_cNode.children)
        if ((bTaken = insertName(cChild, in_cVariable, cLabel, io_nDepth, out_cLabels)))
            break;
    if (!bTaken) {
        out_cLabels[in_cVariable] = cLabel;
        io_cNode.children.push_back(NameNode{in_cVariable, {}});
    }
    // The counter is shared by the whole descent, so the caller must find it at its old value.
    --io_nDepth;
    return true;
}

} // namespace

void DebugManager::onTooltipRequested(const QPoint& in_cGlobalPos, int in_nLine)
{
    auto* pWidget = qobject_cast<TextEditor::TextEditorWidget*>(sender());
    if (!pWidget || !pWidget->textDocument())
        return;
    const QString cFile = pWidget->textDocument()->filePath().toString();
    Morvanth::Debugger::Breakpoint* pBreakpoint =
        m_pBreakpoints->findSourceBreakpoint(cFile, in_nLine, Morvanth::Debugger::Breakpoint::Kind::Source, 0);
    // The remembered breakpoint keeps the same tip from being shown again on repeated requests,
    // and lets the tip be hidden only if one was shown from here.
    if (pBreakpoint && pBreakpoint != m_pTooltipBreakpoint) {
        m_pTooltipBreakpoint = pBreakpoint;
        Utils::ToolTip::show(in_cGlobalPos, pBreakpoint->toString(), m_pDebugMainWindow);
    } else if (!pBreakpoint && m_pTooltipBreakpoint) {
        m_pTooltipBreakpoint = nullptr;
        Utils::ToolTip::hide();
    }
    if (auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::currentEditor()))
        onContextHelpIdRequested(pEditor, in_nLine);
}

void DebugManager::onTooltipOverrideRequested(TextEditor::TextEditorWidget* in_pWidget, const QPoint& in_cGlobalPos,
                                              int in_nPosition, bool* inout_pHandled)
{
    // When no value can be offered, the handled flag stays as the caller set it.
    if (!m_pServices || !m_pServices->isCoreActive(m_cCurrentCore) || m_pServices->isCoreRunning(m_cCurrentCore)) {
        if (in_pWidget)
            in_pWidget->unsetCursor();
        return;
    }
    bool bAddressOf = false;
    const Morvanth::Debugger::VariableList cVariables =
        m_pSourceAgent->variablesAtPosition(in_pWidget, in_nPosition, &bAddressOf);
    if (!cVariables.isEmpty() && inout_pHandled)
        *inout_pHandled = showVariableTooltip(cVariables.constFirst(), bAddressOf, in_cGlobalPos);
}

bool DebugManager::showVariableTooltip(const Morvanth::Debugger::VariableId& in_cVariable, bool in_bAddressOf,
                                       const QPoint& in_cGlobalPos)
{
    using Morvanth::Debugger::VariableId;
    Morvanth::Debugger::VariableManager* pVariables = m_pServices ? m_pServices->variableManager() : nullptr;
    if ((in_cVariable.coreName.isEmpty() && in_cVariable.path.isEmpty()) || !pVariables
        || !m_pServices->isDeviceConnected())
        return false;
    Morvanth::Debugger::VariableList cIds{in_cVariable};
    QStringList cPaths;
    pVariables->descendantPaths(in_cVariable, cPaths);
    Morvanth::Debugger::VariableList cDescendants;
    for (const QString& cPath : qAsConst(cPaths))
        cDescendants << VariableId(in_cVariable.coreName, cPath);
    pVariables->refreshValues(cDescendants);
    cIds << cDescendants;
    const Morvanth::Debugger::VariableList cAll = cIds;
    for (const VariableId& cArray : cAll) {
        if (!pVariables->isArray(cArray))
            continue;
        // An array keeps its own line while its elements and all below them go: for "s/buf" the
        // prefix "s/buf/[" removes both "s/buf/[0]" and "s/buf/[0]/x". The loop walks the copy
        // cAll because it erases from cIds.
        const QString cElements = cArray.path + QLatin1Char('/') + QLatin1Char('[');
        cIds.erase(std::remove_if(cIds.begin(), cIds.end(),
                                  [&](const VariableId& in_cId) { return in_cId.path.startsWith(cElements); }),
                   cIds.end());
    }
    cIds = treeOrder(cIds);
    QMap<VariableId, QString> cLabels;
    indentVariableNames(cIds, cLabels);
    QStringList cLines;
    for (int i = 0; i < cIds.size(); ++i) {
        bool bShown = true;
        // Index 0 is the requested variable, since treeOrder keeps the first entry in front unless
        // an ancestor of it is listed. Only that line can show an address; the members show
        // values.
        const QString cLine = i == 0 && in_bAddressOf ? addressLine(cIds.at(i), cLabels.value(cIds.at(i)), &bShown)
                                                      : valueLine(cIds.at(i), cLabels.value(cIds.at(i)));
        if (bShown)
            cLines << cLine;
    }
    Utils::ToolTip::show(in_cGlobalPos, cLines.join(QLatin1Char('\n')), m_pDebugMainWindow);
    return true;
}

QString DebugManager::valueLine(const Morvanth::Debugger::VariableId& in_cId, const QString& in_cLabel)
{
    const Morvanth::Debugger::VariableRecord* pRecord = m_pServices->variableManager()->findRecord(in_cId);
    return withValue(in_cLabel, pRecord ? pRecord->valueText : QString());
}

// "&0x..." padded to the core's address width, or "<no address>"; no line without the current core's table.
QString DebugManager::addressLine(const Morvanth::Debugger::VariableId& in_cId, const QString& in_cLabel,
                                  bool* out_pShown)
{
    Morvanth::Debugger::VariableManager* pVariables = m_pServices->variableManager();
    const void* pAddress = pVariables->address(in_cId);
    const std::string cCore = in_cId.coreName.toStdString();
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    const bool bValue = pAddress && m_pServices->getAddressValue(cCore, pAddress, &nValue, &nSpace);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QString cText = tr("<no address>");
    *out_pShown = m_pServices->getCoreDebug(m_cCurrentCore, &pApi, &pHandle);
    if (*out_pShown && bValue) {
        // Starting from the largest index, not 0, keeps address space 0 from passing as program
        // memory if the call sets nothing.
        uint32_t nProgram = uint32_t(-1);
        pApi->cd_get_program_address_space_index(pHandle, &nProgram);
        const int nPadding = m_pServices->addressPadding(cCore, nSpace == nProgram);
        // With a padding of 8, the value 500 reads &0x000001f4.
        cText = tr("&0x%1").arg(nValue, nPadding, 16, QLatin1Char('0'));
    }
    // The address is released last, since getAddressValue needs it, and also when it could not be
    // turned into a number.
    if (pAddress)
        pVariables->freeAddress(in_cId.coreName, &pAddress);
    return withValue(in_cLabel, cText);
}

// The first variable becomes the root, its label being its path without the first nPrefix
// characters. Later ones are labelled relative to their nearest ancestor, so parents must precede
// children: "s/a/x" inserted before "s/a" would become "a/x", one level too high.
void DebugManager::indentVariableNames(const Morvanth::Debugger::VariableList& in_cVariables,
                                       QMap<Morvanth::Debugger::VariableId, QString>& out_cLabels)
{
    const int nPrefix = in_cVariables.isEmpty()
                            ? 0
                            : Morvanth::Debugger::VariableManager::rootPrefixLength(in_cVariables.constFirst().path);
    NameNode cRoot;
    for (const Morvanth::Debugger::VariableId& cVariable : in_cVariables) {
        int nDepth = 0;
        insertName(cRoot, cVariable, cVariable.path.mid(nPrefix), nDepth, out_cLabels);
    }
}

void DebugManager::onContextHelpIdRequested(TextEditor::BaseTextEditor* in_pEditor, int in_nPosition)
{
    setContextHelpAt(in_pEditor, in_pEditor ? in_pEditor->editorWidget() : nullptr, in_nPosition);
}

void DebugManager::setContextHelpAt(Core::IContext* in_pContext, QPlainTextEdit* in_pWidget, int in_nPosition)
{
    QPlainTextEdit* pWidget = in_pContext ? in_pWidget : nullptr;
    if (!pWidget)
        return;
    QString cWord = pWidget->textCursor().selectedText();
    if (cWord.isEmpty()) {
        const QTextDocument* pDocument = pWidget->document();
        int nStart = in_nPosition;
        // Without a selection the word grows from the position in both directions over letters and
        // digits, so an underscore ends it: inside "adc" of "adc_init" the word is "adc". Past the
        // document's end characterAt gives a null character, which stops the second loop.
        while (nStart > 0 && pDocument->characterAt(nStart - 1).isLetterOrNumber())
            --nStart;
        int nEnd = in_nPosition;
        while (pDocument->characterAt(nEnd).isLetterOrNumber())
            ++nEnd;
        for (int i = nStart; i < nEnd; ++i)
            cWord.append(pDocument->characterAt(i));
    }
    const Plugin::PluginManager* pPlugin = Plugin::PluginManager::instance();
    const QString cNamespace = pPlugin ? pPlugin->helpNamespace() : QString();
    if (cWord.isEmpty() || cNamespace.isEmpty())
        return;
    // A keyword without a link falls back to the index page of the help namespace; among several
    // links the first is taken.
    const QList<QUrl> cLinks = Core::HelpManager::linksForKeyword(cWord);
    const QString cUrl = cLinks.isEmpty() ? tr("qthelp://%1/doc/index.html").arg(cNamespace)
                                          : cLinks.constFirst().toString();
    in_pContext->setContextHelp(Core::HelpItem(cUrl));
}

} // namespace Morvanth::Vrn::Debugger
