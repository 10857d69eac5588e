#pragma once

#include <QList>
#include <QString>

namespace ProjectExplorer {

class Project;

// What opening project files gave: the projects opened, those that were open already, and the errors.
class OpenProjectResult
{
public:
    OpenProjectResult(const QList<Project*>& in_cOpened, const QList<Project*>& in_cAlreadyOpen,
                      const QString& in_cErrorMessage);

    // True when every file was opened.
    explicit operator bool() const;
    Project* project() const;
    QList<Project*> projects() const;
    QString errorMessage() const;
    QList<Project*> alreadyOpen() const;

private:
    QList<Project*> m_cProjects;
    QList<Project*> m_cAlreadyOpen;
    QString m_cErrorMessage;
};

} // namespace ProjectExplorer
