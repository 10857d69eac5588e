#pragma once

#include "coreplugin/IDocument.h"

#include <QList>

class QTextCodec;
class QTextDocument;

namespace TextEditor {

class TextMark;

// A text file as a document (UTF-8).
class TextDocument : public Core::IDocument
{
    Q_OBJECT

public:
    explicit TextDocument(QObject* in_pParent = nullptr);
    ~TextDocument() override;

    QTextDocument* document() const;
    QString plainText() const;
    void setPlainText(const QString& in_cText);

    OpenResult open(QString* out_pErrorString, const QString& in_cFileName, const QString& in_cRealFileName) override;
    bool save(QString* out_pErrorString, const QString& in_cFileName = QString(), bool in_bAutoSave = false) override;
    bool reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType in_nType) override;
    bool isModified() const override;
    bool isSaveAsAllowed() const override;
    // The text in UTF-8.
    bool setContents(const QByteArray& in_cContents) override;
    // Reads the file again with the codec, as a reload does.
    bool reloadWith(QString* out_pErrorString, QTextCodec* in_pCodec);
    bool isLoadedFrom(const QString& in_cFile) const override;

    // The document shows the mark (from then on at its line as the text changes) until it is removed.
    bool addMark(TextMark* in_pMark);
    void removeMark(TextMark* in_pMark);
    QList<TextMark*> marks() const { return m_cMarks; }

signals:
    void marksChanged();

private:
    bool readFile(QString* out_pErrorString, const QString& in_cFileName, QTextCodec* in_pCodec = nullptr);
    // The new text in place of the old one, each mark kept on its line number (the last line where the text
    // is shorter).
    void replaceKeepingMarks(const QString& in_cText);
    void onContentsChange(int in_nPosition, int in_nRemoved, int in_nAdded);

    QTextDocument* m_pDocument;
    QList<TextMark*> m_cMarks;
    // The lines the document had at its last change.
    int m_nLines = 1;
    // The marks do not follow a replacement of the whole text.
    bool m_bReplacing = false;
    // The hash of the bytes last read from the file or saved to it; empty before either.
    QByteArray m_cFileHash;
};

} // namespace TextEditor
