#include "options/FilePlaces.h"
#include "options/OptionsImpl.h"
#include "tests/support/EnvironmentSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

// An argument vector that outlives the parse, ending with a null entry.
class Arguments {
public:
    explicit Arguments(const QStringList& args) {
        for (const QString& a : args)
            storage.push_back(a.toStdString());
        for (std::string& s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }

private:
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

std::vector<std::string> execWords(char** exec) {
    std::vector<std::string> words;
    for (; exec && *exec; ++exec)
        words.emplace_back(*exec);
    return words;
}

QStringList toStringList(const std::vector<std::string>& words) {
    QStringList list;
    for (const std::string& w : words)
        list << QString::fromStdString(w);
    return list;
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<OptionsImpl> options;

    QString path(const QString& name) const { return dir->filePath(name); }
    std::string stdPath(const QString& name) const { return path(name).toStdString(); }

    void writeFile(const QString& name, const QString& content) const {
        std::ofstream(stdPath(name)) << content.toStdString();
    }

    // Parses a command line (program path first) with main.conf of the temporary directory.
    void parse(const QStringList& commandLine) {
        Arguments args(commandLine);
        options->parse(args.argc(), args.argv(), stdPath("main.conf"));
    }

    // Replaces DIR in a text with the temporary directory.
    QString inDir(QString text) const { return text.replace("DIR", dir->path()); }

    QStringList queue() const {
        return toStringList({options->evalQueue.begin(), options->evalQueue.end()});
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        options = std::make_unique<OptionsImpl>();
    }

    void translation_data() {
        QTest::addColumn<QByteArray>("programDir");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray mmc = "/mmc/app/bin/..";
        QTest::newRow("tab") << mmc << QByteArray("a\\tb") << QByteArray("a\tb");
        QTest::newRow("simple escapes")
            << mmc << QByteArray("\\n\\b\\$\\\"\\'") << QByteArray("\n\b$\"'");
        QTest::newRow("hex") << mmc << QByteArray("\\x41") << QByteArray("A");
        QTest::newRow("hex adjacent") << mmc << QByteArray("\\x41\\x42") << QByteArray("AB");
        QTest::newRow("hex consumes second char")
            << mmc << QByteArray("\\x4g!") << QByteArray("\x04!");
        QTest::newRow("hex unreadable") << mmc << QByteArray("\\xZZ") << QByteArray("_");
        QTest::newRow("hex at end") << mmc << QByteArray("ab\\x") << QByteArray("ab_");
        QTest::newRow("hex one digit at end") << mmc << QByteArray("\\x4") << QByteArray("\x04");
        QTest::newRow("hex negative") << mmc << QByteArray("\\x-1") << QByteArray("\xFF");
        QTest::newRow("hex no leading space") << mmc << QByteArray("\\x 1z") << QByteArray("_z");
        QTest::newRow("hex nul") << mmc << QByteArray("a\\x00b") << QByteArray("a\0b", 3);
        QTest::newRow("mypath") << mmc << QByteArray("${MYPATH}/share")
                                << QByteArray("/mmc/app/bin/../share");
        QTest::newRow("mypath twice")
            << QByteArray("/p") << QByteArray("${MYPATH}${MYPATH}") << QByteArray("/p/p");
        QTest::newRow("other dollar") << mmc << QByteArray("$HOME") << QByteArray("$HOME");
        QTest::newRow("protected dollar")
            << mmc << QByteArray("\\${MYPATH}") << QByteArray("${MYPATH}");
        QTest::newRow("double backslash") << mmc << QByteArray("\\\\n") << QByteArray("\\n");
        QTest::newRow("unknown escape stays")
            << mmc << QByteArray("Conf\\.\\.") << QByteArray("Conf\\.\\.");
        QTest::newRow("trailing backslash") << mmc << QByteArray("ab\\") << QByteArray("ab\\");
        QTest::newRow("one character") << mmc << QByteArray("\\") << QByteArray("\\");
        QTest::newRow("empty") << mmc << QByteArray("") << QByteArray("");
        QTest::newRow("inserted text not rescanned")
            << QByteArray("/a\\tb${MYPATH}") << QByteArray("${MYPATH}\\t")
            << QByteArray("/a\\tb${MYPATH}\t");
        QTest::newRow("empty program dir")
            << QByteArray("") << QByteArray("${MYPATH}\\tx") << QByteArray("\tx");
    }
    void translation() {
        QFETCH(QByteArray, programDir);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        options->programDir = programDir.toStdString();
        const std::string result = options->translateEscSeqBackslash(input.toStdString());
        QCOMPARE(QByteArray(result.data(), qsizetype(result.size())), expected);
    }

    void defaults() {
        parse({"/mmc/app/bin/velmora"});
        QCOMPARE(options->programPath, std::string("/mmc/app/bin/velmora"));
        QCOMPARE(options->programDir, std::string("/mmc/app/bin/.."));
        QCOMPARE(options->getVarAs<int>("tab-size"), 2);
        QCOMPARE(options->getVarAs<unsigned long>("max-screen-log-size"), 666ul);
        QCOMPARE(options->getVarAs<bool>("hold"), true);
        QCOMPARE(options->getVarAs<std::string>("log-file"),
                 std::string("/mmc/app/bin/../var/log/velmora.log.txt.bin"));
        QCOMPARE(options->getVarAs<std::string>("view-conf-menu"),
                 std::string("Left.View Conf\\.\\.\\."));
        QCOMPARE(options->getVarAs<std::string>("shell"), std::string());
        QCOMPARE(options->vars.count("version"), 0u);
        QCOMPARE(options->vars.count("eval"), 0u);
        QVERIFY(options->execArgs == nullptr);
        QCOMPARE(toStringList({options->confFiles.begin(), options->confFiles.end()}),
                 QStringList{path("main.conf")});
        QCOMPARE(queue(), QStringList{QString::fromStdString(
                              OptionsImpl::viewingExpression(stdPath("main.conf")))});
        QVERIFY_THROWS_EXCEPTION(boost::bad_any_cast, options->getVarAs<int>("hold"));
        QVERIFY_THROWS_EXCEPTION(boost::bad_any_cast, options->getVarAs<int>("no-such-option"));
    }

    void defaultMainConfigurationFile() {
        QVERIFY(QDir().mkpath(path("tree/bin")));
        QVERIFY(QDir().mkpath(path("tree/etc")));
        writeFile("tree/etc/velmora.conf", "tab-size = 7\n");
        Arguments args({path("tree/bin/velmora")});
        options->parse(args.argc(), args.argv(), "");
        QCOMPARE(options->confFiles.front(), stdPath("tree/bin/../etc/velmora.conf"));
        QCOMPARE(options->getVarAs<int>("tab-size"), 7);
    }

    // The system's tree keeps its configuration in /etc; every other tree in its own etc/.
    void mainConfFile_data() {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the system's tree") << "/usr/bin/.."
                                           << "/etc/velmora.conf";
        QTest::newRow("the system's tree through a link") << "DIR/system/bin/.."
                                                          << "/etc/velmora.conf";
        QTest::newRow("/usr/local") << "/usr/local/bin/.."
                                    << "/usr/local/bin/../etc/velmora.conf";
        QTest::newRow("a tree of its own") << "DIR/tree/bin/.."
                                           << "DIR/tree/bin/../etc/velmora.conf";
        QTest::newRow("a tree that is not there") << "/no/such/bin/.."
                                                  << "/no/such/bin/../etc/velmora.conf";
    }
    void mainConfFile() {
        QFETCH(QString, programDir);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(path("tree/bin")));
        QVERIFY(QFile::link("/usr", path("system")));
        QCOMPARE(QString::fromStdString(filePlaces::mainConfFile(inDir(programDir).toStdString())),
                 inDir(expected));
    }

    // Defaults < main file < the user's own file < command line < further files.
    void userConfFile_data() {
        QTest::addColumn<QString>("configHome"); // XDG_CONFIG_HOME; "-": unset
        QTest::addColumn<QString>("userFile");   // where the user's file is written
        QTest::addColumn<QString>("userConf");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("tabSize");
        const QString own = "DIR/config/velmora/velmora.conf";
        QTest::newRow("none") << "DIR/config"
                              << ""
                              << "" << QStringList{} << 3;
        QTest::newRow("over the main file") << "DIR/config" << own << "tab-size = 4\n"
                                            << QStringList{} << 4;
        QTest::newRow("below the command line") << "DIR/config" << own << "tab-size = 4\n"
                                                << QStringList{"--tab-size=5"} << 5;
        QTest::newRow("its further files after the command line")
            << "DIR/config" << own << "conf-file = DIR/x.conf\n"
            << QStringList{"--tab-size=5"} << 6;
        QTest::newRow("below HOME without XDG_CONFIG_HOME")
            << "-"
            << "DIR/home/.config/velmora/velmora.conf"
            << "tab-size = 4\n"
            << QStringList{} << 4;
        QTest::newRow("a relative XDG_CONFIG_HOME is ignored")
            << "config"
            << "DIR/home/.config/velmora/velmora.conf"
            << "tab-size = 4\n"
            << QStringList{} << 4;
    }
    void userConfFile() {
        QFETCH(QString, configHome);
        QFETCH(QString, userFile);
        QFETCH(QString, userConf);
        QFETCH(QStringList, args);
        QFETCH(int, tabSize);
        const EnvironmentSetting config("XDG_CONFIG_HOME",
                                        configHome == "-" ? QString() : inDir(configHome));
        const EnvironmentSetting home("HOME", path("home"));
        writeFile("main.conf", "tab-size = 3\n");
        writeFile("x.conf", "tab-size = 6\n");
        if (!userFile.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(inDir(userFile)).path()));
            std::ofstream(inDir(userFile).toStdString()) << inDir(userConf).toStdString();
        }
        parse(QStringList{"/p/bin/velmora"} + args);
        QCOMPARE(options->getVarAs<int>("tab-size"), tabSize);
        QStringList files{path("main.conf")};
        if (!userFile.isEmpty())
            files << inDir(userFile);
        if (userConf.contains("conf-file"))
            files << path("x.conf");
        QCOMPARE(toStringList({options->confFiles.begin(), options->confFiles.end()}), files);
        // Each file read has its viewing entry, the user's after the main file's.
        QStringList viewing;
        for (const QString& f : files)
            viewing << QString::fromStdString(OptionsImpl::viewingExpression(f.toStdString()));
        QCOMPARE(queue(), viewing);
    }

    // A user's file that someone else could change is refused, not read.
    void userConfFileOthersCanWrite_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("dirMode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the user's alone") << 0644 << 0755 << false;
        QTest::newRow("the group can write the file") << 0664 << 0755 << true;
        QTest::newRow("anyone can write the file") << 0646 << 0755 << true;
        QTest::newRow("the group can write the directory") << 0644 << 0775 << true;
        QTest::newRow("anyone can write the directory") << 0644 << 0757 << true;
    }
    void userConfFileOthersCanWrite() {
        QFETCH(int, fileMode);
        QFETCH(int, dirMode);
        QFETCH(bool, refused);
        const EnvironmentSetting config("XDG_CONFIG_HOME", path("config"));
        QVERIFY(QDir().mkpath(path("config/velmora")));
        const QString file = path("config/velmora/velmora.conf");
        writeFile("config/velmora/velmora.conf", "tab-size = 4\n");
        QCOMPARE(chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
        QCOMPARE(chmod(QFile::encodeName(path("config/velmora")).constData(), mode_t(dirMode)), 0);
        try {
            parse({"/p/bin/velmora"});
            QVERIFY2(!refused, "a file others can write was read");
            QCOMPARE(options->getVarAs<int>("tab-size"), 4);
        } catch (const std::runtime_error& e) {
            QVERIFY2(refused, e.what());
            QCOMPARE(QString(e.what()),
                     "Configuration file \"" + file +
                         "\" is not read: someone other than you or root can change it or its "
                         "directory\n");
        }
    }

    void programDirectory_data() {
        QTest::addColumn<QString>("programPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << "/mmc/app/bin/velmora"
                                  << "/mmc/app/bin/..";
        QTest::newRow("relative") << "bin/velmora"
                                  << "bin/..";
        QTest::newRow("root") << "/velmora"
                              << "/..";
        QTest::newRow("bare name on PATH") << "velmora-on-path"
                                           << "DIR/onpath/..";
        QTest::newRow("bare name nowhere") << "velmora-nowhere"
                                           << "velmora-nowhere/..";
    }
    void programDirectory() {
        QFETCH(QString, programPath);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(path("onpath")));
        writeFile("onpath/velmora-on-path", "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(path("onpath/velmora-on-path"),
                                      QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", path("onpath").toLocal8Bit() + ":/nonexistent");
        parse({programPath});
        qputenv("PATH", oldPath);
        QCOMPARE(QString::fromStdString(options->programDir), inDir(expected));
    }

    // Defaults < main file < command line < further files.
    void precedence_data() {
        QTest::addColumn<QString>("mainConf");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("furtherConf");
        QTest::addColumn<int>("tabSize");
        const QString further = "--conf-file=DIR/x.conf";
        QTest::newRow("default") << "" << QStringList{} << "" << 2;
        QTest::newRow("main file") << "tab-size=3\n" << QStringList{} << "" << 3;
        QTest::newRow("command line over main file") << "tab-size=3\n"
                                                     << QStringList{"--tab-size=4"} << "" << 4;
        QTest::newRow("further file over command line")
            << "tab-size=3\n"
            << QStringList{"--tab-size=4", further} << "tab-size=5\n"
            << 5;
        QTest::newRow("further file named in main file")
            << "tab-size=3\nconf-file=DIR/x.conf\n"
            << QStringList{"--tab-size=4"} << "tab-size=5\n"
            << 5;
        QTest::newRow("further file without the option")
            << "tab-size=3\n"
            << QStringList{"--tab-size=4", further} << "hold=0\n"
            << 4;
        QTest::newRow("twice in one file") << "tab-size=3\ntab-size=6\n"
                                           << QStringList{} << "" << 6;
        QTest::newRow("twice on command line")
            << "" << QStringList{"--tab-size=4", "--tab-size=8"} << "" << 8;
        QTest::newRow("unreadable further file")
            << "tab-size=3\n"
            << QStringList{"--tab-size=4", "--conf-file=DIR/none.conf"} << "" << 4;
    }
    void precedence() {
        QFETCH(QString, mainConf);
        QFETCH(QStringList, args);
        QFETCH(QString, furtherConf);
        QFETCH(int, tabSize);
        writeFile("main.conf", inDir(mainConf));
        writeFile("x.conf", inDir(furtherConf));
        QStringList commandLine{"/opt/velmora/bin/velmora"};
        for (const QString& a : args)
            commandLine << inDir(a);
        parse(commandLine);
        QCOMPARE(options->getVarAs<int>("tab-size"), tabSize);
    }

    // The phone's key map is read right after the main file when keys are
    // read the phone's way, as the main file and the command line say; its
    // settings give way to the command line and the further files.
    void phoneConfFile_data() {
        QTest::addColumn<QString>("mainConf");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("tabSize");
        const QString named = "phone-conf-file=DIR/phone.conf\n";
        QTest::newRow("phone way") << named << QStringList{} << true << 7;
        QTest::newRow("desktop keys in the main file")
            << "desktop-keys=1\n" + named << QStringList{} << false << 2;
        QTest::newRow("phone way from the command line")
            << "desktop-keys=1\n" + named << QStringList{"--desktop-keys=0"} << true << 7;
        QTest::newRow("desktop keys from the command line")
            << named << QStringList{"--desktop-keys=1"} << false << 2;
        QTest::newRow("the command line names it")
            << "" << QStringList{"--phone-conf-file=DIR/phone.conf"} << true << 7;
        QTest::newRow("the command line names another")
            << named << QStringList{"--phone-conf-file=DIR/none.conf"} << false << 2;
        QTest::newRow("the command line over the phone file")
            << named << QStringList{"--tab-size=4"} << true << 4;
        QTest::newRow("a further file over the phone file")
            << named << QStringList{"--conf-file=DIR/x.conf"} << true << 5;
        QTest::newRow("named as the main file: read once")
            << "phone-conf-file=DIR/main.conf\ntab-size=3\n"
            << QStringList{} << false << 3;
    }
    void phoneConfFile() {
        QFETCH(QString, mainConf);
        QFETCH(QStringList, args);
        QFETCH(bool, read);
        QFETCH(int, tabSize);
        writeFile("main.conf", inDir(mainConf));
        writeFile("phone.conf", "tab-size=7\nset-key.keycode-0x32=(suggest-char \"abc\")\n");
        writeFile("x.conf", "tab-size=5\n");
        QStringList commandLine{"/opt/velmora/bin/velmora"};
        for (const QString& a : args)
            commandLine << inDir(a);
        parse(commandLine);
        QCOMPARE(options->keyActions.count("keycode-0x32") == 1, read);
        QCOMPARE(options->getVarAs<int>("tab-size"), tabSize);
        const QStringList files =
            toStringList({options->confFiles.begin(), options->confFiles.end()});
        QCOMPARE(files.contains(path("phone.conf")), read);
        if (read)
            QCOMPARE(files.indexOf(path("phone.conf")), 1);
    }

    void boolFromFurtherFileWins() {
        writeFile("main.conf", "hold = false\n");
        writeFile("x.conf", "hold = false\n");
        parse({"/p/bin/velmora", "--hold=1", inDir("--conf-file=DIR/x.conf")});
        QCOMPARE(options->getVarAs<bool>("hold"), false);
    }

    void commandAfterE_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("execSpecified");
        QTest::addColumn<QStringList>("exec");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("shell");
        QTest::newRow("options after -e belong to the command")
            << QStringList{"--hold=0", "-e", "ls", "-l", "--hold=1"} << true
            << QStringList{"ls", "-l", "--hold=1"} << false << "";
        QTest::newRow("--e") << QStringList{"--e", "top"} << true << QStringList{"top"} << true
                             << "";
        QTest::newRow("-e last") << QStringList{"-e"} << true << QStringList{} << true << "";
        QTest::newRow("first -e cuts") << QStringList{"-e", "sh", "-e", "x"} << true
                                       << QStringList{"sh", "-e", "x"} << true << "";
        QTest::newRow("no -e") << QStringList{"--hold=0"} << false << QStringList{} << false << "";
        QTest::newRow("positional shell") << QStringList{"/bin/ash", "/bin/bash"} << false
                                          << QStringList{} << true << "/bin/bash";
        QTest::newRow("shell before -e") << QStringList{"/bin/ash", "-e", "/bin/bash"} << true
                                         << QStringList{"/bin/bash"} << true << "/bin/ash";
        QTest::newRow("-ex is no cut")
            << QStringList{"--shell=-ex"} << false << QStringList{} << true << "-ex";
    }
    void commandAfterE() {
        QFETCH(QStringList, args);
        QFETCH(bool, execSpecified);
        QFETCH(QStringList, exec);
        QFETCH(bool, hold);
        QFETCH(QString, shell);
        Arguments arguments(QStringList{"/p/bin/velmora"} + args);
        options->parse(arguments.argc(), arguments.argv(), stdPath("main.conf"));
        QCOMPARE(options->execArgs != nullptr, execSpecified);
        QCOMPARE(toStringList(execWords(options->execArgs)), exec);
        QCOMPARE(options->getVarAs<bool>("hold"), hold);
        QCOMPARE(QString::fromStdString(options->getVarAs<std::string>("shell")), shell);
    }

    // The main file's values, its viewing expression, the command line's values, then
    // file by file each further file's values and its viewing expression.
    void evalQueueOrder() {
        writeFile("main.conf", inDir("eval = (m1)\nconf-file = DIR/a.conf\n"));
        writeFile("a.conf", inDir("eval = (a1)\nconf-file = DIR/c.conf\neval = (a2)\n"));
        writeFile("b.conf", "eval = (b1)\n");
        writeFile("c.conf", "eval = (c1)\n");
        parse(
            {"/p/bin/velmora", "--eval=(cmd1)", inDir("--conf-file=DIR/b.conf"), "--eval=(cmd2)"});
        auto view = [this](const QString& name) {
            return QString::fromStdString(OptionsImpl::viewingExpression(stdPath(name)));
        };
        QCOMPARE(queue(),
                 (QStringList{"(m1)", view("main.conf"), "(cmd1)", "(cmd2)", "(a1)", "(a2)",
                              view("a.conf"), "(b1)", view("b.conf"), "(c1)", view("c.conf")}));
        QCOMPARE(toStringList({options->confFiles.begin(), options->confFiles.end()}),
                 (QStringList{path("main.conf"), path("a.conf"), path("b.conf"), path("c.conf")}));
    }

    void confFileNameIsTranslated() {
        QVERIFY(QDir().mkpath(path("tree/bin")));
        QVERIFY(QDir().mkpath(path("tree/etc")));
        writeFile("tree/etc/more.conf", "tab-size = 9\n");
        parse({path("tree/bin/velmora"), "--conf-file=${MYPATH}/etc/more.conf"});
        QCOMPARE(options->confFiles.back(), stdPath("tree/bin/../etc/more.conf"));
        QCOMPARE(options->getVarAs<int>("tab-size"), 9);
    }

    void fileNamedAgainIsReadOnce_data() {
        QTest::addColumn<QString>("aConf");
        QTest::addColumn<QString>("bConf");
        QTest::newRow("names itself") << "eval=(a)\nconf-file=DIR/a.conf\n"
                                      << "";
        QTest::newRow("cycle of two") << "eval=(a)\nconf-file=DIR/b.conf\n"
                                      << "eval=(b)\nconf-file=DIR/a.conf\n";
        QTest::newRow("cycle through another spelling")
            << "eval=(a)\nconf-file=DIR/b.conf\n"
            << "eval=(b)\nconf-file=DIR/./sub/../a.conf\n";
    }
    void fileNamedAgainIsReadOnce() {
        QFETCH(QString, aConf);
        QFETCH(QString, bConf);
        QVERIFY(QDir().mkpath(path("sub")));
        writeFile("a.conf", inDir(aConf));
        writeFile("b.conf", inDir(bConf));
        parse({"/p/bin/velmora", inDir("--conf-file=DIR/a.conf"), inDir("--conf-file=DIR/a.conf")});
        QCOMPARE(queue().count("(a)"), 1);
        QVERIFY(queue().count("(b)") <= 1);
        QCOMPARE(int(options->confFiles.size()), bConf.isEmpty() ? 2 : 3);
    }

    void keyBindings() {
        writeFile("main.conf", inDir("set-key.A = (send \"a\\t\")\n"
                                     "[set-key]\n"
                                     "B = (send \"b\")\n"
                                     "C = (send \"c1\")\n"
                                     "[other]\n"
                                     "\n"));
        // A section carries over only within its file.
        writeFile("x.conf", "set-key.C = (send \"c2\")\n");
        parse({"/p/bin/velmora", "--set-key.D=(quit)", "--set-key.A=(quit)",
               inDir("--conf-file=DIR/x.conf")});
        const std::map<std::string, std::string> expected{
            {"A", "(quit)"}, {"B", "(send \"b\")"}, {"C", "(send \"c2\")"}, {"D", "(quit)"}};
        QCOMPARE(options->keyActions, expected);
    }

    void bindingIsStoredUntranslated() {
        writeFile("main.conf", "set-key.A = (send \"\\t${MYPATH}\")\n");
        parse({"/p/bin/velmora"});
        QCOMPARE(options->keyActions.at("A"), std::string("(send \"\\t${MYPATH}\")"));
    }

    void errors_data() {
        QTest::addColumn<QString>("mainConf");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown on command line")
            << "" << QStringList{"--nosuch=1"} << "Option \"nosuch\" appears to be unknown\n";
        QTest::newRow("unknown in file")
            << "nosuch = 1\n"
            << QStringList{} << "Option \"nosuch\" appears to be unknown\n";
        QTest::newRow("unknown in a section")
            << "[keys]\nA = 1\n"
            << QStringList{} << "Option \"keys.A\" appears to be unknown\n";
        QTest::newRow("bare prefix on command line")
            << "" << QStringList{"--set-key.=x"}
            << "Option \"set-key.\" with known prefix nevertheless appears to be unknown\n";
        QTest::newRow("bare prefix in file")
            << "set-key. = x\n"
            << QStringList{}
            << "Option \"set-key.\" with known prefix nevertheless appears to be unknown\n";
        QTest::newRow("binding without value")
            << "" << QStringList{"--set-key.A"}
            << "Option \"set-key.A\" needs a binding: write it as --set-key.A=SCRIPT\n";
        QTest::newRow("bad int on command line")
            << "" << QStringList{"--tab-size=abc"}
            << "the argument ('abc') for option 'tab-size' is invalid";
        QTest::newRow("bad int in file")
            << "tab-size = abc\n"
            << QStringList{} << "the argument ('abc') for option 'tab-size' is invalid";
        QTest::newRow("bad bool in file")
            << "hold = maybe\n"
            << QStringList{}
            << "the argument ('maybe') for option 'hold' is invalid. Valid choices are 'on|off', "
               "'yes|no', '1|0' and 'true|false'";
        QTest::newRow("bad unsigned")
            << "" << QStringList{"--max-log-file-size=x1"}
            << "the argument ('x1') for option 'max-log-file-size' is invalid";
        QTest::newRow("malformed line")
            << "this is no assignment\n"
            << QStringList{}
            << "the options configuration file contains an invalid line 'this is no assignment'";
        QTest::newRow("missing value on command line")
            << "" << QStringList{"--hold"}
            << "the required argument for option '--hold' is missing";
        QTest::newRow("ambiguous abbreviation")
            << "" << QStringList{"--s=1"}
            << "option '--s=1' is ambiguous and matches '--shell', '--show-status', "
               "'--size', and '--suggestion-color'";
    }
    void errors() {
        QFETCH(QString, mainConf);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        writeFile("main.conf", mainConf);
        try {
            parse(QStringList{"/p/bin/velmora"} + args);
            QFAIL("no error");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromStdString(e.what()), message);
        }
    }

    // A file that binds keys is as trusted as the program: one that others
    // can change, where others can change it, or that another user owns is
    // not read. A scratch tree in the temporary directory: DIR/sub/f.conf
    // (or the link DIR/links/f.conf to it), named with --conf-file.
    void untrustedFileIsNotRead_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("subMode");
        QTest::addColumn<QString>("owner"); // of "file" or "sub", by the user nobody
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("why"); // empty: read
        QTest::newRow("0644 in a 0755 directory") << 0644 << 0755 << "" << false << "";
        QTest::newRow("0666") << 0666 << 0755 << "" << false
                              << "it can be written by others than its owner (mode 0666)";
        QTest::newRow("0620: its group writes")
            << 0620 << 0755 << "" << false
            << "it can be written by others than its owner (mode 0620)";
        QTest::newRow("in a 0777 directory")
            << 0644 << 0777 << "" << false
            << "its directory DIR/sub can be written by others than its owner (mode 0777)";
        QTest::newRow("in a sticky 1777 directory") << 0644 << 01777 << "" << false << "";
        QTest::newRow("through a link in a 0777 directory")
            << 0644 << 0755 << "" << true
            << "its directory DIR/links can be written by others than its owner (mode 0777)";
        QTest::newRow("another user's file")
            << 0644 << 0755 << "file" << false << "it belongs to another user (uid NOBODY)";
        QTest::newRow("in another user's directory")
            << 0644 << 0755 << "sub" << false
            << "its directory DIR/sub belongs to another user (uid NOBODY)";
    }
    void untrustedFileIsNotRead() {
        QFETCH(int, fileMode);
        QFETCH(int, subMode);
        QFETCH(QString, owner);
        QFETCH(bool, throughLink);
        QFETCH(QString, why);
        const passwd* nobody = getpwnam("nobody");
        if (!owner.isEmpty() && (geteuid() != 0 || !nobody))
            QSKIP("a file of another user needs root and the user nobody");
        QVERIFY(QDir(dir->path()).mkdir("sub"));
        writeFile("sub/f.conf", "eval = (send \"id\\n\")\ntab-size = 3\n");
        QCOMPARE(chmod(stdPath("sub/f.conf").c_str(), mode_t(fileMode)), 0);
        QCOMPARE(chmod(stdPath("sub").c_str(), mode_t(subMode)), 0);
        if (!owner.isEmpty())
            QCOMPARE(chown(stdPath(owner == "file" ? "sub/f.conf" : "sub").c_str(), nobody->pw_uid,
                           nobody->pw_gid),
                     0);
        QString named = path("sub/f.conf");
        if (throughLink) {
            QVERIFY(QDir(dir->path()).mkdir("links"));
            QCOMPARE(chmod(stdPath("links").c_str(), 0777), 0);
            QVERIFY(QFile::link(named, path("links/f.conf")));
            named = path("links/f.conf");
        }
        writeFile("main.conf", "");
        const QStringList commandLine{"/p/bin/velmora", "--conf-file=" + named};
        if (why.isEmpty()) {
            parse(commandLine);
            QCOMPARE(options->getVarAs<int>("tab-size"), 3);
            return;
        }
        try {
            parse(commandLine);
            QFAIL("the file was read");
        } catch (const std::runtime_error& e) {
            const QString reason =
                inDir(why).replace("NOBODY", QString::number(nobody ? nobody->pw_uid : 0));
            QCOMPARE(QString::fromStdString(e.what()),
                     "Configuration file \"" + named + "\" is not read: " + reason + "\n");
        }
        QCOMPARE(options->getVarAs<int>("tab-size"), 2);
        QVERIFY(!queue().contains("(send \"id\\n\")"));
    }

    void sourcesBeforeTheFailingOneKeepTheirValues() {
        writeFile("main.conf", "tab-size = 3\n");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parse({"/p/bin/velmora", "--nosuch=1"}));
        QCOMPARE(options->getVarAs<int>("tab-size"), 3);
    }

    void viewingExpression_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("menuPath");
        QTest::newRow("main file")
            << "/a/velmora.conf"
            << "(menu \"ViewConfFiles_.velmora\\\\.conf\" \"(cat-dlg \\\"/a/velmora.conf\\\")\")"
            << "ViewConfFiles_.velmora\\.conf";
        QTest::newRow("bare name")
            << "my.conf"
            << "(menu \"ViewConfFiles_.my\\\\.conf\" \"(cat-dlg \\\"my.conf\\\")\")"
            << "ViewConfFiles_.my\\.conf";
        QTest::newRow("several dots")
            << "/x/a.b.c"
            << "(menu \"ViewConfFiles_.a\\\\.b\\\\.c\" \"(cat-dlg \\\"/x/a.b.c\\\")\")"
            << "ViewConfFiles_.a\\.b\\.c";
        QTest::newRow("no dot") << "/etc/rc"
                                << "(menu \"ViewConfFiles_.rc\" \"(cat-dlg \\\"/etc/rc\\\")\")"
                                << "ViewConfFiles_.rc";
        QTest::newRow("trailing slash") << "/x/"
                                        << "(menu \"ViewConfFiles_./x/\" \"(cat-dlg \\\"/x/\\\")\")"
                                        << "ViewConfFiles_./x/";
    }
    void viewingExpression() {
        QFETCH(QString, fileName);
        QFETCH(QString, expression);
        QFETCH(QString, menuPath);
        const std::string text = OptionsImpl::viewingExpression(fileName.toStdString());
        QCOMPARE(QString::fromStdString(text), expression);
        // The first string constant, as the menu code receives it.
        const std::string::size_type open = text.find('"') + 1;
        const std::string raw = text.substr(open, text.find('"', open) - open);
        QCOMPARE(QString::fromStdString(options->translateEscSeqBackslash(raw)), menuPath);
    }
};

QTEST_APPLESS_MAIN(OptionsTest)
#include "tst_options.moc"
