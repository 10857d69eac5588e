#pragma once

#include <QList>
#include <QString>

namespace Core {

class IDocument;
class IEditor;

// The documents of the open editors.
class DocumentModel
{
public:
    // The open editors whose document has that file path (compared as cleaned absolute paths), in opening order.
    static QList<IEditor*> editorsForFilePath(const QString& in_cFilePath);
    static QList<IEditor*> editorsForDocument(IDocument* in_pDocument);
    // Each open document once, in opening order.
    static QList<IDocument*> openedDocuments();
};

} // namespace Core
