#pragma once

#include "KitModelFixture.h"
#include "config/Configurations.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>

// A kit for the kit command tests: its description with the given plug-in and command entries, loaded through
// the kit model from a temporary folder with a registry of its own.
class CommandKitFixture
{
public:
    using Configurations = Morvanth::Config::Configurations;

    // The kit folder's name holds a non-ASCII letter, so that paths are seen to stay UTF-8.
    bool create(const std::string& in_cPluginsXml, const std::string& in_cCommandsXml)
    {
        if (!m_cDir.isValid())
            return false;
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
        m_cFolder = m_cDir.filePath(QString::fromUtf8("kit\xc3\xa9"));
        KitModelFixture::KitDraft draft;
        draft.uuid = "{C0DE0000-0000-4000-8000-00000000C0DE}";
        draft.pluginsXml = in_cPluginsXml;
        draft.extraXml = in_cCommandsXml;
        KitModelFixture::Maker::Kit kit = KitModelFixture::Maker::simpleKit(KitModelFixture::identity(draft));
        KitModelFixture::Maker::DescriptionFile& sdk = kit.folders[0].files[0];
        sdk.identity->fsprefix = "simfs";
        sdk.pluginsXml = draft.pluginsXml;
        sdk.extraXml = draft.extraXml;
        if (!KitModelFixture::Maker::writeKit(m_cFolder.toStdString(), kit))
            return false;
        Configurations* model = Configurations::instance();
        model->configure(m_cDir.filePath("db.xml").toStdString(), KitModelFixture::kCompatibility, true);
        m_pKit = model->addKit(m_cFolder.toStdString());
        return m_pKit != nullptr;
    }

    ~CommandKitFixture()
    {
        Configurations::release();
        qunsetenv("ZELK_REGISTRY_FILE");
    }

    // Writes an executable file below the kit folder.
    bool writeProgram(const QString& in_cPath, const QByteArray& in_cText) const
    {
        QDir().mkpath(QFileInfo(path(in_cPath)).absolutePath());
        QFile file(path(in_cPath));
        return file.open(QIODevice::WriteOnly) && file.write(in_cText) == in_cText.size()
               && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    QString path(const QString& in_cRelative) const { return m_cFolder + QLatin1Char('/') + in_cRelative; }
    const QString& folder() const { return m_cFolder; }
    Configurations::Kit* kit() const { return m_pKit; }

private:
    QTemporaryDir m_cDir;
    QString m_cFolder;
    Configurations::Kit* m_pKit = nullptr;
};
