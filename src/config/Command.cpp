/*
 * Turns a kit's command or plug-in entry into a program, a folder, an argument list and an
 * environment. setKit comes first, since it clears the variables and ELF list that callers then
 * fill in. Options and environment entries both pass through collectOptions, which expands
 * variables and references, splits values into tokens and makes relative paths absolute. The
 * environment has to be built before the arguments, because they take their %NAME% values from it.
 */
#include "config/Command.h"

#include "platform/ProcessEnvironment.h"

#include <QDir>
#include <QHash>
#include <QVector>

#include <algorithm>

namespace Morvanth::Config {

namespace {

// At most this many references are replaced in one text, so that a value that refers to itself ends.
constexpr int kMaxReplacements = 256;

QString fromUtf8(const std::string& in_cText)
{
    return QString::fromStdString(in_cText);
}

template <std::size_t N>
QString fromField(const char (&in_cField)[N])
{
    return QString::fromUtf8(in_cField, int(qstrnlen(in_cField, N)));
}

QString variableName(const QString& in_cText)
{
    const int equals = in_cText.indexOf(QLatin1Char('='));
    return equals < 0 ? in_cText : in_cText.left(equals);
}

std::string parentUri(const std::string& in_cUri)
{
    return in_cUri.substr(0, in_cUri.rfind('/'));
}

// End of the token that starts at in_nFrom: the blank after it, or -1 when it runs to the end of the value.
// A double-quoted part keeps its blanks, and the token goes on to the next blank after its closing quote;
// an unclosed quote takes the rest of the value.
int tokenEnd(const QString& in_cValue, int in_nFrom)
{
    int position = in_nFrom;
    for (;;) {
        const int blank = in_cValue.indexOf(QLatin1Char(' '), position);
        if (blank < 0)
            return -1;
        const int quote = in_cValue.indexOf(QLatin1Char('"'), position);
        if (quote < 0 || quote > blank)
            return blank;
        const int closing = in_cValue.indexOf(QLatin1Char('"'), quote + 1);
        if (closing < 0)
            return -1;
        if (closing < blank)
            return blank;
        // In the text a "b c" d, a search from 2 meets the blank at 4, inside the quotes that run
        // from 2 to 6. It restarts at 7 and returns the blank there, and the quotes stay in the
        // token.
        position = closing + 1;
    }
}

} // namespace

Command::Command(const std::string& in_cText)
{
    if (in_cText.find("kit://commands/") != std::string::npos)
        m_cCommandUri = in_cText;
    else
        m_cPluginUri = in_cText;
}

// Has to come before setVariable and addElf, whose contents it drops. The kit is kept as a plain
// pointer that later calls read, so it must outlive them or be replaced first.
void Command::setKit(Configurations::Kit* in_pKit)
{
    m_cVariables.clear();
    m_cElfs.clear();
    m_pKit = in_pKit;
    if (!m_pKit || m_cPluginUri.empty())
        return;
    // The command is looked up anew for each kit. When the plug-in names none, the command entry
    // is emptied and resolve falls back to the plug-in's own /run and /path.
    const std::string name = Configurations::uriValue(m_pKit->plugins, m_cPluginUri + "/command");
    m_cCommandUri = name.empty() ? std::string() : "kit://commands/" + name;
}

bool Command::setVariable(const std::string& in_cName, const std::string& in_cValue, bool in_bIsPath)
{
    const std::string value = in_bIsPath ? QDir::toNativeSeparators(fromUtf8(in_cValue)).toStdString() : in_cValue;
    auto it = m_cVariables.find(in_cName);
    if (it != m_cVariables.end() && it.value() == value)
        return false;
    m_cVariables.insert(in_cName, value);
    return true;
}

void Command::addElf(const std::string& in_cCore, const std::string& in_cFile)
{
    if (!m_cElfs.empty())
        m_cElfs += ',';
    m_cElfs += in_cCore + ":" + in_cFile;
}

void Command::clearElfs()
{
    m_cElfs.clear();
}

bool Command::isResolved() const
{
    return !m_cCommandUri.empty();
}

bool Command::resolve(QString& out_cProgram, QString& out_cFolder) const
{
    out_cProgram.clear();
    out_cFolder.clear();
    if (!m_pKit)
        return false;
    // The command's entry wins over the plug-in's. The two are not mixed, so a folder missing from
    // the command is not taken from the plug-in.
    const bool byCommand = !m_cCommandUri.empty();
    const UriList& list = byCommand ? m_pKit->commands : m_pKit->plugins;
    const std::string& uri = byCommand ? m_cCommandUri : m_cPluginUri;
    out_cProgram = fromUtf8(Configurations::uriValue(list, uri + "/run"));
    out_cFolder = fromUtf8(Configurations::uriValue(list, uri + "/path"));
    if (!out_cProgram.isEmpty())
        out_cProgram = absolutePaths(out_cProgram);
    if (!out_cFolder.isEmpty())
        out_cFolder = absolutePaths(out_cFolder);
    return !out_cProgram.isEmpty();
}

bool Command::argumentText(const Pairs& in_cPairs, QStringList& out_cEnvironment, QString& out_cText) const
{
    out_cEnvironment = environment(in_cPairs);
    out_cText = optionArguments(in_cPairs, out_cEnvironment).join(QLatin1Char(' '));
    return !out_cText.isEmpty();
}

// Layers go from general to specific: system environment, kit defaults, plug-in, command. Later
// layers append rather than overwrite, so a name can occur twice unless a delete or remove entry
// takes the earlier text out.
QStringList Command::environment(const Pairs& in_cPairs) const
{
    if (!m_pKit)
        return QStringList();
    QStringList environment = baseEnvironment();
    applyEnvironmentGroups(collectOptions(in_cPairs, m_pKit->plugins, "kit://plugins/debug/system/defaults/", true),
                           environment);
    if (!m_cPluginUri.empty())
        applyEnvironmentEntries(in_cPairs, m_pKit->plugins, m_cPluginUri, environment);
    if (!m_cCommandUri.empty())
        applyEnvironmentEntries(in_cPairs, m_pKit->commands, m_cCommandUri, environment);
    return environment;
}

QStringList Command::optionArguments(const Pairs& in_cPairs, const QStringList& in_cEnvironment) const
{
    QStringList arguments;
    if (!m_pKit)
        return arguments;
    if (!m_cPluginUri.empty())
        appendOptions(in_cPairs, m_pKit->plugins, m_cPluginUri + "/options/", arguments);
    if (!m_cCommandUri.empty())
        appendOptions(in_cPairs, m_pKit->commands, m_cCommandUri + "/options/", arguments);
    // References are replaced after splitting, so a value with blanks does not break its argument
    // into several list entries.
    for (QString& argument : arguments)
        argument = replaceEnvironmentReferences(argument, in_cEnvironment);
    return arguments;
}

QStringList Command::baseEnvironment()
{
    QStringList environment = Platform::ProcessEnvironment::system();
    for (QString& text : environment) {
        if (Platform::ProcessEnvironment::isSearchPathText(text)) {
            text = tr("PATH=%1").arg(Platform::ProcessEnvironment::commandSearchPath());
            break;
        }
    }
    return environment;
}

// Groups the entries whose URI contains the prefix by the last part of the URI, in order of first
// appearance, so two entries ending in /define share one group. With in_bAsEnvironment, the texts
// go into one unnamed group as name=token, which keeps an entry named delete from acting as a
// removal.
Command::Groups Command::collectOptions(const Pairs& in_cPairs, const UriList& in_cList, const std::string& in_cPrefix,
                                        bool in_bAsEnvironment) const
{
    Groups groups;
    if (!m_pKit)
        return groups;
    const std::string prefix = Configurations::normalizeUri(in_cPrefix);
    QHash<QString, std::size_t> index;
    for (const auto& pair : in_cList) {
        if (pair.first.find(prefix) == std::string::npos)
            continue;
        const std::string name = pair.first.substr(pair.first.rfind('/') + 1);
        // Expanding the whole value decides whether the entry counts at all: a variable set to an
        // empty text empties it and so drops the option.
        const QString value = expandVariables(name, pair.second, in_cPairs);
        if (value.isEmpty())
            continue;
        const QString key = in_bAsEnvironment ? QString() : fromUtf8(name);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, groups.size());
            groups.push_back(Group{key, QStringList()});
        }
        QStringList& texts = groups[it.value()].texts;
        if (in_bAsEnvironment) {
            // Here the value is split after expansion: an entry X with the value a b gives the two
            // texts X=a and X=b.
            for (const QString& token : splitTokens(value))
                texts << fromUtf8(name) + QLatin1Char('=') + absolutePaths(token);
            continue;
        }
        // Values go into the arguments the template splits into: a value with blanks stays one argument.
        for (const QString& token : splitTokens(fromUtf8(pair.second)))
            texts << absolutePaths(expandVariables(name, token.toUtf8().toStdString(), in_cPairs));
    }
    return groups;
}

