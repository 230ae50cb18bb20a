// Restoring a Jet database from a backup archive (".bbf", as the data store's backup writes
// it): the database copy at the archive's top level and the stored files under "files/".
// Nothing is replaced until the copy in the archive has been unpacked safely and validated as
// a database of this program; the old file is then replaced in one rename.
#pragma once

#include <string>

namespace benivo {

// Restores `backupFile` over `restorePath` (a ".bds" file, made or replaced) and answers the
// restored file's path. The stored files go back into the database's file-storage folder
// beside it. Raises with a message a user can act on when the archive is not a backup, the
// folder is missing, or the copy is not a database; `restorePath` is then left as it was.
std::string RestoreDatabaseArchive(const std::string& backupFile, const std::string& restorePath);
// The checks RestoreDatabaseArchive makes before it touches anything (the two extensions, the
// backup file there, the target's folder there, the archive holding one database), raising the
// same messages: a caller makes
// them before it signs the user out for the restore.
void CheckRestoreFiles(const std::string& backupFile, const std::string& restorePath);
// Refuses, as the restore would, a target database somebody has open (this computer or another);
// a caller asks before signing out when the target is not the file it works in itself.
void CheckNobodyHasOpen(const std::string& restorePath);
// The refusal for a target database somebody else has open.
[[noreturn]] void RefuseOpenElsewhere(const std::string& restorePath);

}  // namespace benivo
