#pragma once

#include "coreplugin/Id.h"
#include "utils/Icon.h"

#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace Core {

// A page of the options dialog (Tools > Options...). The dialog lists the pages by category, asks a
// page for its widget when its category is first shown, calls apply on every page when the user
// applies or accepts, and finish on every page when the dialog closes.
class IOptionsPage : public QObject
{
    Q_OBJECT

public:
    explicit IOptionsPage(QObject* in_pParent = nullptr, bool in_bRegisterGlobally = true);
    ~IOptionsPage() override;

    // The globally registered pages, in the order of their creation.
    static QList<IOptionsPage*> allOptionsPages();

    Id id() const;
    void setId(Id in_cId);
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    Id category() const;
    void setCategory(Id in_cCategory);
    QString displayCategory() const;
    void setDisplayCategory(const QString& in_cName);
    // The icon of the category in the dialog's list; null when the page gives none.
    QIcon categoryIcon() const;
    void setCategoryIcon(const Utils::Icon& in_cIcon);

    virtual QWidget* widget() = 0;
    virtual void apply() = 0;
    virtual void finish() = 0;

private:
    Id m_cId;
    QString m_cDisplayName;
    Id m_cCategory;
    QString m_cDisplayCategory;
    Utils::Icon m_cCategoryIcon;
};

} // namespace Core
