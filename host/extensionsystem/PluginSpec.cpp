/*
 * Carries one plug-in from its library file to a running object and back, recording the state it
 * has reached and the first error met. Reading the metadata creates the loader that the later
 * steps use, so it comes first; then dependencies are resolved to other specs, the library is
 * mapped, the plug-in object is created and the life-cycle calls are passed on to it. Steps that
 * can fail return false and leave the state where it was. PluginManager, a friend of the class,
 * has access to the private steps and orders the specs among each other.
 */
#include "extensionsystem/PluginSpec.h"

#include "utils/MimeDatabase.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QVersionNumber>

namespace ExtensionSystem {

namespace {

const char g_cPluginIid[] = "org.qt-project.Qt.QtCreatorPlugin";

// A text that the metadata gives either as one string or as a list of lines.
QString textValue(const QJsonValue& in_cValue)
{
    // A list such as ["a", "b"] becomes "a\nb"; a missing value gives an empty string, and an
    // entry that is not a string gives an empty line.
    if (!in_cValue.isArray())
        return in_cValue.toString();
    QStringList cLines;
    for (const QJsonValue& cLine : in_cValue.toArray())
        cLines.append(cLine.toString());
    return cLines.join(QLatin1Char('\n'));
}

// A missing type means required, and case does not matter. Any other value, including one that is
// not a string, gives false and leaves the output untouched.
bool readDependencyType(const QJsonValue& in_cValue, PluginDependency::Type* in_pType)
{
    const QString cType = in_cValue.toString().toLower();
    if (in_cValue.isUndefined() || cType == QLatin1String("required"))
        *in_pType = PluginDependency::Required;
    else if (cType == QLatin1String("optional"))
        *in_pType = PluginDependency::Optional;
    else if (cType == QLatin1String("test"))
        *in_pType = PluginDependency::Test;
    else
        return false;
    return true;
}

} // namespace

// Numbers and dots only, checked by hand: QVersionNumber::fromString is declared pure, so an optimising
// compiler may drop the read of its suffix index.
bool PluginSpec::isValidVersion(const QString& in_cVersion)
{
    // The pattern must match the whole text: "4.9.2" and "4" pass, while "", "4." and "4.9-rc1" do
    // not.
    static const QRegularExpression s_cForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    return s_cForm.match(in_cVersion).hasMatch();
}

PluginSpec::PluginSpec() = default;

// Defined here because the header only forward-declares QPluginLoader, whose full type the
// unique_ptr needs for deletion. The plug-in object is not deleted with the spec; kill does that.
PluginSpec::~PluginSpec() = default;

QString PluginSpec::name() const
{
    return m_cName;
}

QString PluginSpec::version() const
{
    return m_cVersion;
}

QString PluginSpec::compatVersion() const
{
    return m_cCompatVersion;
}

QString PluginSpec::vendor() const
{
    return m_cVendor;
}

QString PluginSpec::category() const
{
    return m_cCategory;
}

QString PluginSpec::description() const
{
    return m_cDescription;
}

QVector<PluginDependency> PluginSpec::dependencies() const
{
    return m_cDependencies;
}

QString PluginSpec::mimeTypes() const
{
    return m_cMimeTypes;
}

QString PluginSpec::filePath() const
{
    return m_cFilePath;
}

bool PluginSpec::isBuiltIn() const
{
    return m_bBuiltIn;
}

PluginSpec::State PluginSpec::state() const
{
    return m_nState;
}

// Independent of the state: a spec that failed keeps the last state it reached.
bool PluginSpec::hasError() const
{
    return !m_cErrorString.isEmpty();
}

QString PluginSpec::errorString() const
{
    return m_cErrorString;
}

IPlugin* PluginSpec::plugin() const
{
    return m_pPlugin;
}

bool PluginSpec::setError(const QString& in_cError)
{
    // An empty text counts as no error for hasError, so a message must never be empty.
    if (m_cErrorString.isEmpty())
        m_cErrorString = in_cError;
    return false;
}

bool PluginSpec::read(const QString& in_cFilePath)
{
    m_cFilePath = in_cFilePath;
    // A provisional name for errors that occur before the metadata gives the real one: "libFoo.so"
    // becomes "Foo".
    m_cName = QFileInfo(in_cFilePath).completeBaseName();
    if (m_cName.startsWith(QLatin1String("lib")))
        m_cName.remove(0, 3);
    m_pLoader = std::make_unique<QPluginLoader>(in_cFilePath);
    // Reading the metadata does not run any code of the library.
    const QJsonObject cData = m_pLoader->metaData();
    if (cData.isEmpty())
        return setError(QStringLiteral("%1 is not a Qt plug-in.").arg(in_cFilePath));
    // Other Qt plug-ins, such as image formats, have metadata too; the IID tells them apart before
    // the plug-in's own JSON, nested under "MetaData", is read.
    const QString cIid = cData.value(QLatin1String("IID")).toString();
    if (cIid != QLatin1String(g_cPluginIid))
        return setError(QStringLiteral("%1 is not a plug-in of this IDE: its IID is \"%2\", not \"%3\".")
                            .arg(in_cFilePath, cIid, QLatin1String(g_cPluginIid)));
    return readMetaData(cData.value(QLatin1String("MetaData")).toObject());
}

bool PluginSpec::readMetaData(const QJsonObject& in_cMetaData)
{
    const QString cName = in_cMetaData.value(QLatin1String("Name")).toString();
    if (cName.isEmpty())
        return setError(QStringLiteral("The metadata of %1 has no \"Name\".").arg(m_cFilePath));
    m_cName = cName;
    m_cVersion = in_cMetaData.value(QLatin1String("Version")).toString();
    if (!isValidVersion(m_cVersion))
        return setError(QStringLiteral("Plug-in %1 has an invalid \"Version\": \"%2\".").arg(m_cName, m_cVersion));
    // Without a "CompatVersion" the plug-in's own version is used, so "4.9.2" is then compatible
    // with "4.9.2" only; an empty string that is present is refused below.
    m_cCompatVersion = in_cMetaData.value(QLatin1String("CompatVersion")).toString(m_cVersion);
    if (!isValidVersion(m_cCompatVersion))
        return setError(QStringLiteral("Plug-in %1 has an invalid \"CompatVersion\": \"%2\".")
                            .arg(m_cName, m_cCompatVersion));
    m_cVendor = in_cMetaData.value(QLatin1String("Vendor")).toString();
    m_cCategory = in_cMetaData.value(QLatin1String("Category")).toString();
    m_cDescription = textValue(in_cMetaData.value(QLatin1String("Description")));
    m_cMimeTypes = textValue(in_cMetaData.value(QLatin1String("Mimetypes")));
    if (!readDependencies(in_cMetaData.value(QLatin1String("Dependencies"))))
        return false;
    // Set only after everything was accepted: until then the spec stays Invalid, and
    // resolveDependencies passes over it.
    m_nState = Read;
    return true;
}

bool PluginSpec::readDependencies(const QJsonValue& in_cValue)
{
    // No "Dependencies" at all means none, but an explicit null is refused.
    if (!in_cValue.isUndefined() && !in_cValue.isArray())
        return setError(QStringLiteral("Plug-in %1: \"Dependencies\" is not a list.").arg(m_cName));
    for (const QJsonValue& cEntry : in_cValue.toArray()) {
        // An entry that is not an object turns into an empty one here and is refused below for its
        // empty name.
        const QJsonObject cObject = cEntry.toObject();
        PluginDependency cDependency;
        cDependency.name = cObject.value(QLatin1String("Name")).toString();
        cDependency.version = cObject.value(QLatin1String("Version")).toString();
        if (cDependency.name.isEmpty() || !isValidVersion(cDependency.version)
            || !readDependencyType(cObject.value(QLatin1String("Type")), &cDependency.type))
            return setError(QStringLiteral("Plug-in %1 has an invalid dependency entry (name \"%2\", version \"%3\").")
                                .arg(m_cName, cDependency.name, cDependency.version));
        m_cDependencies.append(cDependency);
    }
    return true;
}

// Links each dependency to the first valid spec of that name. A missing or too old one is an error
// if required; otherwise it is skipped and leaves no link. Links are appended, so this is to run
// once per spec.
bool PluginSpec::resolveDependencies(const QVector<PluginSpec*>& in_cSpecs)
{
    for (const PluginDependency& cDependency : qAsConst(m_cDependencies)) {
        const bool bRequired = cDependency.type == PluginDependency::Required;
        PluginSpec* pFound = nullptr;
        for (PluginSpec* pSpec : in_cSpecs) {
            if (pSpec->m_nState != Invalid && pSpec->name() == cDependency.name) {
                pFound = pSpec;
                break;
            }
        }
        if (!pFound) {
            if (bRequired)
                return setError(QStringLiteral("Plug-in %1 needs %2 %3, which is not installed.")
                                    .arg(m_cName, cDependency.name, cDependency.version));
            continue;
        }
        // Versions compare number by number, not as text: 4.10 satisfies a dependency on 4.9.2.
        if (QVersionNumber::fromString(pFound->version()) < QVersionNumber::fromString(cDependency.version)) {
            if (bRequired)
                return setError(QStringLiteral("Plug-in %1 needs %2 %3, but only version %4 is installed.")
                                    .arg(m_cName, cDependency.name, cDependency.version, pFound->version()));
            continue;
        }
        m_cDependencySpecs.append(qMakePair(pFound, bRequired));
    }
    m_nState = Resolved;
    return true;
}

QVector<PluginSpec*> PluginSpec::dependencySpecs(bool in_bRequiredOnly) const
{
    // With B required and an optional C that was found, true gives B alone and false gives both.
    QVector<PluginSpec*> cSpecs;
    for (const auto& cEntry : m_cDependencySpecs) {
        if (cEntry.second || !in_bRequiredOnly)
            cSpecs.append(cEntry.first);
    }
    return cSpecs;
}

// Once mapped, a library is not mapped again: a second call gives the first one's result.
bool PluginSpec::mapLibrary()
{
    if (!m_pLoader->load())
        return setError(QStringLiteral("Plug-in %1 could not be loaded: %2").arg(m_cName, m_pLoader->errorString()));
    return true;
}

bool PluginSpec::loadLibrary()
{
    if (!mapLibrary())
        return false;
    // Mapping alone creates no plug-in object; instance() does. If it gives null, the cast and the
    // delete below accept that, and the same error is reported.
    QObject* pInstance = m_pLoader->instance();
    m_pPlugin = qobject_cast<IPlugin*>(pInstance);
    if (!m_pPlugin) {
        delete pInstance;
        return setError(QStringLiteral("Plug-in %1 does not provide an ExtensionSystem::IPlugin object.").arg(m_cName));
    }
    m_nState = Loaded;
    registerMimeTypes();
    return true;
}

// The plug-in's MIME types join the IDE's database when the plug-in is loaded, before it initializes.
void PluginSpec::registerMimeTypes()
{
    QString cError;
    // Blank text is not handed to the database. A refused document only causes a warning; the
    // plug-in still loads.
    if (!m_cMimeTypes.trimmed().isEmpty() && !Utils::MimeDatabase::addMimeTypes(m_cMimeTypes, &cError))
        qWarning("Plug-in %s: %s", qPrintable(m_cName), qPrintable(cError));
}

bool PluginSpec::initializePlugin(const QStringList& in_cArguments)
{
    QString cError;
    // After a failure the state stays Loaded, so stop will not call the plug-in, but its object
    // lives on until kill.
    if (!m_pPlugin->initialize(in_cArguments, &cError)) {
        if (cError.isEmpty())
            cError = QStringLiteral("no reason given");
        return setError(QStringLiteral("Plug-in %1 failed to initialize: %2").arg(m_cName, cError));
    }
    m_nState = Initialized;
    return true;
}

// Needs a successful initializePlugin before it, as neither the state nor the pointer is checked
// here.
void PluginSpec::initializeExtensions()
{
    m_pPlugin->extensionsInitialized();
    m_nState = Running;
}

void PluginSpec::delayedInitialize()
{
    // The pointer is checked as well because built-in specs count as running without having a
    // plug-in object.
    if (m_nState == Running && m_pPlugin)
        m_pPlugin->delayedInitialize();
}

bool PluginSpec::isEnabledWarnings() const
{
    return m_bEnabledWarnings;
}

void PluginSpec::setEnabledWarnings(bool in_bEnabled)
{
    m_bEnabledWarnings = in_bEnabled;
}

IPlugin::ShutdownFlag PluginSpec::stop()
{
    if (m_nState != Running)
        return IPlugin::SynchronousShutdown;
    // Changed before the call, so that a repeated stop or a late delayedInitialize no longer
    // reaches the plug-in.
    m_nState = Stopped;
    return m_pPlugin->aboutToShutdown();
}

void PluginSpec::kill()
{
    // Without an object the state is left as it is. Clearing the pointer below makes a second call
    // harmless; the library is not unloaded.
    if (!m_pPlugin)
        return;
    delete m_pPlugin;
    m_pPlugin = nullptr;
    m_nState = Deleted;
}

} // namespace ExtensionSystem
