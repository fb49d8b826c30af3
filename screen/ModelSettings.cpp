#include "screen/ModelSettings.h"

#include "app/diagnostics/utils.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace {

uint32_t rgbOf(const std::string& name) {
    return QColor(QString::fromStdString(name)).rgb() & 0xffffff;
}

// The palette option: up to sixteen colours separated by commas; an empty
// entry keeps the default, one that is no colour is reported and does too.
Palette::Sixteen paletteFrom(const std::string& option) {
    Palette::Sixteen colors = Palette::standard;
    const QStringList entries = QString::fromStdString(option).split(',');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString entry = entries[i].trimmed();
        if (entry.isEmpty())
            continue;
        const QColor color(entry);
        if (i >= 16 || !color.isValid()) {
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
    settings.colors = paletteFrom(view.palette);
    settings.termName = terminal.termName;
    settings.version = std::string("velmora ") + VELMORA_VERSION;
    return settings;
}
