// What XTGETTCAP answers is what the terminal's compiled terminfo entry says.
#include "screen/model/Capabilities.h"

#include <QMap>
#include <QProcess>
#include <QTest>

namespace {

// A value as infocmp writes it, as the bytes it stands for.
QByteArray decoded(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^' && i + 1 < text.size()) {
            out += char(text[++i] == '?' ? 0x7f : text[i] & 0x1f);
        } else if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            if (next == 'E' || next == 'e')
                out += '\x1b';
            else if (next >= '0' && next <= '7') {
                out += char(text.mid(i, 3).toInt(nullptr, 8));
                i += 2;
            } else if (next == 's')
                out += ' ';
            else
                out += next; // \\ \, \^ \:
        } else {
            out += c;
        }
    }
    return out;
}

// name -> value ("" for a flag), from infocmp of the built entry.
QMap<QByteArray, QByteArray> compiledEntry() {
    QProcess infocmp;
    infocmp.start("infocmp", {"-x", "-1", "-A", VELMORA_TERMINFO_DIR, "velmora"});
    if (!infocmp.waitForFinished(10000) || infocmp.exitCode() != 0)
        return {};
    QMap<QByteArray, QByteArray> entry;
    for (QByteArray line : infocmp.readAllStandardOutput().split('\n')) {
        if (!line.startsWith('\t'))
            continue;
        line = line.mid(1);
        line.chop(1); // the comma
        const qsizetype equals = line.indexOf('=');
        const qsizetype hash = line.indexOf('#');
        if (equals > 0)
            entry[line.left(equals)] = decoded(line.mid(equals + 1));
        else if (hash > 0) // numbers: decimal, or 0x hexadecimal
            entry[line.left(hash)] = QByteArray::number(line.mid(hash + 1).toInt(nullptr, 0));
        else
            entry[line] = "";
    }
    return entry;
}

// termcap's two-letter names of the keys, by their terminfo names.
const QMap<QByteArray, QByteArray> termcapNames = {
    {"kb", "kbs"},   {"ku", "kcuu1"}, {"kd", "kcud1"}, {"kr", "kcuf1"}, {"kl", "kcub1"},
    {"kh", "khome"}, {"@7", "kend"},  {"kI", "kich1"}, {"kD", "kdch1"}, {"kP", "kpp"},
    {"kN", "knp"},   {"k1", "kf1"},   {"k2", "kf2"},   {"k3", "kf3"},   {"k4", "kf4"},
    {"k5", "kf5"},   {"k6", "kf6"},   {"k7", "kf7"},   {"k8", "kf8"},   {"k9", "kf9"},
    {"k;", "kf10"},  {"F1", "kf11"},  {"F2", "kf12"},  {"Co", "colors"}};

} // namespace

class CapabilitiesTest : public QObject {
    Q_OBJECT

private slots:
    void valuesAreTheEntrys_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        for (const Capability& capability : allCapabilities())
            QTest::newRow(capability.name.data())
                << QByteArray(capability.name.data(), qsizetype(capability.name.size()))
                << QByteArray(capability.value.data(), qsizetype(capability.value.size()));
    }
    void valuesAreTheEntrys() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        static const QMap<QByteArray, QByteArray> entry = compiledEntry();
        QVERIFY2(!entry.isEmpty(), "infocmp read nothing");
        // RGB is no capability of the entry (its setaf takes palette numbers), but the
        // screen takes 24-bit colours: 8 bits each.
        if (name == "RGB")
            QSKIP("answered from the screen, not the entry");
        const QByteArray terminfoName = termcapNames.value(name, name);
        QVERIFY2(entry.contains(terminfoName), terminfoName.constData());
        QCOMPARE(value, entry[terminfoName]);
    }
};

QTEST_APPLESS_MAIN(CapabilitiesTest)
#include "tst_capabilities.moc"
