#pragma once

#include <QDialog>
#include <QString>

class QAbstractButton;

namespace Morvanth::Debugger {

namespace Ui {
class LogSettingsDialog;
}

// Asks for a console's log file name, size limit and the two log policies. It only collects the values.
class LogSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LogSettingsDialog(QWidget* in_pParent);
    ~LogSettingsDialog() override;

    // Shown with backslashes, read back with '/'.
    void setFileName(const QString& in_cFileName);
    QString fileName() const;
    // Shown in whole megabytes; an unchanged field gives back the bytes it was set to, text that is no
    // number reads as 0.
    void setSizeLimit(quint64 in_nBytes);
    quint64 sizeLimit() const;
    // 0 new file name, 1 clear and reuse, 2 append; any other value checks nothing and reads back as 3.
    void setSessionMode(int in_nMode);
    int sessionMode() const;
    // 0 new file, 1 discard the contents; any other value checks nothing and reads back as 2.
    void setOverflowMode(int in_nMode);
    int overflowMode() const;

public slots:
    void onBrowseClicked();

private:
    static void checkOne(const QList<QAbstractButton*>& in_cButtons, int in_nIndex);
    static int checkedIndex(const QList<QAbstractButton*>& in_cButtons);
    QList<QAbstractButton*> sessionButtons() const;
    QList<QAbstractButton*> overflowButtons() const;

    Ui::LogSettingsDialog* m_pForm;
    quint64 m_nSizeLimit = 0;
    QString m_cSizeText;
};

} // namespace Morvanth::Debugger
