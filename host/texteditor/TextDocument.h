#pragma once

#include "coreplugin/IDocument.h"

class QTextDocument;

namespace TextEditor {

// A text file as a document (UTF-8).
class TextDocument : public Core::IDocument
{
    Q_OBJECT

public:
    explicit TextDocument(QObject* in_pParent = nullptr);

    QTextDocument* document() const;
    QString plainText() const;
    void setPlainText(const QString& in_cText);

    OpenResult open(QString* out_pErrorString, const QString& in_cFileName, const QString& in_cRealFileName) override;
    bool save(QString* out_pErrorString, const QString& in_cFileName = QString(), bool in_bAutoSave = false) override;
    bool reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType in_nType) override;
    bool isModified() const override;
    bool isSaveAsAllowed() const override;

private:
    bool readFile(QString* out_pErrorString, const QString& in_cFileName);

    QTextDocument* m_pDocument;
};

} // namespace TextEditor
