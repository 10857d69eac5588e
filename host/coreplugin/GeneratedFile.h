#pragma once

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QString>

namespace Core {

// One file a wizard creates: its path, its text and what to do with it after writing.
class GeneratedFile
{
public:
    enum Attribute {
        OpenEditorAttribute = 0x01,
        OpenProjectAttribute = 0x02,
        // Written by the wizard itself, not by the host.
        CustomGeneratorAttribute = 0x04,
        // An existing file stays as it is.
        KeepExistingFileAttribute = 0x08
    };
    Q_DECLARE_FLAGS(Attributes, Attribute)

    GeneratedFile() = default;
    explicit GeneratedFile(const QString& in_cPath) : m_cPath(in_cPath) {}

    const QString& path() const { return m_cPath; }
    void setPath(const QString& in_cPath) { m_cPath = in_cPath; }
    const QString& contents() const;
    void setContents(const QString& in_cContents);
    // The text as UTF-8 bytes: converted only when contents() is asked for, and written as they are when
    // that gives the same file.
    void setUtf8Contents(const QByteArray& in_cBytes);
    // Raw content is written as its UTF-8 bytes, without line-end conversion.
    bool isBinary() const { return m_bBinary; }
    void setBinary(bool in_bBinary) { m_bBinary = in_bBinary; }
    Attributes attributes() const { return m_nAttributes; }
    void setAttributes(Attributes in_nAttributes) { m_nAttributes = in_nAttributes; }

    // Creates the folder and writes the file; false with the reason otherwise.
    bool write(QString* out_pErrorMessage) const;

private:
    QByteArray bytes() const;

    QString m_cPath;
    mutable QString m_cContents;
    QByteArray m_cUtf8;
    mutable bool m_bUtf8Pending = false;
    bool m_bBinary = false;
    Attributes m_nAttributes;
};

using GeneratedFiles = QList<GeneratedFile>;

} // namespace Core

Q_DECLARE_OPERATORS_FOR_FLAGS(Core::GeneratedFile::Attributes)
