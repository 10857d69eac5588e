/*
 * Defines a shared icon by resource path; icon() builds the QIcon.
 */
#include "utils/Icons.h"

namespace Utils::Icons {

const Icon SPLIT_HORIZONTAL_TOOLBAR(QStringLiteral(":/utils/images/splitbutton_horizontal.png"));

} // namespace Utils::Icons
