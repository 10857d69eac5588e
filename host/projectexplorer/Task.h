/*
 * Describes one build or load issue as a plain value that can be copied and carried in signals and
 * variants.
 */
#pragma once

#include "coreplugin/Id.h"

#include "utils/FileName.h"

#include <QIcon>
#include <QMetaType>
#include <QString>

namespace ProjectExplorer {

// An issue found while building or loading: shown in the Issues pane.
class Task
{
public:
    enum TaskType { Unknown = 0, Error = 1, Warning = 2 };
    // Bit flags, to be combined with |; the default AddTextMark | FlashWorthy is 1 | 2 = 3.
    enum Option { NoOptions = 0, AddTextMark = 1, FlashWorthy = 2 };

    Task() = default;
    Task(TaskType in_nType, const QString& in_cDescription, const Utils::FileName& in_cFile, int in_nLine,
         Core::Id in_cCategory, const QIcon& in_cIcon = QIcon(), unsigned in_nOptions = AddTextMark | FlashWorthy);

    static Task buildConfigurationMissingTask();
    static Task compilerMissingTask();

    bool isNull() const;

    // Stays 0 unless the detailed constructor assigns a number; copies keep it.
    unsigned taskId = 0;
    TaskType type = Unknown;
    unsigned options = AddTextMark | FlashWorthy;
    QString description;
    Utils::FileName file;
    int line = -1;
    // Starts out equal to line.
    int movedLine = -1;
    Core::Id category;
    QIcon icon;
};

bool operator==(const Task& in_cA, const Task& in_cB);

} // namespace ProjectExplorer

Q_DECLARE_METATYPE(ProjectExplorer::Task)
