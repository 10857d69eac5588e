/*
 * Stores the outcome of opening projects and answers questions about it from the three stored
 * values.
 */
#include "projectexplorer/OpenProjectResult.h"

namespace ProjectExplorer {

OpenProjectResult::OpenProjectResult(const QList<Project*>& in_cOpened, const QList<Project*>& in_cAlreadyOpen,
                                     const QString& in_cErrorMessage)
    : m_cProjects(in_cOpened), m_cAlreadyOpen(in_cAlreadyOpen), m_cErrorMessage(in_cErrorMessage)
{
}

OpenProjectResult::operator bool() const
{
    // A project that was open already makes the result false too, so a false result can come with
    // an empty errorMessage.
    return m_cErrorMessage.isEmpty() && m_cAlreadyOpen.isEmpty();
}

Project* OpenProjectResult::project() const
{
    // value(0) gives null for an empty list, where at(0) would need an element.
    return m_cProjects.value(0);
}

QList<Project*> OpenProjectResult::projects() const
{
    return m_cProjects;
}

QString OpenProjectResult::errorMessage() const
{
    return m_cErrorMessage;
}

QList<Project*> OpenProjectResult::alreadyOpen() const
{
    return m_cAlreadyOpen;
}

} // namespace ProjectExplorer
