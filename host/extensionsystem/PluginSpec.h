#pragma once

#include "extensionsystem/IPlugin.h"
#include "extensionsystem/PluginDependency.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <memory>

class QPluginLoader;

namespace ExtensionSystem {

// What the host knows of one plug-in: its metadata, where it stands in its life cycle, and why it
// failed, if it did. Plug-ins built into the host have no file and count as running from the start.
class PluginSpec
{
public:
    enum State { Invalid, Read, Resolved, Loaded, Initialized, Running, Stopped, Deleted };

    ~PluginSpec();

    QString name() const;
    QString version() const;
    QString compatVersion() const;
    QString vendor() const;
    QString category() const;
    QString description() const;
    QVector<PluginDependency> dependencies() const;
    // The shared-mime-info document of the "Mimetypes" metadata, lines joined with '\n'.
    QString mimeTypes() const;
    QString filePath() const;
    bool isBuiltIn() const;
    // Whether the plug-in's warnings are shown; off unless switched on.
    bool isEnabledWarnings() const;
    void setEnabledWarnings(bool in_bEnabled);

    State state() const;
    bool hasError() const;
    QString errorString() const;
    IPlugin* plugin() const;

    // Dot-separated decimal numbers, such as "4.9.2".
    static bool isValidVersion(const QString& in_cVersion);

private:
    friend class PluginManager;

    PluginSpec();

    bool read(const QString& in_cFilePath);
    bool readMetaData(const QJsonObject& in_cMetaData);
    bool readDependencies(const QJsonValue& in_cValue);
    bool resolveDependencies(const QVector<PluginSpec*>& in_cSpecs);
    QVector<PluginSpec*> dependencySpecs(bool in_bRequiredOnly) const;
    bool mapLibrary();
    bool loadLibrary();
    void registerMimeTypes();
    bool initializePlugin(const QStringList& in_cArguments);
    void initializeExtensions();
    void delayedInitialize();
    IPlugin::ShutdownFlag stop();
    void kill();
    // Keeps the first error only and returns false.
    bool setError(const QString& in_cError);

    QString m_cName;
    QString m_cVersion;
    QString m_cCompatVersion;
    QString m_cVendor;
    QString m_cCategory;
    QString m_cDescription;
    QString m_cMimeTypes;
    QString m_cFilePath;
    QVector<PluginDependency> m_cDependencies;
    QVector<QPair<PluginSpec*, bool>> m_cDependencySpecs; // resolved spec, required
    bool m_bBuiltIn = false;
    bool m_bEnabledWarnings = false;
    State m_nState = Invalid;
    QString m_cErrorString;
    std::unique_ptr<QPluginLoader> m_pLoader;
    IPlugin* m_pPlugin = nullptr;
};

} // namespace ExtensionSystem