// A caller's variable wins over a built-in of the same name, even when it is empty: then the whole
// value is cleared, not just %1. With the variable set to 7, -n%1 becomes -n7. Pair references
// come last, so those inside the inserted value are replaced too.
QString Command::expandVariables(const std::string& in_cName, const std::string& in_cValue,
                                 const Pairs& in_cPairs) const
{
    QString value = fromUtf8(in_cValue);
    auto variable = m_cVariables.constFind(in_cName);
    const bool isVariable = variable != m_cVariables.constEnd();
    const QString replacement = isVariable ? fromUtf8(variable.value()) : builtIn(in_cName);
    if (!replacement.isEmpty())
        value.replace(QLatin1String("%1"), replacement);
    else if (isVariable)
        value.clear();
    return replacePairReferences(value, in_cPairs);
}

// With the kit in /opt/kit, ./bin/x becomes /opt/kit/bin/x and ../lib becomes /opt/lib, since ../
// contains ./ as well. Other parts pass through unchanged, and runs of blanks survive the split
// and join as empty parts.
QString Command::absolutePaths(const QString& in_cText) const
{
    const QDir base(m_pKit ? kitFolder() : QDir::currentPath());
    QStringList parts = in_cText.split(QLatin1Char(' '));
    for (QString& part : parts) {
        if (!part.contains(QLatin1String("./")))
            continue;
        const QChar first = part.at(0);
        const bool quoted = first == QLatin1Char('"') || first == QLatin1Char('\'');
        if (quoted)
            part.remove(first);
        part = QDir::cleanPath(base.absoluteFilePath(part));
        if (quoted)
            part = first + part + first;
    }
    return parts.join(QLatin1Char(' '));
}

