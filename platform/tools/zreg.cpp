// zreg: lists, sets and deletes keys and values of the registry store.

#include "platform/Registry.h"
#include "platform/RegistryKey.h"

#include <QCoreApplication>
#include <QTextStream>

using Platform::Registry;
using Platform::RegistryKey;

namespace {

// Ends in the middle of a sentence; usage adds the default store file and the full stop.
const char* const g_pUsage =
    "Usage: zreg [--root ROOT] [--view VIEW] COMMAND [ARGUMENTS]\n"
    "Commands:\n"
    "  list [KEY]          list KEY (default: the root) with its values and all keys below it\n"
    "  set KEY NAME TEXT   set the string value NAME of KEY to TEXT, creating KEY when missing\n"
    "  delete KEY          delete KEY with all keys below it\n"
    "Options:\n"
    "  --root ROOT         HKCU or HKEY_CURRENT_USER (default), HKLM or HKEY_LOCAL_MACHINE\n"
    "  --view VIEW         32 or 64 (default 64)\n"
    "  --help              show this text\n"
    "KEY is a path with '\\' between key names, as SOFTWARE\\Tarnwick\\SDK; names ignore ASCII case.\n"
    "The store is the file named by ZELK_REGISTRY_FILE, else ";

struct Options
{
    Registry::Root root = Registry::CurrentUser;
    Registry::View view = Registry::View64;
    // The command's name followed by its arguments.
    QStringList command;
};

int usage(QTextStream& io_cOut, int in_nCode)
{
    io_cOut << g_pUsage << Registry::defaultStoreFile() << ".\n";
    return in_nCode;
}

// The value may be in either case, as it is compared in upper case, but option names must match
// exactly. A missing value arrives as an empty string and is refused.
bool parseOption(const QString& in_cName, const QString& in_cValue, Options& io_cOptions)
{
    const QString value = in_cValue.toUpper();
    if (in_cName == QLatin1String("--root") && (value == "HKCU" || value == "HKEY_CURRENT_USER"))
        io_cOptions.root = Registry::CurrentUser;
    else if (in_cName == QLatin1String("--root") && (value == "HKLM" || value == "HKEY_LOCAL_MACHINE"))
        io_cOptions.root = Registry::LocalMachine;
    else if (in_cName == QLatin1String("--view") && (value == "32" || value == "64"))
        io_cOptions.view = value == "32" ? Registry::View32 : Registry::View64;
    else
        return false;
    return true;
}

enum Parsed { ParsedRun, ParsedHelp, ParsedBad };

// Options come in pairs before the command: for "--view 32 list A" the index goes from 1 to 3,
// leaving "list" and "A" with a count of 1. Without a command the count is -1 and no case matches.
Parsed parseArguments(const QStringList& in_cArguments, Options& out_cOptions)
{
    int at = 1;
    for (; at < in_cArguments.size() && in_cArguments.at(at).startsWith(QLatin1String("--")); at += 2) {
        if (in_cArguments.at(at) == QLatin1String("--help"))
            return ParsedHelp;
        if (!parseOption(in_cArguments.at(at), in_cArguments.value(at + 1), out_cOptions))
            return ParsedBad;
    }
    out_cOptions.command = in_cArguments.mid(at);
    const QString command = out_cOptions.command.value(0);
    const int count = out_cOptions.command.size() - 1;
    // set and delete need a key that is not empty, so neither works on a root itself. The NAME of
    // set may be empty.
    const bool ok = (command == QLatin1String("list") && count <= 1)
        || (command == QLatin1String("set") && count == 3 && !out_cOptions.command.at(1).isEmpty())
        || (command == QLatin1String("delete") && count == 1 && !out_cOptions.command.at(1).isEmpty());
    return ok ? ParsedRun : ParsedBad;
}

// Backslashes are doubled first; the other way round, those put before quotes would be doubled
// too. The text a"b comes out as "a\"b".
QString quoted(const QString& in_cText)
{
    QString text = in_cText;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Prints the key, then calls itself for each sub-key, with a blank line between sections.
void listKey(const RegistryKey& in_cKey, QTextStream& io_cOut)
{
    QString header = Registry::rootName(in_cKey.root());
    if (!in_cKey.path().isEmpty())
        header += QLatin1Char('\\') + in_cKey.path();
    io_cOut << '[' << header << "]\n";
    for (const RegistryKey::Value& value : in_cKey.values()) {
        // The value with the empty name is shown as a bare @, which keeps it apart from a value
        // really named @, shown in quotes.
        io_cOut << (value.name.isEmpty() ? QStringLiteral("@") : quoted(value.name)) << '=';
        if (value.isNumber)
            io_cOut << "number:" << value.number << '\n';
        else
            io_cOut << quoted(value.text) << '\n';
    }
    for (const QString& name : in_cKey.subKeyNames()) {
        const RegistryKey sub = in_cKey.openSubKey(name);
        // The sub-key may have been removed by another process since its name was listed; it is
        // then passed over.
        if (sub.isOpen()) {
            io_cOut << '\n';
            listKey(sub, io_cOut);
        }
    }
}

// Exit code 1 means the command failed, while main returns 2 for wrong arguments.
int fail(QTextStream& io_cErr, const QString& in_cMessage)
{
    io_cErr << "zreg: " << in_cMessage << '\n';
    return 1;
}

// Expects options that parseArguments accepted, so the command is present and has the right number
// of arguments.
int run(const Options& in_cOptions, QTextStream& io_cOut, QTextStream& io_cErr)
{
    const QString command = in_cOptions.command.at(0);
    const QString path = in_cOptions.command.value(1);
    const QString where = Registry::rootName(in_cOptions.root) + QLatin1Char('\\') + path + QStringLiteral(" (view ")
        + Registry::viewName(in_cOptions.view) + QLatin1Char(')');
    // Tested before any command, so that damage is reported as such and not as a missing key.
    if (Registry::storeStatus(Registry::storeFile()) == Registry::StoreCorrupt)
        return fail(io_cErr, Registry::damagedStoreMessage(Registry::storeFile()));
    if (command == QLatin1String("list")) {
        // Without a KEY argument the path is empty and stands for the root.
        const RegistryKey key = RegistryKey::open(in_cOptions.root, in_cOptions.view, path);
        if (!key.isOpen())
            return fail(io_cErr, QStringLiteral("no such key: ") + where);
        listKey(key, io_cOut);
        return 0;
    }
    if (command == QLatin1String("set")) {
        const RegistryKey key = RegistryKey::create(in_cOptions.root, in_cOptions.view, path);
        if (!key.isOpen() || !key.writeString(in_cOptions.command.at(2), in_cOptions.command.at(3)))
            return fail(io_cErr, QStringLiteral("cannot write to ") + where);
        return 0;
    }
    // The path to delete is given relative to the opened root.
    const RegistryKey root = RegistryKey::open(in_cOptions.root, in_cOptions.view, QString());
    if (!root.deleteTree(path))
        return fail(io_cErr, QStringLiteral("cannot delete ") + where);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Options options;
    // QCoreApplication::arguments needs the application object, so it is created first. Requested
    // help goes to standard output with code 0, help after a mistake to standard error.
    switch (parseArguments(QCoreApplication::arguments(), options)) {
    case ParsedHelp:
        return usage(out, 0);
    case ParsedBad:
        return usage(err, 2);
    case ParsedRun:
        break;
    }
    return run(options, out, err);
}
