/*
 * Turns kit structures into XML description files on disk and stamps their checksums. writeKit
 * renders each DescriptionFile to text and hands it to writeFile, while stampFile reads an
 * existing file, restamps it and writes it back. Within render, the section functions append to
 * one shared Writer in a fixed order, using bare \n line ends. These are converted afterwards, and
 * the checksum is filled in last because it covers the text around it.
 */
#include "KitMaker.h"

#include "config/KitChecksum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Sim::KitMaker {

namespace Checksum = Morvanth::Config;

namespace {

// Goes through the input one character at a time, so the & of an inserted entity is not escaped
// again. Apostrophes stay as they are, which suits attribute because it puts values in double
// quotes.
std::string escaped(const std::string& in_cText)
{
    std::string text;
    text.reserve(in_cText.size());
    for (char c : in_cText) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        default: text += c;
        }
    }
    return text;
}

class Writer
{
public:
    // in_cAttributes goes in unescaped and must bring its own leading space, as the result of
    // attribute does.
    void open(int in_nDepth, const std::string& in_cName, const std::string& in_cAttributes = std::string())
    {
        line(in_nDepth, "<" + in_cName + in_cAttributes + ">");
    }
    void close(int in_nDepth, const std::string& in_cName) { line(in_nDepth, "</" + in_cName + ">"); }
    // An empty value writes no line at all, so callers pass optional fields without checking them
    // first.
    void value(int in_nDepth, const std::string& in_cName, const std::string& in_cValue,
               const std::string& in_cAttributes = std::string())
    {
        if (!in_cValue.empty())
            line(in_nDepth, "<" + in_cName + in_cAttributes + ">" + escaped(in_cValue) + "</" + in_cName + ">");
    }
    // Appends XML without escaping or indenting it, so the caller answers for its being well
    // formed.
    void raw(const std::string& in_cText)
    {
        if (!in_cText.empty())
            m_cText += in_cText + "\n";
    }
    void line(int in_nDepth, const std::string& in_cText) { m_cText += std::string(2 * in_nDepth, ' ') + in_cText + "\n"; }
    const std::string& text() const { return m_cText; }

private:
    std::string m_cText;
};

// The leading space lets results be joined directly, as writeCommands does with name and type; an
// empty value drops the whole attribute.
std::string attribute(const std::string& in_cName, const std::string& in_cValue)
{
    return in_cValue.empty() ? std::string() : " " + in_cName + "=\"" + escaped(in_cValue) + "\"";
}

// Unlike Writer::value, this keeps a pair with an empty text as an empty element; an empty name
// only drops the name attribute.
void writePairs(Writer& in_cWriter, int in_nDepth, const char* in_pList, const char* in_pItem, const Pairs& in_cPairs)
{
    if (in_cPairs.empty())
        return;
    in_cWriter.open(in_nDepth, in_pList);
    for (const auto& pair : in_cPairs)
        in_cWriter.line(in_nDepth + 1, std::string("<") + in_pItem + attribute("name", pair.first) + ">"
                                           + escaped(pair.second) + "</" + in_pItem + ">");
    in_cWriter.close(in_nDepth, in_pList);
}

void writeId(Writer& in_cWriter, const DescriptionFile& in_cFile)
{
    // Used when the file has dependencies but no identity: its empty fields write nothing and
    // extension is false, so the result is a plain id block holding just the dependencies.
    const Identity empty;
    const Identity& id = in_cFile.identity ? *in_cFile.identity : empty;
    if (!in_cFile.identity && in_cFile.dependencies.empty())
        return;
    const std::string block = id.extension ? "ext_id" : "id";
    in_cWriter.open(1, block);
    in_cWriter.value(2, "uuid", id.uuid);
    in_cWriter.value(2, "devkit_group", id.devkitGroup);
    in_cWriter.value(2, "devkit", id.devkit);
    in_cWriter.value(2, "version", id.version);
    in_cWriter.value(2, "build", id.build);
    in_cWriter.value(2, "build_time", id.buildTime);
    in_cWriter.value(2, "target", id.target);
    in_cWriter.value(2, "fsprefix", id.fsprefix);
    in_cWriter.value(2, "filter", id.filter);
    if (!id.compatibility.empty()) {
        in_cWriter.open(2, "compatibility");
        for (const std::string& uuid : id.compatibility)
            in_cWriter.value(3, "uuid", uuid);
        in_cWriter.close(2, "compatibility");
    }
    if (!in_cFile.dependencies.empty()) {
        in_cWriter.open(2, "dependencies");
        for (const std::string& path : in_cFile.dependencies)
            in_cWriter.value(3, "file", path);
        in_cWriter.close(2, "dependencies");
    }
    in_cWriter.close(1, block);
}

