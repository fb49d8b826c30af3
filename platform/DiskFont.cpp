#include "platform/DiskFont.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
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

// Without the hints a family that resolves to nothing would fall back to a
// proportional font.
QFont hinted(const QString& family, int pointSize) {
    QFont font;
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setFamily(family);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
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
    // A name only the registered file answers to is asked for by the file's
    // own family: the name alone would first send the font database through
    // its search of fallbacks for a family it does not have.
    const QString substitute = QFont::substitute(family);
    const bool onlyTheFile =
        substitute.compare(family, Qt::CaseInsensitive) != 0 && !QFontDatabase::hasFamily(family);
    const QFont asked = hinted(onlyTheFile ? substitute : family, pointSize);
    if (QFontInfo(asked).fixedPitch())
        return asked;
    // The monospace hint may resolve to a face that is not fixed-pitch (a
    // "mono" face with a few glyphs three cells wide): no grid for cells.
    QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0)
        system.setPointSize(pointSize);
    if (QFontInfo(system).fixedPitch())
        return system;
    for (const QString& candidate : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::isPrivateFamily(candidate) || !QFontDatabase::isFixedPitch(candidate) ||
            !QFontDatabase::isSmoothlyScalable(candidate))
            continue;
        const QFont fixed = hinted(candidate, pointSize);
        if (QFontInfo(fixed).fixedPitch())
            return fixed;
    }
    return system;
}
