#pragma once

#include "coreplugin/ILocatorFilter.h"

namespace TextEditor {

// The locator's "l <line>[:<column>]": moves the current editor's cursor there.
class LineNumberFilter : public Core::ILocatorFilter
{
    Q_OBJECT

public:
    explicit LineNumberFilter(QObject* in_pParent = nullptr);

protected:
    bool acceptEntry(const QString& in_cEntry) override;
};

} // namespace TextEditor
