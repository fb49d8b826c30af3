#include "platform/DiskFont.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace {

QMutex registryMutex;

// Loaded files by canonical path: the font database would add a second copy
// of a file that is added again.
QHash<QString, QString>& loadedFamilies() {
    static QHash<QString, QString> families;
    return families;
}

} // namespace

bool DiskFont::registerFile(const QString& family, const QString& fileName) {
    const QString path = QFileInfo(fileName).canonicalFilePath();
    if (path.isEmpty())
        return false;
    QMutexLocker lock(&registryMutex);
    auto found = loadedFamilies().constFind(path);
    if (found == loadedFamilies().constEnd()) {
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty())
            return false;
        found = loadedFamilies().insert(path, families.first());
    }
    if (found.value().compare(family, Qt::CaseInsensitive) != 0 &&
        !QFont::substitutes(family).contains(found.value()))
        QFont::insertSubstitution(family, found.value());
    return true;
}

QFont DiskFont::font(const QString& family, int pointSize) {
    QFont font;
    // Without the hints a family that resolves to nothing would fall back to a
    // proportional font.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setFamily(family);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
