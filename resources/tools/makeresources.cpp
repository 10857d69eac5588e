// Draws the plug-in's images into a folder and writes one .qrc file per resource bundle next to them.
//
//   zelk_resgen <output folder> [--font <ttf used for letters>] [--file <bundle> <alias> <path> [compressed]]...
//
// --file adds a file that is not drawn (fonts, page texts) to a bundle under the given alias.

#include "IconPainter.h"
#include "PngWriter.h"
#include "resources/RawPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

// One picture to draw. The name may hold a folder, as in "res/session", which becomes part of both
// the path on disk and the alias in the bundle. Names must differ within a bundle, since a second
// entry of the same name would overwrite the first one's file.
struct Entry
{
    const char* m_pName;   // file name without ".png" unless it has a suffix of its own
    const char* m_pRecipe; // see IconPainter
    int m_nWidth;          // 0: from the name ("_16", "_24", "_32", "_x2", "welcome64"), else the bundle's
    // Counts only when the width is above 0; with width 0 it is ignored and the picture is square.
    int m_nHeight;
    // main() stops with an error when this is set and the drawn picture has a pixel that is not
    // fully opaque. The default lets the other table rows leave it out.
    bool m_bRaw = false; // also stored as raw pixels ("<name>.rgb32", see RawPicture.h); opaque pictures only
};

// One .qrc file and the folder with its pictures. The id names both, and it is also the bundle
// name that --file expects.
struct Bundle
{
    const char* m_pId;
    // Path in front of each alias at run time: "tick" in the bundle "zelk_res" is opened as
    // ":/morvanth/res/tick.png".
    const char* m_pPrefix;
    // Side in pixels for entries that get no size from their own fields or name. 0 is fine only
    // while every entry brings its own size, as the one in "zelk_splash" does; otherwise the image
    // would be 0 x 0.
    int m_nSize;
    std::vector<Entry> m_cEntries;
};

// Shared by the 16 and 24 pixel entries, so that both sizes keep the same look.
const char* const s_pBreakpoint = "disc:red";

