#pragma once

#include "coreplugin/Context.h"
#include "coreplugin/HelpItem.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Core {

// Ties a widget to the context that is active while it is in use.
class IContext : public QObject
{
    Q_OBJECT

public:
    explicit IContext(QObject* in_pParent = nullptr);

    Context context() const;
    void setContext(const Context& in_cContext);
    QWidget* widget() const;
    virtual void setWidget(QWidget* in_pWidget);
    HelpItem contextHelp() const;
    void setContextHelp(const HelpItem& in_cItem);

    // A help request (the host's context help): answers through the callback, or not at all when the
    // context has no help. By default the help set with setContextHelp, when there is one.
    using HelpCallback = std::function<void(const HelpItem&)>;
    virtual void contextHelp(const HelpCallback& in_cCallback) const;

private:
    Context m_cContext;
    QPointer<QWidget> m_pWidget;
    HelpItem m_cHelp;
};

} // namespace Core
