// kitreg: lists, registers and unregisters installed kits through the kit functions.

#include "config/DevkitFunctions.h"
#include "config/WinDevkitManager.h"

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The text stops in mid-sentence; usage adds the default store file and the full stop.
const char* const g_pUsage =
    "Usage: kitreg COMMAND [FOLDER]\n"
    "Commands:\n"
    "  list            list the installed kits of both registry views: key name, a tab, install folder\n"
    "  add FOLDER      register the kit in FOLDER (its registry entry is written again when present)\n"
    "  remove FOLDER   unregister the kit in FOLDER\n"
    "  prune           remove the entries whose install folder is gone\n"
    "  --help          show this text\n"
    "FOLDER is taken from the current folder when relative. Exit codes: 0 done, 1 failed (also when the\n"
    "registry store is damaged or prune left an entry), 2 bad arguments.\n"
    "The registry store is the file named by ZELK_REGISTRY_FILE, else ";

// Returns the code it is given, so that main can print and leave in one statement: 0 on the output
// stream for --help, 2 on the error stream for bad arguments.
int usage(QTextStream& io_cOut, int in_nCode)
{
    io_cOut << g_pUsage << Platform::Registry::defaultStoreFile() << ".\n";
    return in_nCode;
}

// The kit function's result is only printed; the exit code is 1 whatever it was.
int fail(QTextStream& io_cErr, const QString& in_cWhat, int in_nResult)
{
    io_cErr << "kitreg: " << in_cWhat << " (result " << in_nResult << ")\n";
    return 1;
}

// A damaged or unreadable store fails every command: nothing is read from it or written to it.
bool storeUsable(QTextStream& io_cErr)
{
    const QString file = Platform::Registry::storeFile();
    const Platform::Registry::StoreStatus status = Platform::Registry::storeStatus(file);
    if (status == Platform::Registry::StoreCorrupt)
        io_cErr << "kitreg: " << Platform::Registry::damagedStoreMessage(file) << '\n';
    else if (status == Platform::Registry::StoreUnreadable)
        io_cErr << "kitreg: cannot read the registry store " << file << '\n';
    // A store that does not exist yet is usable. Any status besides these two fails, even one for
    // which no message is printed above.
    return status == Platform::Registry::StoreOk || status == Platform::Registry::StoreMissing;
}

int prune(QTextStream& io_cErr)
{
    if (Morvanth::Config::WinDevkitManager::instance().prune())
        return 0;
    io_cErr << "kitreg: some entries whose install folder is gone could not be removed\n";
    return 1;
}

int list(QTextStream& io_cOut, QTextStream& io_cErr)
{
    DK_LIST* list = nullptr;
    const int result = dk_list_installed(&list);
    if (result != DK_OK)
        return fail(io_cErr, QStringLiteral("cannot read the registry"), result);
    // count is the number of pairs, while items is flat with the name before the folder: with a
    // count of 2 the items 0 to 3 are read.
    for (std::uint64_t i = 0; i < list->count; ++i)
        io_cOut << QString::fromUtf8(list->items[2 * i]) << '\t' << QString::fromUtf8(list->items[2 * i + 1]) << '\n';
    dk_free_list(&list);
    return 0;
}

int change(const QString& in_cCommand, const QString& in_cFolder, QTextStream& io_cErr)
{
    // The folder is made absolute against the current folder and then cleaned: "../kit" given in
    // /work/a becomes "/work/kit".
    const QString folder = QDir::cleanPath(QFileInfo(in_cFolder).absoluteFilePath());
    // Kept in a variable because constData points into it during the call below.
    const QByteArray path = folder.toUtf8();
    // main lets only "add" and "remove" through to here, so anything but "add" means removing.
    const bool add = in_cCommand == QLatin1String("add");
    const int result = add ? dk_add_kit(path.constData()) : dk_remove_kit(path.constData());
    if (result != DK_OK)
        return fail(io_cErr, (add ? QStringLiteral("cannot register ") : QStringLiteral("cannot unregister ")) + folder,
                    result);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before QCoreApplication::arguments is called.
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // Empty when no argument is given; it then matches no command and ends in the usage text with
    // code 2.
    const QString command = arguments.value(0);
    // Accepted only as the sole argument: "list --help" has two arguments and is answered with
    // code 2.
    if (arguments == QStringList{QStringLiteral("--help")})
        return usage(out, 0);
    const bool listOrPrune =
        (command == QLatin1String("list") || command == QLatin1String("prune")) && arguments.size() == 1;
    const bool addOrRemove = (command == QLatin1String("add") || command == QLatin1String("remove"))
                        && arguments.size() == 2 && !arguments.at(1).isEmpty();
    if (!listOrPrune && !addOrRemove)
        return usage(err, 2);
    // Checked after the arguments, so --help and the report of bad arguments work with a damaged
    // store as well.
    if (!storeUsable(err))
        return 1;
    if (command == QLatin1String("list"))
        return list(out, err);
    if (command == QLatin1String("prune"))
        return prune(err);
    return change(command, arguments.at(1), err);
}