// clang-format off
const std::vector<Bundle> s_cBundles = {
    {"zelk_debugger_res", "/morvanth/debugger/res", 16, {
        {"stop_session", "square:red", 0, 0},
        {"unlock", "unlock:gold", 0, 0},
        {"lock", "lock:gold", 0, 0},
        {"start_log", "lines:gray @br dot:white play:green", 0, 0},
        {"remove", "minus:red", 0, 0},
        {"down", "arrow:down:blue", 0, 0},
        {"background", "gradient:navy:sky", 0, 0},
        {"clear_log", "lines:gray @br dot:white cross:red", 0, 0},
        {"add", "plus:green", 0, 0},
        {"up", "arrow:up:blue", 0, 0},
        {"edit", "pencil:orange", 0, 0},
        {"settings", "gear:gray", 0, 0},
        {"stop_log", "lines:gray @br dot:white square:red", 0, 0},
        {"size_log", "bars:blue", 0, 0},
        {"refresh", "refresh:green", 0, 0},
        {"open_log", "folder:gold @br dot:white lines:dark", 0, 0},
        {"start_session", "play:green", 0, 0},
    }},
    {"zelk_memory", "/memory/res", 16, {
        {"close", "cross:gray", 0, 0},
        {"split-horizontal", "split:h:blue", 0, 0},
        {"refresh", "refresh:green", 0, 0},
        {"split-vertical", "split:v:blue", 0, 0},
    }},
    {"zelk_res", "/morvanth/res", 32, {
        {"warning", "triangle:yellow @0.2,0.3,0.6,0.6 text:!:black", 0, 0},
        {"question", "disc:blue text:?:white", 0, 0},
        {"tbanner", "gradient:navy:sky orbs:white @0.03,0.15,0.1,0.7 chip:teal "
                    "@0.15,0.1,0.5,0.8 text:Tarnwick_Avt:white", 600, 80},
        {"logo", "gradient:navy:sky @0.1,0.1,0.8,0.8 chip:teal @0.3,0.3,0.4,0.4 text:TA:white", 128, 128},
        {"morvanth.bmp", "gradient:sky:navy circuit:white @0.2,0.35,0.6,0.3 chip:teal", 128, 128},
        {"tick", "check:green", 16, 16},
    }},
    {"zelk_vrn_debugger", "/morvanth/vrn/debugger/res", 16, {
        {"debugger_stop_x2", "square:red", 0, 0},
        {"up", "arrow:up:blue", 0, 0},
        {"down", "arrow:down:blue", 0, 0},
        {"tracepoint_in_address_24", "diamond:teal @br dot:white text:A:teal", 0, 0},
        {"instruction_pointer_disabled", "loc:gray", 0, 0},
        {"tracepoint_in_address_16", "diamond:teal @br dot:white text:A:teal", 0, 0},
        {"tracepoint", "diamond:orange", 0, 0},
        {"watchpoint", "ring:blue @0.2,0.2,0.6,0.6 text:W:blue", 0, 0},
        {"debugger_deploy", "chip:teal @tl arrow:down:green", 24, 24},
        {"location_24", "loc:yellow", 0, 0},
        {"debugger_continue_small_outline_alt", "contline:blue", 0, 0},
        {"location_16", "loc:yellow", 0, 0},
        {"debugger_stop", "square:red", 24, 24},
        {"debugger_breakpoints", "@tl disc:red @br disc:red", 0, 0},
        {"debugger_variable", "text:x:purple", 0, 0},
        {"debugger_stepoverproc_small", "stepover:teal", 0, 0},
        {"debugger_snapshot_small", "camera:gray", 0, 0},
        {"debug_mode", "bug:green", 24, 24},
        {"debugger_singleinstructionmode", "lines:gray @br dot:white text:I:blue", 0, 0},
        {"debugger_continue_small_alt", "cont:blue", 0, 0},
        {"tracepoint_in_24", "diamond:teal", 0, 0},
        {"tracepoint_in_16", "diamond:teal", 0, 0},
        {"breakpoint_error_16", "disc:red @br dot:white cross:dark", 0, 0},
        {"breakpoint_error_24", "disc:red @br dot:white cross:dark", 0, 0},
        {"debugger_steponeproc_small", "stepinto:teal", 0, 0},
        {"debugger_continue_small", "cont:green", 0, 0},
        {"breakpoint_disabled_address_16", "disc:gray @br dot:white text:A:gray", 0, 0},
        {"breakpoint_disabled_address_24", "disc:gray @br dot:white text:A:gray", 0, 0},
        {"breakpoint_disabled_24", "disc:gray", 0, 0},
        {"breakpoint_disabled_16", "disc:gray", 0, 0},
        {"symbol_ok", "text:S:blue @br dot:white check:green", 0, 0},
        {"instruction_pointer_rsl", "loc:orange", 0, 0},
        {"debugger_stop_32", "square:red", 0, 0},
        {"reload", "refresh:blue", 0, 0},
        {"tracepoint_in_pending_24", "diamond:teal @br dot:white hourglass:dark", 0, 0},
        {"tracepoint_in_pending_16", "diamond:teal @br dot:white hourglass:dark", 0, 0},
        {"debugger_panic", "triangle:red @0.2,0.3,0.6,0.6 text:!:white", 0, 0},
        {"debugger_attach", "bug:green @tl arrow:right:blue", 24, 24},
        {"breakpoint_part_16", "half:red", 0, 0},
        {"breakpoint_part_24", "half:red", 0, 0},
        {"debugger_reversemode_16", "rewind:orange", 0, 0},
        {"debugger_stop_small", "square:red", 0, 0},
        {"breakpoint_16", s_pBreakpoint, 0, 0},
        {"breakpoint_24", s_pBreakpoint, 0, 0},
        {"debugger_disassembler", "lines:blue @br dot:white text:0x:dark", 0, 0},
        {"instruction_pointer_csl", "loc:teal", 0, 0},
        {"debugger_start_small", "play:green", 0, 0},
        {"debugger_pause_small_outline", "pauseline:blue", 0, 0},
        {"tracepoint_out_24", "diamond:purple", 0, 0},
        {"tracepoint_out_16", "diamond:purple", 0, 0},
        {"debugger_pause_32", "pause:blue", 0, 0},
        {"debugger_attach_x2", "bug:green @tl arrow:right:blue", 0, 0},
        {"debugger_clean_x2", "trash:gray", 0, 0},
        {"breakpoint_insufficent_24", "ring:red @br dot:white text:!:red", 0, 0},
        {"search", "lens:dark", 0, 0},
        {"breakpoint_insufficent_16", "ring:red @br dot:white text:!:red", 0, 0},
        {"debugger_stepout_small", "stepout:blue", 0, 0},
        {"tracepoint_out_source_16", "diamond:purple @br dot:white lines:dark", 0, 0},
        {"tracepoint_out_source_24", "diamond:purple @br dot:white lines:dark", 0, 0},
        {"location_disabled_24", "loc:gray", 0, 0},
        {"location_disabled_16", "loc:gray", 0, 0},
        {"debugger_start", "play:green", 24, 24},
        {"debugger_clean", "trash:gray", 24, 24},
        {"tracepoint_out_address_24", "diamond:purple @br dot:white text:A:purple", 0, 0},
        {"tracepoint_out_address_16", "diamond:purple @br dot:white text:A:purple", 0, 0},
        {"debugger_source", "doc:white @0.25,0.3,0.5,0.55 lines:blue", 0, 0},
        {"debugger_stepover_small", "stepover:blue", 0, 0},
        {"breakpoint_address_24", "disc:red @br dot:white text:A:red", 0, 0},
        {"breakpoint_address_16", "disc:red @br dot:white text:A:red", 0, 0},
        {"debugger_cancel_x2", "cross:red", 0, 0},
        {"symbol_error", "text:S:blue @br dot:white cross:red", 0, 0},
        {"debugger_restart_x2", "refresh:orange", 0, 0},
        {"debugger_cancel", "cross:red", 24, 24},
        {"debugger_continue", "cont:green", 24, 24},
        {"debugger_stepinto_small", "stepinto:blue", 0, 0},
        {"debugger_deploy_x2", "chip:teal @tl arrow:down:green", 0, 0},
        {"debugger_restart_small", "refresh:orange", 0, 0},
        {"debugger_pause_x2", "pause:blue", 0, 0},
        {"debugger_sleeping_small_outline", "ring:gray @0.25,0.2,0.5,0.55 text:z:dark", 0, 0},
        {"debugger_start_x2", "play:green", 0, 0},
        {"debugger_pause", "pause:blue", 24, 24},
        {"breakpoint_disabled_source_24", "disc:gray @br dot:white lines:gray", 0, 0},
        {"debug_mode_x2", "bug:green", 0, 0},
        {"breakpoint_disabled_source_16", "disc:gray @br dot:white lines:gray", 0, 0},
        {"tracepoint_in_source_16", "diamond:teal @br dot:white lines:dark", 0, 0},
        {"tracepoint_in_source_24", "diamond:teal @br dot:white lines:dark", 0, 0},
        {"debugger_restart", "refresh:orange", 24, 24},
        {"disconnected", "unplug:gray", 0, 0},
        {"connected", "plug:green", 0, 0},
        {"breakpoint_pending_24", "ring:red @br dot:white hourglass:dark", 0, 0},
        {"breakpoint_pending_16", "ring:red @br dot:white hourglass:dark", 0, 0},
        {"debugger_pause_small", "pause:blue", 0, 0},
        {"breakpoint_source_24", "disc:red @br dot:white lines:dark", 0, 0},
        {"breakpoint_source_16", "disc:red @br dot:white lines:dark", 0, 0},
        {"tracepoint_out_pending_24", "diamond:purple @br dot:white hourglass:dark", 0, 0},
        {"tracepoint_out_pending_16", "diamond:purple @br dot:white hourglass:dark", 0, 0},
        {"debugger_continue_x2", "cont:green", 0, 0},
        {"debugger_continue_small_outline", "contline:green", 0, 0},
    }},
    {"zelk_images", "/morvanth/images", 16, {
        {"c", "doc:white @0.2,0.3,0.6,0.6 text:C:blue", 0, 0},
        {"h", "doc:white @0.2,0.3,0.6,0.6 text:H:purple", 0, 0},
        {"warning", "triangle:yellow @0.2,0.3,0.6,0.6 text:!:black", 0, 0},
        {"info", "disc:blue @0.2,0.2,0.6,0.6 text:i:white", 0, 0},
        {"network_folder", "folder:gold @br net:blue", 0, 0},
        {"error", "disc:red @0.1,0.1,0.8,0.8 cross:white", 0, 0},
        {"cpp", "doc:white @0.15,0.3,0.7,0.6 text:C+:green", 0, 0},
        {"workspace", "grid:blue", 0, 0},
        {"project", "folder:gold @br chip:teal", 0, 0},
        {"properties", "lines:dark @br dot:white gear:blue", 0, 0},
    }},
    {"zelk_splash", "/morvanth/vrn/splash/res", 0, {
        {"bkg", "gradient:navy:sky orbs:white circuit:white", 600, 360, true},
    }},
    {"zelk_welcome", "/morvanth/vrn/welcome", 32, {
        {"res/session", "window:blue", 16, 16},
        {"res/welcome64", "house:teal", 0, 0},
        {"res/blog", "bubble:blue", 0, 0},
        {"res/welcome32", "house:teal", 0, 0},
        {"res/community", "people:teal", 0, 0},
        {"res/new", "doc:white @br dot:white plus:green", 0, 0},
        {"res/rank1", "star:gold @0.3,0.32,0.4,0.4 text:1:dark", 0, 0},
        {"res/rank2", "star:silver @0.3,0.32,0.4,0.4 text:2:dark", 0, 0},
        {"res/rank3", "star:bronze @0.3,0.32,0.4,0.4 text:3:white", 0, 0},
        {"res/clone", "@tl doc:white @br doc:white", 16, 16},
        {"res/cloud", "cloud:sky", 0, 0},
        {"res/open", "folder:gold @br dot:white arrow:up:green", 0, 0},
        {"res/background", "gradient:white:#dfe8f2 orbs:sky", 480, 320},
        {"res/rename", "lines:gray @br dot:white pencil:orange", 16, 16},
        {"res/rankBad", "star:gray @br dot:white cross:red", 0, 0},
        {"res/project", "folder:gold @br chip:teal", 16, 16},
        {"res/welcome128", "house:teal", 0, 0},
        {"res/help", "disc:blue @0.2,0.2,0.6,0.6 text:?:white", 0, 0},
        {"res/account", "person:blue", 0, 0},
        {"res/delete", "trash:red", 16, 16},
    }},
    {"zelk_settings", "/settings", 16, {}},
    {"zelk_build_deploy_run", "/morvanth/build_deploy_run/res", 16, {
        {"shrink", "shrink:blue", 0, 0},
        {"expand", "expand:blue", 0, 0},
    }},
};
// clang-format on

