/*
 * Holds the one signal object, made on the first call.
 */
#include "coreplugin/HelpManagerSignals.h"

namespace Core {

HelpManagerSignals* HelpManagerSignals::instance()
{
    static HelpManagerSignals s_cSignals;
    return &s_cSignals;
}

} // namespace Core