// Groups act in order: a delete or remove group takes out texts already in the list, while texts
// from groups after it stay. Its own texts are variable names, so TMP removes tmp=/x as well.
void Command::applyEnvironmentGroups(const Groups& in_cGroups, QStringList& io_cEnvironment)
{
    for (const Group& group : in_cGroups) {
        if (group.key.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0
            && group.key.compare(QLatin1String("remove"), Qt::CaseInsensitive) != 0) {
            io_cEnvironment += group.texts;
            continue;
        }
        const auto named = [&group](const QString& in_cText) {
            return group.texts.contains(variableName(in_cText), Qt::CaseInsensitive);
        };
        io_cEnvironment.erase(std::remove_if(io_cEnvironment.begin(), io_cEnvironment.end(), named),
                              io_cEnvironment.end());
    }
}

// With A=1, B=2, A=3 and a base of A=9, C=4 the result is A=9, B=2, A=9, C=4: duplicates are all
// overwritten and the order is kept.
QStringList Command::mergeEnvironment(const QStringList& in_cEnvironment, const QStringList& in_cBase)
{
    QStringList environment = in_cEnvironment;
    QHash<QString, QVector<int>> positions;
    for (int i = 0; i < environment.size(); ++i)
        positions[variableName(environment[i])].append(i);
    for (const QString& text : in_cBase) {
        QVector<int>& places = positions[variableName(text)];
        if (places.isEmpty()) {
            places.append(environment.size());
            environment.append(text);
            continue;
        }
        for (int i : places)
            environment[i] = text;
    }
    return environment;
}

QString Command::kitFolder() const
{
    return fromField(m_pKit->path);
}

QString Command::builtIn(const std::string& in_cName) const
{
    if (!m_pKit)
        return QString();
    const QString name = fromUtf8(in_cName).toLower();
    if (name == QLatin1String("kit"))
        return QDir::toNativeSeparators(kitFolder());
    if (name == QLatin1String("kitres"))
        return fromField(m_pKit->info.uri);
    if (name == QLatin1String("elf"))
        return fromUtf8(m_cElfs);
    if (name == QLatin1String("fsprefix"))
        return fromField(m_pKit->info.fsprefix);
    return QString();
}

