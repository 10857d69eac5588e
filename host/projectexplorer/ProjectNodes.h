#pragma once

// The node classes of the project tree.
#include "projectexplorer/ContainerNode.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/FolderNode.h"
#include "projectexplorer/Node.h"
#include "projectexplorer/ProjectNode.h"
