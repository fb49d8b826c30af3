#pragma once

#include <QFont>
#include <QString>

// A font file made available under a family name of the program's choosing.
class DiskFont {
public:
    // Loads fileName (once per file) and makes family resolve to the font it
    // holds. Returns false, without a report, when the file cannot be loaded.
    static bool registerFile(const QString& family, const QString& fileName);

    // A fixed-pitch font of that family at pointSize. A family that resolves
    // to nothing, or to a face that is not fixed-pitch, gives way to the
    // system's fixed font, or else to the first fixed-pitch family installed.
    static QFont font(const QString& family, int pointSize);
};
