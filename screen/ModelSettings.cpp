#include "screen/ModelSettings.h"

#include "app/diagnostics/utils.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace {

uint32_t rgbOf(const std::string& name) {
    return QColor(QString::fromStdString(name)).rgb() & 0xffffff;
}

// Up to sixteen colours separated by commas, over the colours given.
Palette::Sixteen paletteOver(Palette::Sixteen colors, const std::string& list, bool reported) {
    const QStringList entries = QString::fromStdString(list).split(',');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString entry = entries[i].trimmed();
        if (entry.isEmpty())
            continue;
        const QColor color(entry);
        if (i >= 16 || !color.isValid()) {
            if (reported)
                writeLogLine(levelLabel("WARN") + "Option palette: entry " + std::to_string(i) +
                             " (\"" + entry.toStdString() + "\") is no colour, or one too many");
            continue;
        }
        colors[size_t(i)] = color.rgb() & 0xffffff;
    }
    return colors;
}

} // namespace

TerminalSettings modelSettings(const Settings::Terminal& terminal, const Settings::View& view) {
    TerminalSettings settings;
    settings.tabSize = terminal.tabSize;
    settings.crCrClearsLine = terminal.crCrClearsLine;
    settings.maxLogLines = terminal.maxScreenLogSize;
    settings.trace = terminal.traceScreen;
    settings.allowClipboardWrite = terminal.allowClipboardWrite;
    settings.foreground = rgbOf(view.foreground);
    settings.background = rgbOf(view.background);
    // The palette option's entries over the table's: an empty entry keeps the
    // table's colour, and one that is no colour is reported and does too.
    settings.colors = paletteOver(paletteOver({}, view.standardPalette, false), view.palette, true);
    settings.termName = terminal.termName;
    settings.version = std::string("velmora ") + VELMORA_VERSION;
    return settings;
}
