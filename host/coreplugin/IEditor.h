#pragma once

#include "coreplugin/IContext.h"

namespace Core {

class IDocument;

// An editor: the widget that shows a document. The editor owns its widget; the document is the editor's
// unless the editor says otherwise.
class IEditor : public IContext
{
    Q_OBJECT

public:
    explicit IEditor(QObject* in_pParent = nullptr);

    virtual IDocument* document() const = 0;
    // Moves the cursor to the line (from 1) and column (from 0); editors without lines ignore it.
    virtual void gotoLine(int in_nLine, int in_nColumn = 0, bool in_bCenterLine = true);
    // The cursor's line (from 1) and column (from 0); 0 for editors without lines.
    virtual int currentLine() const;
    virtual int currentColumn() const;

    // Several editors on one document: a duplicate shows the same document in a new editor (a split),
    // null when the editor cannot be duplicated.
    bool duplicateSupported() const { return m_bDuplicateSupported; }
    void setDuplicateSupported(bool in_bSupported) { m_bDuplicateSupported = in_bSupported; }
    virtual IEditor* duplicate();
    // The bar shown above the editor, whose layout takes the editor's own controls; null for none.
    virtual QWidget* toolBar();

private:
    bool m_bDuplicateSupported = false;
};

} // namespace Core
