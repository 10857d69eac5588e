#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace ProjectExplorer {

class Project;

// A page of the Projects mode for the selected project. Registered factories are the host's; they are
// shown by rising priority. A factory destroyed otherwise leaves the list.
class ProjectPanelFactory
{
public:
    using WidgetCreator = std::function<QWidget*(Project*)>;
    using SupportsFunction = std::function<bool(Project*)>;

    ProjectPanelFactory();
    ~ProjectPanelFactory();

    // Lists the factory; those still listed when the project explorer shuts down are deleted then.
    static void registerFactory(ProjectPanelFactory* in_pFactory);
    static QList<ProjectPanelFactory*> factories();
    static void destroyFactories();

    int priority() const;
    void setPriority(int in_nPriority);
    QString displayName() const;
    void setDisplayName(const QString& in_cName);
    QString icon() const;
    void setIcon(const QString& in_cIcon);
    void setCreateWidgetFunction(const WidgetCreator& in_cCreator);
    void setSupportsFunction(const SupportsFunction& in_cSupports);

    bool supports(Project* in_pProject) const;
    // A new page for the project; the caller owns it.
    QWidget* createWidget(Project* in_pProject) const;

private:
    int m_nPriority = 0;
    QString m_cDisplayName;
    QString m_cIcon;
    WidgetCreator m_cCreator;
    SupportsFunction m_cSupports;
};

} // namespace ProjectExplorer
