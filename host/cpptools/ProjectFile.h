#pragma once

#include <QString>

namespace CppTools {

// A source file of the code model with its kind.
class ProjectFile
{
public:
    enum Kind {
        Unclassified = 0,
        Unsupported = 1,
        AmbiguousHeader = 2,
        CHeader = 3,
        CSource = 4,
        CXXHeader = 5,
        CXXSource = 6,
        ObjCHeader = 7,
        ObjCSource = 8,
        ObjCXXHeader = 9,
        ObjCXXSource = 10,
        CudaSource = 11,
        OpenCLSource = 12
    };

    ProjectFile() = default;
    ProjectFile(const QString& in_cPath, Kind in_nKind, bool in_bActive = true);

    // The kind by the file's suffix.
    static Kind classify(const QString& in_cPath);
    bool isHeader() const;
    bool isSource() const;
    bool operator==(const ProjectFile& in_cOther) const;

    QString path;
    Kind kind = Unclassified;
    bool active = true;
};

} // namespace CppTools
