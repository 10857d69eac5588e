#include "common/ToolPlugin.h"

namespace Morvanth {
namespace Common {
namespace File {

ToolPlugin::ToolPlugin(const std::string& in_cPath) : m_cLibrary(QString::fromStdString(in_cPath))
{
    // Otherwise the library object would hold the data of a thread that may end before it is destroyed.
    m_cLibrary.moveToThread(nullptr);
    m_cSiblings.loadSiblingsOf(QString::fromStdString(in_cPath));
    if (!m_cLibrary.load())
        m_cSiblings.release();
}

ToolPlugin::~ToolPlugin()
{
    m_cLibrary.unload();
    m_cSiblings.release();
}

bool ToolPlugin::isLoaded() const
{
    return m_cLibrary.isLoaded();
}

std::string ToolPlugin::errorString() const
{
    return m_cLibrary.errorString().toStdString();
}

} // namespace File
} // namespace Common
} // namespace Morvanth
