#include "coreplugin/internal/TextOutputPane.h"

#include <QPlainTextEdit>

namespace Core {
namespace Internal {

TextOutputPane::TextOutputPane(const QString& in_cDisplayName, QObject* in_pParent)
    : IOutputPane(in_pParent), m_cDisplayName(in_cDisplayName), m_pEdit(new QPlainTextEdit)
{
    m_pEdit->setReadOnly(true);
    // Nothing is edited here; an undo stack would only copy every text appended.
    m_pEdit->setUndoRedoEnabled(false);
    m_pEdit->setObjectName(in_cDisplayName);
}

// The output area owns the widget once it shows it.
TextOutputPane::~TextOutputPane()
{
    if (m_pEdit && !m_pEdit->parent())
        delete m_pEdit;
}

QString TextOutputPane::displayName() const
{
    return m_cDisplayName;
}

QWidget* TextOutputPane::outputWidget()
{
    return m_pEdit;
}

void TextOutputPane::clearContents()
{
    if (m_pEdit)
        m_pEdit->clear();
}

void TextOutputPane::setMaximumLines(int in_nLines)
{
    if (m_pEdit)
        m_pEdit->setMaximumBlockCount(in_nLines);
}

void TextOutputPane::appendText(const QString& in_cText)
{
    if (m_pEdit)
        m_pEdit->appendPlainText(in_cText);
}

} // namespace Internal
} // namespace Core
