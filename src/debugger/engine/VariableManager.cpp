#include "VariableManager.h"

namespace Morvanth::Debugger {

const QStringList& VariableManager::variableRoots()
{
    static const QStringList s_cRoots = [] {
        QStringList cRoots;
        for (const char* pScope : {"active/", "asm/", "local/", "formal/", "statics/", "file/"})
            cRoots.append(QStringLiteral("/frame/") + QLatin1String(pScope));
        cRoots.append(QStringLiteral("/global/"));
        return cRoots;
    }();
    return s_cRoots;
}

int VariableManager::rootPrefixLength(const QString& in_cPath)
{
    for (const QString& cRoot : variableRoots()) {
        if (in_cPath.startsWith(cRoot))
            return cRoot.size();
    }
    return 0;
}

QString VariableManager::stripRoot(const QString& in_cPath)
{
    return in_cPath.mid(rootPrefixLength(in_cPath));
}

const std::map<int, QString>& VariableManager::formatNames()
{
    static const std::map<int, QString> s_cNames = {
        {1, QStringLiteral("binary")},      {2, QStringLiteral("octal")},
        {3, QStringLiteral("unsigned")},    {4, QStringLiteral("signed")},
        {5, QStringLiteral("hex")},         {6, QStringLiteral("symbolic")},
        {7, QStringLiteral("char")},        {8, QStringLiteral("ascii")},
        {9, QStringLiteral("scientific")},  {10, QStringLiteral("float")},
        {11, QStringLiteral("fractional Q1.x")}, {13, QStringLiteral("symbolic (alt)")},
    };
    return s_cNames;
}

int VariableManager::formatFromName(const QString& in_cName)
{
    for (const auto& cEntry : formatNames()) {
        if (cEntry.second == in_cName)
            return cEntry.first;
    }
    return FormatUnknown;
}

} // namespace Morvanth::Debugger
