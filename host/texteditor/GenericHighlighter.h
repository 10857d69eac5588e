#pragma once

#include <QSyntaxHighlighter>

namespace TextEditor {

// Colours comments, strings, numbers and keywords of C sources and assembler files; the language follows the
// MIME type of the file name, other files stay plain.
class GenericHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    enum Language { Plain, C, Assembler };

    explicit GenericHighlighter(QTextDocument* in_pDocument);

    static Language languageForFile(const QString& in_cFileName);
    Language language() const { return m_nLanguage; }
    void setLanguage(Language in_nLanguage);

protected:
    void highlightBlock(const QString& in_cText) override;

private:
    void highlightC(const QString& in_cText);
    void highlightAssembler(const QString& in_cText);
    void highlightWords(const QString& in_cText, int in_nFrom, int in_nTo);

    Language m_nLanguage = Plain;
};

} // namespace TextEditor
