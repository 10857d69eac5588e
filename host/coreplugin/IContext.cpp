/*
 * Stores a context, a widget and a help item, and answers help requests from that item unless a
 * subclass overrides this.
 */
#include "coreplugin/IContext.h"

namespace Core {

IContext::IContext(QObject* in_pParent) : QObject(in_pParent)
{
}

Context IContext::context() const
{
    return m_cContext;
}

void IContext::setContext(const Context& in_cContext)
{
    m_cContext = in_cContext;
}

QWidget* IContext::widget() const
{
    return m_pWidget;
}

void IContext::setWidget(QWidget* in_pWidget)
{
    // Not owned: the guarded pointer turns null when the widget is destroyed.
    m_pWidget = in_pWidget;
}

HelpItem IContext::contextHelp() const
{
    return m_cHelp;
}

void IContext::setContextHelp(const HelpItem& in_cItem)
{
    m_cHelp = in_cItem;
}

void IContext::contextHelp(const HelpCallback& in_cCallback) const
{
    // Calling an empty std::function would throw.
    if (in_cCallback && !m_cHelp.isEmpty())
        in_cCallback(m_cHelp);
}

} // namespace Core
