/*
 * Fills a resolver state local to the call and decodes its default domain, or first search entry,
 * from ACE to Unicode.
 */
#include "platform/DomainName.h"

#include <QUrl>

#include <resolv.h>

namespace Platform {

QString localDomainName()
{
    struct __res_state cState = {};
    res_ninit(&cState);
    QString cName = QUrl::fromAce(QByteArray(cState.defdname));
    if (cName.isEmpty() && cState.dnsrch[0])
        cName = QUrl::fromAce(QByteArray(cState.dnsrch[0]));
    res_nclose(&cState);
    return cName;
}

} // namespace Platform
