#pragma once

#include <QWizardPage>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Utils {

// The page of a file wizard that asks for the file's name and folder (typed or chosen with "Browse..."); complete
// while both are filled and the name holds no folder separator.
class FileWizardPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit FileWizardPage(QWidget* in_pParent = nullptr);

    QString fileName() const;
    void setFileName(const QString& in_cName);
    QString path() const;
    void setPath(const QString& in_cPath);
    void setFileNameLabel(const QString& in_cLabel);
    void setPathLabel(const QString& in_cLabel);

    bool isComplete() const override;

private slots:
    void onBrowse();

private:
    QLabel* m_pNameLabel;
    QLabel* m_pPathLabel;
    QLineEdit* m_pName;
    QLineEdit* m_pPath;
    QPushButton* m_pBrowse;
};

} // namespace Utils
