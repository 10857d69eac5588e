/*
 * Stores what describes an options page and keeps the global list that allOptionsPages hands out.
 * Registration happens in the constructor, before the setters can run, so a page found in the list
 * may still have an invalid id and category.
 */
#include "coreplugin/IOptionsPage.h"

namespace Core {

namespace {

QList<IOptionsPage*> g_cPages;

} // namespace

IOptionsPage::IOptionsPage(QObject* in_pParent, bool in_bRegisterGlobally) : QObject(in_pParent)
{
    if (in_bRegisterGlobally)
        g_cPages.append(this);
}

IOptionsPage::~IOptionsPage()
{
    // Does nothing for a page that was created without global registration.
    g_cPages.removeAll(this);
}

QList<IOptionsPage*> IOptionsPage::allOptionsPages()
{
    return g_cPages;
}

Id IOptionsPage::id() const
{
    return m_cId;
}

void IOptionsPage::setId(Id in_cId)
{
    m_cId = in_cId;
}

QString IOptionsPage::displayName() const
{
    return m_cDisplayName;
}

void IOptionsPage::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

Id IOptionsPage::category() const
{
    return m_cCategory;
}

void IOptionsPage::setCategory(Id in_cCategory)
{
    m_cCategory = in_cCategory;
}

QString IOptionsPage::displayCategory() const
{
    return m_cDisplayCategory;
}

void IOptionsPage::setDisplayCategory(const QString& in_cName)
{
    m_cDisplayCategory = in_cName;
}

QIcon IOptionsPage::categoryIcon() const
{
    return m_cCategoryIcon.icon();
}

void IOptionsPage::setCategoryIcon(const Utils::Icon& in_cIcon)
{
    m_cCategoryIcon = in_cIcon;
}

} // namespace Core