void writeInfo(Writer& in_cWriter, const DescriptionFile& in_cFile)
{
    // Dependencies alone produce an id block but no info block.
    if (!in_cFile.identity)
        return;
    const Identity& id = *in_cFile.identity;
    const std::string block = id.extension ? "ext_info" : "info";
    in_cWriter.open(1, block);
    in_cWriter.value(2, "name", id.name);
    in_cWriter.value(2, "description", id.description);
    // Takes buildText, whereas the build element of the id block takes build.
    in_cWriter.value(2, "build", id.buildText);
    in_cWriter.close(1, block);
}

void writePlugins(Writer& in_cWriter, const DescriptionFile& in_cFile)
{
    // A pluginsType on its own writes nothing; it needs paths or raw XML to attach to.
    if (in_cFile.extensionPaths.empty() && in_cFile.pluginsXml.empty())
        return;
    const std::string type = attribute("type", in_cFile.pluginsType);
    in_cWriter.open(1, "plugins", type);
    if (!in_cFile.extensionPaths.empty()) {
        in_cWriter.open(2, "extensions", type);
        for (const std::string& path : in_cFile.extensionPaths)
            in_cWriter.value(3, "path", path);
        in_cWriter.close(2, "extensions");
    }
    in_cWriter.raw(in_cFile.pluginsXml);
    in_cWriter.close(1, "plugins");
}

void writeCommands(Writer& in_cWriter, const DescriptionFile& in_cFile)
{
    if (in_cFile.commands.empty())
        return;
    in_cWriter.open(1, "commands", attribute("type", in_cFile.commandsType));
    for (const Command& command : in_cFile.commands) {
        in_cWriter.open(2, "command", attribute("name", command.name) + attribute("type", command.type));
        in_cWriter.value(3, "run", command.run);
        in_cWriter.value(3, "path", command.path);
        writePairs(in_cWriter, 3, "options", "option", command.options);
        writePairs(in_cWriter, 3, "env", "variable", command.env);
        in_cWriter.close(2, "command");
    }
    in_cWriter.close(1, "commands");
}

// Puts a \r before each \n, so the input must use bare \n: an existing \r\n would become \r\r\n.
// This also holds for the raw XML that render includes.
std::string withLineEnds(const std::string& in_cText, LineEnds in_nLineEnds)
{
    if (in_nLineEnds == LineEnds::Lf)
        return in_cText;
    std::string text;
    // Leaves room for one added \r per 16 characters, so 1600 characters reserve 1700; with
    // shorter lines the string simply grows.
    text.reserve(in_cText.size() + in_cText.size() / 16);
    for (char c : in_cText) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

} // namespace

// The empty folder path places sdk.xml directly in the kit folder, and the nullopt means that no
// custom.xml is written.
Kit simpleKit(const Identity& in_cIdentity)
{
    DescriptionFile sdk;
    sdk.identity = in_cIdentity;
    return Kit{{Folder{std::string(), {sdk}}}, std::nullopt};
}

