#pragma once

#include "coreplugin/IOutputPane.h"

#include <QPointer>

class QPlainTextEdit;

namespace Core {
namespace Internal {

// An output pane that shows lines of text.
class TextOutputPane : public IOutputPane
{
    Q_OBJECT

public:
    explicit TextOutputPane(const QString& in_cDisplayName, QObject* in_pParent = nullptr);
    ~TextOutputPane() override;

    QString displayName() const override;
    QWidget* outputWidget() override;
    void clearContents() override;
    void appendText(const QString& in_cText);
    // The newest lines kept; 0 keeps every line.
    void setMaximumLines(int in_nLines);

private:
    QString m_cDisplayName;
    QPointer<QPlainTextEdit> m_pEdit;
};

} // namespace Internal
} // namespace Core
