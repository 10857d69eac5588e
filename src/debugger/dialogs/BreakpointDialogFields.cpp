#include "debugger/dialogs/BreakpointDialogFields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace Morvanth::Debugger::BreakpointDialogFields {

quint64 address(const QLineEdit* in_pField)
{
    if (!in_pField)
        return 0;
    const QString cText = in_pField->text();
    const int nX = cText.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
    bool bRead = false;
    const quint64 nValue = nX < 0 ? cText.toULongLong(&bRead, 10) : cText.mid(nX + 1).toULongLong(&bRead, 16);
    return bRead ? nValue : 0;
}

void setCores(QLabel* in_pLabel, QComboBox* in_pList, const std::vector<std::string>& in_cCores,
              const std::string& in_cCurrent)
{
    for (const std::string& cCore : in_cCores)
        in_pList->addItem(QString::fromStdString(cCore));
    const int nCurrent = in_pList->findText(QString::fromStdString(in_cCurrent), Qt::MatchExactly);
    if (nCurrent >= 0)
        in_pList->setCurrentIndex(nCurrent);
    in_pLabel->setVisible(!in_cCores.empty());
    in_pList->setVisible(!in_cCores.empty());
}

std::string coreName(const QComboBox* in_pList)
{
    return in_pList->currentText().toStdString();
}

} // namespace Morvanth::Debugger::BreakpointDialogFields
