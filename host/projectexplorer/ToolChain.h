#pragma once

#include "projectexplorer/HeaderPath.h"
#include "projectexplorer/Macro.h"

#include "coreplugin/Id.h"

#include "utils/FileName.h"

#include <QVariantMap>

namespace ProjectExplorer {

class IOutputParser;

// A compiler with what the code model needs of it. Each tool chain has a unique id; it is stored as a map
// and restored by the factory of its type.
class ToolChain
{
public:
    enum Detection { ManualDetection, AutoDetection, AutoDetectionFromSettings, UninitializedDetection };
    enum WarningFlags { WarningsNone = 0, WarningsDefault = 1, WarningsAll = 2 };

    virtual ~ToolChain();

    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    bool isAutoDetected() const;
    Detection detection() const;
    void setDetection(Detection in_nDetection);
    QByteArray id() const;
    Core::Id typeId() const;
    Core::Id language() const;
    void setLanguage(Core::Id in_cLanguage);

    virtual QString typeDisplayName() const = 0;
    virtual bool isValid() const = 0;
    virtual int warningFlags(const QStringList& in_cFlags) const;
    virtual Macros predefinedMacros(const QStringList& in_cFlags) const;
    virtual HeaderPaths builtInHeaderPaths(const QStringList& in_cFlags, const Utils::FileName& in_cSysRoot) const;
    virtual Utils::FileName compilerCommand() const;
    // A new parser for the compiler's output; the caller owns it. Null when the tool chain has none.
    virtual IOutputParser* outputParser() const;
    // Same type, detection and settings (not the same id).
    virtual bool operator==(const ToolChain& in_cOther) const;

    virtual QVariantMap toMap() const;
    // Reads what toMap wrote; false when the map is not of this type.
    virtual bool fromMap(const QVariantMap& in_cMap);

    static Core::Id typeIdFromMap(const QVariantMap& in_cMap);

protected:
    ToolChain(Core::Id in_cTypeId, Detection in_nDetection);

private:
    QByteArray m_cId;
    Core::Id m_cTypeId;
    Core::Id m_cLanguage;
    Detection m_nDetection;
    QString m_cDisplayName;
};

} // namespace ProjectExplorer