QString fileName(const Entry& in_cEntry)
{
    // A dot anywhere in the name counts as a suffix: "morvanth.bmp" stays as it is, while "up"
    // becomes "up.png". The suffix ".bmp" also selects the file format in main().
    const QString cName = QString::fromLatin1(in_cEntry.m_pName);
    return cName.contains('.') ? cName : cName + ".png";
}

// The first rule that fits wins: the entry's own size, then "_x2", then a number at the end of the
// name, then the bundle's size. So "debugger_stop" is 24 x 24 by its fields, "debugger_stop_x2" is
// 32 x 32, "debugger_stop_32" takes 32 from the number, and "debugger_stop_small" falls back to
// the bundle's 16.
QSize imageSize(const Bundle& in_cBundle, const Entry& in_cEntry)
{
    if (in_cEntry.m_nWidth > 0)
        return QSize(in_cEntry.m_nWidth, in_cEntry.m_nHeight);
    const QString cName = QString::fromLatin1(in_cEntry.m_pName);
    // Needs its own rule because the pattern below does not know the ending "2". The side is 32
    // whatever the bundle's size is.
    if (cName.endsWith("_x2"))
        return QSize(32, 32);
    // Anchored at the end, with no separator required, so "res/welcome128" gives 128. "res/rank1"
    // does not match and gets the bundle's 32. A new name that happens to end in one of these
    // numbers changes its size too.
    const QRegularExpressionMatch cMatch = QRegularExpression("(16|24|32|64|128)$").match(cName);
    const int nSide = cMatch.hasMatch() ? cMatch.captured(1).toInt() : in_cBundle.m_nSize;
    return QSize(nSide, nSide);
}

