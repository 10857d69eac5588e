#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Whether a path lies on a network (remote) volume.
// Windows asks for the type of the drive at the path's root (the text up to and including its first '/').
// Linux has no drives: the volume is the mounted file system that holds the path, found in
// /proc/self/mountinfo by the longest mount point that contains the path (symbolic links resolved as far as the
// path exists). When no listed mount holds it (a root entered with chroot need not be a mount point), the
// type statfs reports for the existing part of the path counts. It is remote when its type is a network file
// system (nfs, nfs4, cifs, smb3, smbfs, 9p, afs, ceph, glusterfs, sshfs, ... see MountTable). A relative path
// names no volume, as it names no drive on Windows: not remote.
bool isOnRemoteVolume(const QString& in_cPath);

// Test hook: paths inside these folders count as remote as well (an empty list ends it).
void setRemoteFoldersForTest(const QStringList& in_cFolders);

} // namespace Platform
