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
};

} // namespace Core
