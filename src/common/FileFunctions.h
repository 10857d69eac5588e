#pragma once

#include <QByteArray>
#include <QString>

class QFile;

#include <cstdint>
#include <string>
#include <vector>

// Path and folder functions. Paths inside the system use '/'; texts shown to the user use '\'.
// Every std::string path is UTF-8.
namespace Morvanth {
namespace Common {
namespace File {

// Progress of copyDirectory: (context, entry name, files copied so far); returning false cancels the copy.
using CopyProgress = bool (*)(void* in_pContext, const std::string& in_cName, std::uint64_t in_nCount);

std::string toForwardSlashes(const std::string& in_cPath);
std::string toBackslashes(const std::string& in_cPath);
// The path with every component in its full (not 8.3) form; the path unchanged when there is none.
std::string longPathName(const std::string& in_cPath);
// Same length and same bytes after lower-casing the ASCII letters A to Z.
bool equalsNoCase(const std::string& in_cA, const std::string& in_cB);
bool fileExists(const std::string& in_cPath);

// The listing functions append folder + '/' + name for each visible entry and return true when the
// output is not empty afterwards (earlier content included).
bool findFiles(const std::string& in_cFolder, const std::string& in_cWildcard, std::vector<std::string>& out_cFiles);
// The files of the sub-folders (recursively, deepest first) before the folder's own files.
bool findFilesRecursive(const std::string& in_cFolder, const std::string& in_cWildcard,
                        std::vector<std::string>& out_cFiles);
bool listFolders(const std::string& in_cFolder, std::vector<std::string>& out_cFolders);
// Visible files in the folder and all its visible sub-folders; 0 for a missing folder.
std::uint64_t countFiles(const std::string& in_cFolder);

// The path is the excluded one or lies below it, whole names compared ignoring case: "a/Makefile" excludes
// "a/makefile" and "a/Makefile/x", not "a/Makefile.am".
bool isExcludedPath(const QString& in_cPath, const QString& in_cExcluded);
// Copies a file or folder tree; hidden entries and entries whose source or destination path is excluded
// (isExcludedPath) are left out. Existing files are replaced only with in_bOverwrite.
// in_pProgress (may be null) is asked after each entry that leaves a folder's count at a multiple of 10.
// Returns the number of files copied.
std::uint64_t copyDirectory(const std::string& in_cSource, const std::string& in_cDestination, bool in_bOverwrite,
                            const std::vector<std::string>& in_cExcluded, CopyProgress in_pProgress,
                            void* in_pContext);
// Creates a folder and its missing parents; false only when a missing folder's path has no '/' left.
// Failures to create a folder are not reported.
bool makePath(const QString& in_cFolder);
// Replaces the file's content in one step through an AtomicFile: a crash or a power loss leaves the old
// content or the new one, and the temporaries of an interrupted save of the same file are removed first.
// out_pError: why it failed.
bool writeAtomically(const QString& in_cPath, const QByteArray& in_cData, QString* out_pError = nullptr);
// writeAtomically with the content and the permissions of in_cFrom; false when it cannot be read.
bool copyAtomically(const QString& in_cFrom, const QString& in_cTo, QString* out_pError = nullptr);
// Opens an existing file for reading only when it is a regular file (a named pipe or a device is never waited
// on); -1 and why otherwise (errno set).
int openRegularFile(const QString& in_cPath, QString* out_pError = nullptr);
// The same for the file of io_cFile's name, opened read-only in it.
bool openRegularFile(QFile& io_cFile, QString* out_pError = nullptr);
// Paths starting with "//" and paths on network volumes. Backslashes are not recognised.
bool isRemotePath(const std::string& in_cPath);

} // namespace File
} // namespace Common
} // namespace Morvanth