std::string render(const DescriptionFile& in_cFile)
{
    Writer writer;
    writer.line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    writer.open(0, "root");
    writeId(writer, in_cFile);
    writeInfo(writer, in_cFile);
    if (!in_cFile.locks.empty())
        writePairs(writer, 1, "locks", "lock", in_cFile.locks);
    writePlugins(writer, in_cFile);
    writeCommands(writer, in_cFile);
    writer.raw(in_cFile.extraXml);
    // Written empty as a placeholder, because the digest depends on the rest of the text, which
    // must be complete before stampText fills it in.
    if (in_cFile.checksum)
        writer.line(1, std::string(Checksum::CHECKSUM_OPEN_TAG) + Checksum::CHECKSUM_CLOSE_TAG);
    writer.close(0, "root");
    std::string text = withLineEnds(writer.text(), in_cFile.lineEnds);
    if (in_cFile.checksum)
        stampText(text);
    return text;
}

// Creates missing parent folders, then writes through QSaveFile, so an existing file is replaced
// only when commit succeeds and keeps its old content otherwise.
bool writeFile(const std::string& in_cPath, const std::string& in_cText)
{
    const QString path = QString::fromStdString(in_cPath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here, since QSaveFile remembers a write error and commit then
    // returns false.
    file.write(in_cText.data(), qint64(in_cText.size()));
    return file.commit();
}

// Stops at the first failure and leaves the files written so far in place.
bool writeKit(const std::string& in_cFolder, const Kit& in_cKit)
{
    if (!QDir().mkpath(QString::fromStdString(in_cFolder)))
        return false;
    for (const Folder& folder : in_cKit.folders) {
        const std::string base = folder.path.empty() ? in_cFolder : in_cFolder + "/" + folder.path;
        if (!QDir().mkpath(QString::fromStdString(base)))
            return false;
        for (const DescriptionFile& file : folder.files)
            if (!writeFile(base + "/" + file.name, render(file)))
                return false;
    }
    // Tests for presence, not content: an empty string still produces a custom.xml. Its inner XML
    // goes in unchanged, with no escaping, line end conversion or checksum.
    if (in_cKit.customXml) {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n" + *in_cKit.customXml
                                 + "\r\n</root>\r\n";
        if (!writeFile(in_cFolder + "/custom.xml", text))
            return false;
    }
    return true;
}

// Hashes what stands before the opening tag and after the closing tag, leaving out the element
// itself, so an old digest does not affect the new one and stamping twice gives the same text.
bool stampText(std::string& in_cText)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!Checksum::locateChecksum(in_cText, begin, end))
        return false;
    const std::string_view text(in_cText);
    // begin lies just behind the opening tag, so the tag's length is taken off; sizeof counts the
    // terminating NUL, hence the - 1.
    const std::string before = Checksum::normalizeLineEnds(text.substr(0, begin - (sizeof(Checksum::CHECKSUM_OPEN_TAG) - 1)));
    const std::string after = Checksum::normalizeLineEnds(text.substr(end + sizeof(Checksum::CHECKSUM_CLOSE_TAG) - 1));
    // before and after are strings of their own, not views into in_cText, and the view text must
    // not be used once this replace has run.
    in_cText.replace(begin, end - begin, Checksum::checksumDigest(before, after));
    return true;
}

// in_pError may be null and is set only on failure. A file without a checksum element is left
// untouched.
bool stampFile(const std::string& in_cPath, std::string* in_pError)
{
    QFile file(QString::fromStdString(in_cPath));
    if (!file.open(QIODevice::ReadOnly)) {
        if (in_pError)
            *in_pError = "cannot read the file";
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();
    // Passing the size keeps every byte, including any NUL, and the file is read without text
    // translation, so its line ends survive.
    std::string text(content.constData(), std::size_t(content.size()));
    if (!stampText(text)) {
        if (in_pError)
            *in_pError = "no <checksum> element";
        return false;
    }
    if (!writeFile(in_cPath, text)) {
        if (in_pError)
            *in_pError = "cannot write the file";
        return false;
    }
    return true;
}

} // namespace Sim::KitMaker
