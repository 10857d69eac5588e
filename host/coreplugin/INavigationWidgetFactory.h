#pragma once

#include "coreplugin/Id.h"

#include <QObject>

class QWidget;

namespace Core {

// Makes a view for the navigation side bar ("Projects", ...). A factory registers itself when constructed
// and leaves the side bar when destroyed.
class INavigationWidgetFactory : public QObject
{
    Q_OBJECT

public:
    INavigationWidgetFactory();
    ~INavigationWidgetFactory() override;

    static const QList<INavigationWidgetFactory*> allNavigationFactories();

    Id id() const;
    void setId(Id in_cId);
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    int priority() const;
    void setPriority(int in_nPriority);

    // A new view; the side bar owns it.
    virtual QWidget* createWidget() = 0;

private:
    Id m_cId;
    QString m_cDisplayName;
    int m_nPriority = 0;
};

} // namespace Core
