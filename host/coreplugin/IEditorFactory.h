#pragma once

#include "coreplugin/Id.h"

#include <QObject>
#include <QStringList>

namespace Core {

class IEditor;

// Makes editors for files of its MIME types (and the types derived from them). A factory registers
// itself when constructed and leaves the list when destroyed.
class IEditorFactory : public QObject
{
    Q_OBJECT

public:
    explicit IEditorFactory(QObject* in_pParent = nullptr);
    ~IEditorFactory() override;

    static const QList<IEditorFactory*> allEditorFactories();
    // The factories for the file, those of its exact MIME type first, then those of the types it derives from.
    static QList<IEditorFactory*> preferredEditorFactories(const QString& in_cFileName);

    Id id() const;
    void setId(Id in_cId);
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    QStringList mimeTypes() const;
    void addMimeType(const QString& in_cMimeType);

    virtual IEditor* createEditor() = 0;

private:
    Id m_cId;
    QString m_cDisplayName;
    QStringList m_cMimeTypes;
};

} // namespace Core
