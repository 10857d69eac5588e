#pragma once

#include "vrn/projects/ProjectFile.h"

#include "coreplugin/IDocument.h"

#include <tinyxml2.h>

#include <QHash>

#include <string>
#include <vector>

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

private:
    // How the file wrote a property: which of its elements it had, its options as read and its option
    // elements (text, name attribute). Saving keeps that form for what was not edited.
    struct OptionElement
    {
        std::string text;
        std::string name;
        bool named = false;
    };
    struct Form
    {
        bool description = false;
        bool defaultValue = false;
        bool alias = false;
        bool options = false;
        std::vector<std::string> readOptions;
        std::vector<OptionElement> optionElements;
    };
    static Form readForm(const tinyxml2::XMLElement* in_pProperty);
    void writeOptions(tinyxml2::XMLElement* in_pProperty, const ProjectFile::Property& in_cRecord,
                      const Form* in_pForm) const;

    QHash<QString, Form> m_cForms;
};

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
