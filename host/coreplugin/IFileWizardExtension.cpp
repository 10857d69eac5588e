/*
 * Lists the living wizard extensions: each adds itself when constructed and leaves when destroyed,
 * and callers get a copy of the list.
 */
#include "coreplugin/IFileWizardExtension.h"

namespace Core {

namespace {

QList<IFileWizardExtension*>& extensions()
{
    static QList<IFileWizardExtension*> s_cExtensions;
    return s_cExtensions;
}

} // namespace

IFileWizardExtension::IFileWizardExtension()
{
    extensions().append(this);
}

IFileWizardExtension::~IFileWizardExtension()
{
    extensions().removeAll(this);
}

QList<IFileWizardExtension*> IFileWizardExtension::allExtensions()
{
    return extensions();
}

} // namespace Core
