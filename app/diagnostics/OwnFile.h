#pragma once

#include <QFile>
#include <QString>

#include <string>

// Opening a file the program writes for its user alone (the output log, a
// saved screen), in a directory that others may be able to write to. The
// last component is never followed when it is a symbolic link, a file of
// another user is refused, and so is a file with other hard links (another
// name may be another user's file); a file of the user's own gets mode 0600
// also when it existed. A character device (/dev/null, a terminal) is taken
// as it is: only root makes them. Returns false and says why when refused.
namespace OwnFile {

enum class Mode { Append, Truncate };

bool open(QFile& file, const QString& path, Mode mode, std::string& why);

} // namespace OwnFile
