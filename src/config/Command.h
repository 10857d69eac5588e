#pragma once

#include "config/Configurations.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace Morvanth::Config {

// A command of a kit, named by its entry below "kit://commands/" or by a plug-in entry whose /command child
// names it: its program, working folder, option arguments and environment, filled in from the caller's
// variables, the kit's built-in values and the caller's (name, value) pairs.
class Command : public QObject
{
    Q_OBJECT

public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // A text containing "kit://commands/" is the command's entry, any other text a plug-in entry.
    explicit Command(const std::string& in_cText);

    virtual void stop() = 0;
    virtual bool start(const Pairs& in_cPairs) = 0;

    // Drops the variables and ELF files.
    void setKit(Configurations::Kit* in_pKit);
    // True when the stored value changed.
    bool setVariable(const std::string& in_cName, const std::string& in_cValue, bool in_bIsPath);
    void addElf(const std::string& in_cCore, const std::string& in_cFile);
    void clearElfs();

    bool isResolved() const;
    // False when no program was found.
    bool resolve(QString& out_cProgram, QString& out_cFolder) const;
    // False when the text is empty.
    bool argumentText(const Pairs& in_cPairs, QStringList& out_cEnvironment, QString& out_cText) const;
    QStringList environment(const Pairs& in_cPairs) const;
    QStringList optionArguments(const Pairs& in_cPairs, const QStringList& in_cEnvironment) const;
    // The system environment with PATH replaced by the command search path.
    static QStringList baseEnvironment();

protected:
    struct Group
    {
        QString key;
        QStringList texts;
    };
    using Groups = std::vector<Group>;

    const std::string& commandUri() const { return m_cCommandUri; }

    Groups collectOptions(const Pairs& in_cPairs, const UriList& in_cList, const std::string& in_cPrefix,
                          bool in_bAsEnvironment) const;
    QString expandVariables(const std::string& in_cName, const std::string& in_cValue, const Pairs& in_cPairs) const;
    QString absolutePaths(const QString& in_cText) const;
    static void applyEnvironmentGroups(const Groups& in_cGroups, QStringList& io_cEnvironment);
    // The base environment's texts replace those of the same name (exact case) or are appended.
    static QStringList mergeEnvironment(const QStringList& in_cEnvironment, const QStringList& in_cBase);

private:
    QString kitFolder() const;
    QString builtIn(const std::string& in_cName) const;
    static QString replacePairReferences(QString in_cText, const Pairs& in_cPairs);
    static QString replaceEnvironmentReferences(QString in_cArgument, const QStringList& in_cEnvironment);
    static QStringList splitTokens(const QString& in_cValue);
    void appendOptions(const Pairs& in_cPairs, const UriList& in_cList, const std::string& in_cPrefix,
                       QStringList& io_cArguments) const;
    void applyEnvironmentEntries(const Pairs& in_cPairs, const UriList& in_cList, const std::string& in_cUri,
                                 QStringList& io_cEnvironment) const;

    Configurations::Kit* m_pKit = nullptr;
    std::string m_cCommandUri;
    QMap<std::string, std::string> m_cVariables;
    std::string m_cElfs;
    std::string m_cPluginUri;
};

} // namespace Morvanth::Config
