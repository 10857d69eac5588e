#pragma once

#include "coreplugin/IContext.h"
#include "coreplugin/Id.h"

#include <QIcon>
#include <QString>

namespace Core {

// A mode of the IDE: a button on the mode bar and the widget shown while the mode is current.
// A mode registers itself with the mode manager when it is constructed and leaves it when destroyed;
// the mode bar orders modes by falling priority. The widget stays its creator's to delete.
class IMode : public IContext
{
    Q_OBJECT

public:
    explicit IMode(QObject* in_pParent = nullptr);
    ~IMode() override;

    Id id() const;
    void setId(Id in_cId);
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    QIcon icon() const;
    void setIcon(const QIcon& in_cIcon);
    int priority() const;
    void setPriority(int in_nPriority);
    // Whether the navigation side bar shows beside the mode's widget while the mode is current (off: the
    // widget has the whole width). A mode with its own place for the side bar shows it there either way.
    bool hasNavigationSideBar() const;
    void setNavigationSideBar(bool in_bShown);

private:
    Id m_cId;
    QString m_cDisplayName;
    QIcon m_cIcon;
    int m_nPriority = 0;
    bool m_bNavigationSideBar = false;
};

} // namespace Core
