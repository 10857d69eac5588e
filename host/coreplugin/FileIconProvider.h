#pragma once

#include <QIcon>

class QFileInfo;

namespace Core {

// Icons for files and folders, as the desktop shows them; kept per suffix, so that large trees stay fast.
namespace FileIconProvider {

QIcon icon(const QFileInfo& in_cInfo);

} // namespace FileIconProvider
} // namespace Core
