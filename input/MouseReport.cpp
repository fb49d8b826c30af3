/*
 * Packs button, motion and modifiers into one number and writes it with the cell in SGR or X10
 * form.
 */
#include "input/MouseReport.h"

QByteArray MouseReport::encode(Kind kind, int button, Qt::KeyboardModifiers modifiers, int column,
                               int row, bool sgr) {
    int code = button;
    // X10 reports every release as "button 3": which one came up is not said.
    if (kind == Kind::Release && !sgr)
        code = NoButton;
    // Motion and modifiers add up: a left drag with Control held gives 0 + 32 + 16 = 48.
    if (kind == Kind::Motion)
        code += 32;
    if (modifiers & Qt::ShiftModifier)
        code += 4;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        code += 8;
    if (modifiers & Qt::ControlModifier)
        code += 16;
    const int x = column + 1;
    const int y = row + 1;
    if (sgr)
        return "\x1b[<" + QByteArray::number(code) + ';' + QByteArray::number(x) + ';' +
               QByteArray::number(y) + (kind == Kind::Release ? 'm' : 'M');
    // One byte ends at 255, so column 222 (x = 223) is the last that fits.
    if (x > x10Largest || y > x10Largest || x < 1 || y < 1)
        return {};
    QByteArray report = "\x1b[M";
    report += char(32 + code);
    report += char(32 + x);
    report += char(32 + y);
    return report;
}