// %name% references (no blanks inside) take the value of the first pair of that name, ignoring letter case.
// The search goes on one character after each reference, so a replaced value is searched as well.
QString Command::replacePairReferences(QString in_cText, const Pairs& in_cPairs)
{
    int from = 0;
    int replaced = 0;
    // The limit counts replacements, not references looked at. If a stands for x%a%, each pass
    // adds one x and leaves a new reference ahead of the search, so without the limit the loop
    // would not end.
    while (replaced < kMaxReplacements) {
        const int start = in_cText.indexOf(QLatin1Char('%'), from);
        if (start < 0)
            break;
        int end = start + 1;
        while (end < in_cText.size() && in_cText[end] != QLatin1Char('%') && !in_cText[end].isSpace())
            ++end;
        if (end >= in_cText.size())
            break;
        // Moving on by one character lets the closing % of an unknown reference open the next one:
        // in %a%b%, with b alone known, %b% is still found.
        from = start + 1;
        if (in_cText[end] != QLatin1Char('%'))
            continue;
        const QString name = in_cText.mid(start + 1, end - start - 1);
        const auto pair = std::find_if(in_cPairs.begin(), in_cPairs.end(), [&name](const auto& in_cPair) {
            return fromUtf8(in_cPair.first).compare(name, Qt::CaseInsensitive) == 0;
        });
        if (pair == in_cPairs.end())
            continue;
        in_cText.replace(start, end - start + 1, fromUtf8(pair->second));
        ++replaced;
    }
    return in_cText;
}

// %NAME% takes the value of the first environment text named NAME, ignoring letter case.
QString Command::replaceEnvironmentReferences(QString in_cArgument, const QStringList& in_cEnvironment)
{
    int from = 0;
    int replaced = 0;
    while (replaced < kMaxReplacements) {
        const int start = in_cArgument.indexOf(QLatin1Char('%'), from);
        const int end = start < 0 ? -1 : in_cArgument.indexOf(QLatin1Char('%'), start + 1);
        if (end < 0)
            break;
        const QString name = in_cArgument.mid(start + 1, end - start - 1);
        // The '=' belongs to the prefix so that %PATH% does not match PATHEXT=.
        const QString prefix = name + QLatin1Char('=');
        // The first match wins, so a value appended later under the same name has no effect here.
        for (const QString& text : in_cEnvironment) {
            if (text.startsWith(prefix, Qt::CaseInsensitive)) {
                in_cArgument.replace(QLatin1Char('%') + name + QLatin1Char('%'), text.mid(prefix.size()));
                ++replaced;
                break;
            }
        }
        from = start + 1;
    }
    return in_cArgument;
}

// Two blanks in a row give an empty token, while a single blank at the end of the value adds none.
// An empty value gives no tokens.
QStringList Command::splitTokens(const QString& in_cValue)
{
    QStringList tokens;
    int from = 0;
    for (int end = tokenEnd(in_cValue, from); end >= 0; end = tokenEnd(in_cValue, from)) {
        tokens << in_cValue.mid(from, end - from);
        from = end + 1;
    }
    if (from < in_cValue.size())
        tokens << in_cValue.mid(from);
    return tokens;
}

void Command::appendOptions(const Pairs& in_cPairs, const UriList& in_cList, const std::string& in_cPrefix,
                            QStringList& io_cArguments) const
{
    for (const Group& group : collectOptions(in_cPairs, in_cList, in_cPrefix, false))
        io_cArguments += group.texts;
}

void Command::applyEnvironmentEntries(const Pairs& in_cPairs, const UriList& in_cList, const std::string& in_cUri,
                                      QStringList& io_cEnvironment) const
{
    if (in_cUri.find('/') != std::string::npos)
        applyEnvironmentGroups(collectOptions(in_cPairs, in_cList, parentUri(in_cUri) + "/env/", false),
                               io_cEnvironment);
    applyEnvironmentGroups(collectOptions(in_cPairs, in_cList, in_cUri + "/env/", false), io_cEnvironment);
}

} // namespace Morvanth::Config
