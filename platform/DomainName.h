#pragma once

#include <QString>

namespace Platform {

// The machine's local domain name, in Unicode; empty when it has none.
//
// Linux: the resolver's default domain: its "domain" setting, else the first entry of its search list (from
// the resolver configuration, or from LOCALDOMAIN when set).
QString localDomainName();

} // namespace Platform