// One line of a .qrc file, for a drawn picture as well as for a file given with --file.
struct QrcFile
{
    QString m_cAlias;
    // Relative to the folder of the .qrc file for drawn pictures, absolute for files from --file.
    QString m_cPath;
    // Asks rcc for the strongest zlib compression; without it the entry carries no compression
    // attributes and rcc's own settings apply.
    bool m_bCompressed;
};

// Replaces an existing file. An empty list is valid and gives a resource section without files.
bool writeQrc(const QString& in_cPath, const char* in_pPrefix, const std::vector<QrcFile>& in_cFiles)
{
    QFile cFile(in_cPath);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream cOut(&cFile);
    cOut << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"" << in_pPrefix << "\">\n";
    for (const QrcFile& cEntry : in_cFiles) {
        cOut << "  <file alias=\"" << cEntry.m_cAlias << "\"";
        // The threshold of 0 makes rcc keep the compressed form even when it saves little.
        if (cEntry.m_bCompressed)
            cOut << " compression-algorithm=\"zlib\" compress=\"9\" threshold=\"0\"";
        cOut << ">" << cEntry.m_cPath << "</file>\n";
    }
    cOut << "</qresource>\n</RCC>\n";
    // The text passes through two buffers, the stream's and the file's. Both must be flushed
    // before the result is judged, or a write error such as a full disk could go unnoticed.
    cOut.flush();
    return cFile.flush() && cOut.status() == QTextStream::Ok;
}

