#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace Morvanth::Debugger {

// Modal dialog in which the user names one symbol file and the core it belongs to. OK is offered while the
// path has a suffix and names something that exists; otherwise a line says why.
class SymbolFileDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SymbolFileDialog(QWidget* in_pParent = nullptr);

    // Where browsing starts while the path field is empty.
    void setDirectory(const QString& in_cFolder);
    // Shows the path in the system's own form; its folder becomes the browse folder.
    void setSymbolFile(const QString& in_cPath);
    // Appends the names and selects the one equal to in_cCurrent, if any.
    void setCores(const std::vector<std::string>& in_cNames, const std::string& in_cCurrent);
    std::string coreName() const;
    // The path field with '/' separators.
    QString symbolFile() const;

protected:
    void resizeEvent(QResizeEvent* in_pEvent) override;

private slots:
    void onBrowseClicked();
    void onSymbolFileChanged(const QString& in_cText);

private:
    void fitHeight();

    QString m_cDirectory;
    QLineEdit* m_pSymbolFile;
    QComboBox* m_pCoreName;
    QDialogButtonBox* m_pButtons;
    QLabel* m_pReason;
};

} // namespace Morvanth::Debugger
