#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace Morvanth::Helper {

// Machine identity text and the table of environment switches, one of which drives debugLogEnabled.
class IdCheck : public QObject
{
    Q_OBJECT

public:
    IdCheck();
    ~IdCheck() override;

    static IdCheck* instance();

    QString identityText() const;

    void registerSwitch(const QString& in_cName);
    bool setLogSwitch(const QString& in_cName);
    bool isSwitchOn(const QString& in_cName);
    bool isLogSwitchOn();
    bool setSwitch(const QString& in_cName, bool in_bOn);
    void refreshSwitches();

private:
    static bool readSwitch(const QString& in_cName);

    static IdCheck* s_pInstance;

    QString m_cIdentity;
    QString m_cLogSwitch;
    QHash<QString, bool> m_cSwitches;
};

} // namespace Morvanth::Helper