// Whether every pixel is fully opaque: such pictures are stored without alpha, so they load without a
// conversion.
bool isOpaque(const QImage& in_cImage)
{
    // Expects 32 bits a pixel with alpha in the top byte, which holds for the premultiplied images
    // main() passes. An image without pixels counts as opaque.
    for (int y = 0; y < in_cImage.height(); ++y) {
        const auto* pLine = reinterpret_cast<const QRgb*>(in_cImage.constScanLine(y));
        for (int x = 0; x < in_cImage.width(); ++x) {
            if (qAlpha(pLine[x]) != 255)
                return false;
        }
    }
    return true;
}

// Returns the exit code, so that main() can report and leave in one statement.
int fail(const QString& in_cMessage)
{
    std::fprintf(stderr, "zelk_resgen: %s\n", qPrintable(in_cMessage));
    return 1;
}

} // namespace

// Reads all options first, then draws bundle by bundle and writes each .qrc after its pictures.
// The first error ends the run with exit code 1, and files written up to then stay in the folder.
int main(int argc, char** argv)
{
    // Must come before the application object, whose constructor loads the platform plug-in.
    // "offscreen" lets the tool run on build machines without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication rather than a QCoreApplication, because the font database and drawing text
    // need it.
    QGuiApplication cApp(argc, argv);
    QStringList cArgs = cApp.arguments().mid(1);
    if (cArgs.isEmpty())
        return fail("usage: zelk_resgen <folder> [--font <ttf>] [--file <bundle> <alias> <path> [compressed]]...");
    const QDir cOut(cArgs.takeFirst());

    QString cFamily = "Sans";
    // Keyed by bundle id, with the files of a bundle in the order of the command line. The ids are
    // not checked here but after the bundles are written.
    QHash<QString, std::vector<QrcFile>> cExtras;
    while (!cArgs.isEmpty()) {
        const QString cOption = cArgs.takeFirst();
        // An option with too few values fails this test or the next one and ends as a bad
        // argument, so takeFirst() is not called on an empty list.
        if (cOption == "--font" && !cArgs.isEmpty()) {
            const int nId = QFontDatabase::addApplicationFont(cArgs.takeFirst());
            if (nId < 0)
                return fail("cannot load the letter font");
            // The recipes need the family name, which is read from the font itself, not from its
            // file name. value(0) gives an empty string rather than an assertion if the font lists
            // no family.
            cFamily = QFontDatabase::applicationFontFamilies(nId).value(0);
        } else if (cOption == "--file" && cArgs.size() >= 3) {
            const QString cBundle = cArgs.takeFirst();
            const QString cAlias = cArgs.takeFirst();
            // Made absolute because rcc resolves relative paths against the folder of the .qrc
            // file, whereas the command line means the current folder.
            const QString cPath = QFileInfo(cArgs.takeFirst()).absoluteFilePath();
            // The word is optional, so it is taken only when it comes next; anything else stays in
            // the list as the following option.
            const bool bCompressed = !cArgs.isEmpty() && cArgs.first() == "compressed";
            if (bCompressed)
                cArgs.removeFirst();
            cExtras[cBundle].push_back({cAlias, cPath, bCompressed});
        } else {
            return fail("bad argument " + cOption);
        }
    }

    // Created after the options are read, since --font decides the family. The same painter serves
    // every picture.
    IconPainter cPainter(cFamily);
    for (const Bundle& cBundle : s_cBundles) {
        const QString cBundleDir = QString::fromLatin1(cBundle.m_pId);
        std::vector<QrcFile> cFiles;
        for (const Entry& cEntry : cBundle.m_cEntries) {
            const QString cName = fileName(cEntry);
            const QString cRelative = cBundleDir + "/" + cName;
            // Entries such as "res/session" need a subfolder inside the bundle's folder, so the
            // path is taken from the full file name. mkpath() also succeeds when the folder
            // exists.
            if (!cOut.mkpath(QFileInfo(cOut.filePath(cRelative)).path()))
                return fail("cannot create the folder of " + cRelative);
            QImage cImage(imageSize(cBundle, cEntry), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, and many recipes leave part of the picture
            // untouched. Without this, leftovers from memory would show around the icon and could
            // also upset isOpaque().
            cImage.fill(Qt::transparent);
            if (!cPainter.paint(cImage, QString::fromLatin1(cEntry.m_pRecipe)))
                return fail(cName + ": " + cPainter.error());
            const bool bBitmap = cName.endsWith(".bmp");
            // A bitmap becomes RGB32 by a real conversion, whether or not it is opaque. Other
            // pictures change format only when isOpaque() agrees, and PngWriter then leaves out
            // their alpha channel.
            if (bBitmap)
                cImage = cImage.convertToFormat(QImage::Format_RGB32);
            else if (isOpaque(cImage))
                cImage.reinterpretAsFormat(QImage::Format_RGB32); // the same pixels when every alpha is 255
            // The format is named explicitly for the bitmap; every other name goes through
            // PngWriter, whatever its suffix.
            const bool bWritten = bBitmap ? cImage.save(cOut.filePath(cRelative), "BMP")
                                          : PngWriter::write(cImage, cOut.filePath(cRelative));
            if (!bWritten)
                return fail("cannot write " + cRelative);
            // The bitmap is marked for compression because its pixels are stored plain, while the
            // data of a PNG is deflated already.
            cFiles.push_back({cName, cRelative, bBitmap});
            if (cEntry.m_bRaw) {
                // RGB32 here means that the opacity test above succeeded or that the picture is a
                // bitmap, so the format stands in for a second scan of the pixels.
                if (cImage.format() != QImage::Format_RGB32)
                    return fail(cName + ": a raw picture must be opaque");
                // Built from the entry's name without the added ".png", giving
                // "zelk_splash/bkg.rgb32".
                const QString cRaw = cBundleDir + "/" + QString::fromLatin1(cEntry.m_pName) + ".rgb32";
                QFile cFile(cOut.filePath(cRaw));
                const QByteArray cBytes = RawPicture::encode(cImage);
                if (!cFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || cFile.write(cBytes) != cBytes.size()
                    || !cFile.flush())
                    return fail("cannot write " + cRaw);
                // The alias drops the folder and its slash: "zelk_splash" has 11 characters, so
                // mid(12) leaves "bkg.rgb32".
                cFiles.push_back({cRaw.mid(cBundleDir.size() + 1), cRaw, false});
            }
        }
        // take() removes the bundle's files from the hash, so whatever remains after the loop
        // names an unknown bundle. A bundle without such files yields an empty list.
        const auto cExtra = cExtras.take(cBundleDir);
        cFiles.insert(cFiles.end(), cExtra.begin(), cExtra.end());
        // Written even when nothing was drawn: "zelk_settings" has no pictures and consists of
        // files from --file alone.
        if (!writeQrc(cOut.filePath(cBundleDir + ".qrc"), cBundle.m_pPrefix, cFiles))
            return fail("cannot write " + cBundleDir + ".qrc");
    }
    // Reached after all bundles were written, so a misspelt bundle name fails the run although the
    // output exists. With several unknown names, the one reported depends on the hash order.
    if (!cExtras.isEmpty())
        return fail("unknown bundle " + cExtras.keys().first());
    return 0;
}
