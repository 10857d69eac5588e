/*
 * Turns a typed entry into a cursor move in the current editor. acceptEntry() checks the entry
 * completely before it touches the editor, so a refused one changes nothing.
 */
#include "texteditor/LineNumberFilter.h"

#include "coreplugin/CoreConstants.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IEditor.h"

#include <QStringList>
#include <QWidget>

namespace TextEditor {

LineNumberFilter::LineNumberFilter(QObject* in_pParent) : Core::ILocatorFilter(in_pParent)
{
    setId(Core::Id(Core::Constants::LINE_FILTER));
    setDisplayName(tr("Line in Current Document"));
    setShortcutString(QStringLiteral("l"));
}

bool LineNumberFilter::acceptEntry(const QString& in_cEntry)
{
    Core::IEditor* pEditor = Core::EditorManager::currentEditor();
    const QStringList cParts = in_cEntry.split(QLatin1Char(':'));
    bool bLine = false;
    bool bColumn = true;
    const int nLine = cParts.value(0).toInt(&bLine);
    // A missing column counts as 1, but one that is empty or no number, as in "12:" or "12:x",
    // refuses the entry.
    const int nColumn = cParts.size() > 1 ? cParts.at(1).toInt(&bColumn) : 1;
    if (!pEditor || !bLine || !bColumn || nLine < 1 || nColumn < 1 || cParts.size() > 2)
        return false;
    pEditor->gotoLine(nLine, nColumn - 1);
    if (QWidget* pWidget = pEditor->widget())
        pWidget->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace TextEditor
