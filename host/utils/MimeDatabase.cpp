/*
 * Finds MIME types by name or file name, asking first the types registered from XML and then Qt's
 * own database. addMimeTypes() parses a document into temporary declarations and, once it was read
 * without error, adds them to one process-wide registry. A file lookup picks the best matching
 * glob there and resolves its type name through mimeTypeForName(), so both kinds of lookup agree
 * on which declaration counts. Registrations add up and are not removed.
 */
#include "utils/MimeDatabase.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QVector>
#include <QXmlStreamReader>

namespace Utils {

namespace {

struct Glob
{
    QRegularExpression cPattern;
    QString cSuffix; // for a pattern "*" and plain text: the text, matched without the expression
    int nWeight;
    int nLength;
    QString cType;

    bool matches(const QString& in_cFileName) const
    {
        return cSuffix.isEmpty() ? cPattern.match(in_cFileName).hasMatch() : in_cFileName.endsWith(cSuffix);
    }
};

// For "*.txt" this gives ".txt", which endsWith() can test. A pattern without a leading star, a
// lone "*" or one with further wildcards gives an empty string, which sends Glob::matches() to the
// expression.
QString plainSuffix(const QString& in_cGlob)
{
    const QString cRest = in_cGlob.mid(1);
    if (!in_cGlob.startsWith(QLatin1Char('*')) || cRest.isEmpty())
        return QString();
    for (const QChar c : cRest)
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('\\') || c == QLatin1Char('/'))
            return QString();
    return cRest;
}

struct Registry
{
    QVector<MimeType> cTypes; // in the order declared
    QVector<Glob> cGlobs;
};

Registry& registry()
{
    static Registry s_cRegistry;
    return s_cRegistry;
}

MimeType fromQt(const QMimeType& in_cType)
{
    if (!in_cType.isValid())
        return {};
    return MimeType(in_cType.name(), in_cType.comment(), in_cType.globPatterns(), in_cType.parentMimeTypes());
}

// One mime-type element as parsed. cGlobs and cWeights run in parallel: each glob has its weight
// at the same index.
struct Declared
{
    QString cName;
    QString cComment;
    QStringList cGlobs;
    QVector<int> cWeights;
    QStringList cParents;
};

// Expects the reader on the mime-type start tag and leaves it on the matching end tag, so the
// caller's loop goes on with the next sibling.
void readType(QXmlStreamReader& in_cReader, Declared& in_cType)
{
    while (in_cReader.readNextStartElement()) {
        const auto cName = in_cReader.name();
        // The first comment with text is kept; later ones are skipped. readElementText() already
        // moves to the end tag, so skipCurrentElement() must not run after it: it would skip the
        // rest of the type.
        if (cName == QLatin1String("comment") && in_cType.cComment.isEmpty()) {
            in_cType.cComment = in_cReader.readElementText();
            continue;
        }
        if (cName == QLatin1String("glob")) {
            in_cType.cGlobs.append(in_cReader.attributes().value(QLatin1String("pattern")).toString());
            const QStringRef cWeight = in_cReader.attributes().value(QLatin1String("weight"));
            // A glob without a weight gets 50; one that is not a number becomes 0.
            in_cType.cWeights.append(cWeight.isEmpty() ? 50 : cWeight.toInt());
        } else if (cName == QLatin1String("sub-class-of")) {
            in_cType.cParents.append(in_cReader.attributes().value(QLatin1String("type")).toString());
        }
        in_cReader.skipCurrentElement();
    }
}

} // namespace

bool MimeDatabase::addMimeTypes(const QString& in_cXml, QString* out_pError)
{
    QXmlStreamReader cReader(in_cXml);
    QVector<Declared> cDeclared;
    if (cReader.readNextStartElement() && cReader.name() == QLatin1String("mime-info")) {
        while (cReader.readNextStartElement()) {
            if (cReader.name() != QLatin1String("mime-type")) {
                cReader.skipCurrentElement();
                continue;
            }
            Declared cType;
            cType.cName = cReader.attributes().value(QLatin1String("type")).toString();
            readType(cReader, cType);
            cDeclared.append(cType);
        }
    } else if (!cReader.hasError()) {
        // Raised on the reader so that a wrong root element takes the same error path, with a line
        // number, as malformed XML.
        cReader.raiseError(QStringLiteral("the document is not a mime-info document"));
    }
    if (cReader.hasError()) {
        if (out_pError)
            *out_pError = QStringLiteral("MIME types: %1 (line %2)").arg(cReader.errorString()).arg(cReader.lineNumber());
        return false;
    }
    // Reached only after a clean read, so a failed call leaves the registry as it was.
    Registry& cRegistry = registry();
    for (const Declared& cType : qAsConst(cDeclared)) {
        cRegistry.cTypes.append(MimeType(cType.cName, cType.cComment, cType.cGlobs, cType.cParents));
        for (int i = 0; i < cType.cGlobs.size(); ++i) {
            const QString cRegExp = QRegularExpression::wildcardToRegularExpression(cType.cGlobs[i]);
            cRegistry.cGlobs.append({QRegularExpression(cRegExp), plainSuffix(cType.cGlobs[i]), cType.cWeights[i],
                                     cType.cGlobs[i].size(), cType.cName});
        }
    }
    return true;
}

MimeType MimeDatabase::mimeTypeForName(const QString& in_cName)
{
    const Registry& cRegistry = registry();
    // Searched from the newest, so a later declaration of a name hides an earlier one and Qt's.
    // The globs of both still apply and lead to the newer type.
    for (auto it = cRegistry.cTypes.crbegin(); it != cRegistry.cTypes.crend(); ++it) {
        if (it->name() == in_cName)
            return *it;
    }
    return fromQt(QMimeDatabase().mimeTypeForName(in_cName));
}

MimeType MimeDatabase::mimeTypeForFile(const QString& in_cPath)
{
    // A document not saved yet: no name to match, no file to read.
    if (in_cPath.isEmpty())
        return mimeTypeForName(QStringLiteral("application/octet-stream"));
    // The name after the last separator, as QFileInfo gives it.
    const QString cFileName = in_cPath.mid(in_cPath.lastIndexOf(QLatin1Char('/')) + 1);
    const Glob* pBest = nullptr;
    for (const Glob& cGlob : registry().cGlobs) {
        if (!cGlob.matches(cFileName))
            continue;
        // The higher weight wins, then the longer pattern: for "a.ui.qml" at equal weights,
        // "*.ui.qml" (8) beats "*.qml" (5). On a full tie the glob registered first stays.
        if (!pBest || cGlob.nWeight > pBest->nWeight || (cGlob.nWeight == pBest->nWeight && cGlob.nLength > pBest->nLength))
            pBest = &cGlob;
    }
    if (pBest)
        return mimeTypeForName(pBest->cType);
    // Qt gets the whole path, not just the name, since it may read the file's content to decide.
    return fromQt(QMimeDatabase().mimeTypeForFile(in_cPath));
}

MimeType mimeTypeForName(const QString& in_cName)
{
    return MimeDatabase::mimeTypeForName(in_cName);
}

MimeType mimeTypeForFile(const QString& in_cPath)
{
    return MimeDatabase::mimeTypeForFile(in_cPath);
}

MimeType mimeTypeForFile(const QFileInfo& in_cInfo)
{
    return MimeDatabase::mimeTypeForFile(in_cInfo.filePath());
}

} // namespace Utils
