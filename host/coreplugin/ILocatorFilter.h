#pragma once

#include "coreplugin/Id.h"

#include <QObject>
#include <QString>

namespace Core {

// A filter of the locator: an entry typed after its prefix is accepted by the filter. Filters are found
// among the plug-in manager's objects; a disabled filter accepts nothing.
class ILocatorFilter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
    explicit ILocatorFilter(QObject* in_pParent = nullptr);

    Id id() const;
    QString displayName() const;
    QString shortcutString() const;
    bool isEnabled() const;
    void setEnabled(bool in_bEnabled);
    // Carries out the entry; false when the filter is disabled or the entry means nothing to it.
    bool accept(const QString& in_cEntry);

    // The enabled filter whose prefix starts the text (the first for an empty prefix); null for none.
    static ILocatorFilter* filterFor(const QString& in_cText, QString* out_pEntry);

protected:
    void setId(Id in_cId);
    void setDisplayName(const QString& in_cName);
    void setShortcutString(const QString& in_cPrefix);
    virtual bool acceptEntry(const QString& in_cEntry) = 0;

private:
    Id m_cId;
    QString m_cDisplayName;
    QString m_cShortcut;
    bool m_bEnabled = true;
};

} // namespace Core
