#pragma once

#include "vrn/projects/ProjectFile.h"

#include "coreplugin/IDocument.h"

namespace Morvanth {
namespace Vrn {
namespace Projects {

// A property definition file (".props", ".override"): per property its description, default, alias and
// allowed values. Opening refreshes the table in place; saving merges into the file on disk.
class PropertiesDocument : public Core::IDocument
{
    Q_OBJECT

public:
    PropertiesDocument();

    OpenResult open(QString* out_pErrorString, const QString& in_cFileName, const QString& in_cRealFileName) override;
    bool save(QString* out_pErrorString, const QString& in_cFileName = QString(), bool in_bAutoSave = false) override;
    bool isFileReadOnly() const override { return false; }
    bool shouldAutoSave() const override { return false; }
    bool isModified() const override { return m_bModified; }
    bool isSaveAsAllowed() const override { return true; }
    bool reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType in_nType) override;

    void setModified();

    QString m_cOpenFileName;
    QString m_cOpenRealFileName;
    ProjectFile::Properties m_cProperties;
    bool m_bModified = false;
};

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
