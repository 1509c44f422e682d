// Brevatel as a user installs it: `cmake --install` of the built programs
// into a temporary prefix, then run from there as a user who cannot write
// the program's folder (run as root: in a mount namespace that sees the
// prefix read-only, or as the user nobody; as anyone else: a folder without
// write permission). The files in place, the desktop entry and metadata
// accepted by their validators, the manual pages naming every command and
// option, the completion, and the files found in the configuration folder.

#include "app/fo_i2c.h"
#include "bus/i2cbus.h"
#include "port/ports.h"
#include "chips/eepromtypes.h"
#include "controls/hledit.h"
#include "files/filehandling.h"
#include "files/filesfolder.h"
#include "pages/addapage.h"
#include "pages/iopage.h"
#include "pages/plotview.h"
#include "pages/readingsplot.h"
#include "sim/simulation.h"
#include "tests/common/filebytes.h"
#include "tests/common/programbus.h"
#include "tests/common/scripteddialogs.h"
#include "tests/pages/rowclicks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace {

// The order counts: EveryFileInItsPlace compares this list with the sorted result of filesUnder(),
// and sorts its own copy only when the Python module is built. So a new entry goes where
// QStringList::sort() would put it, for example "brevatel-i2c.1.gz" before "brevatel.1.gz",
// because '-' (0x2D) comes before '.' (0x2E).
const char *const kInstalledFiles[] = {
    "usr/bin/brevatel",
    "usr/bin/brevatel-i2c",
    "usr/" BREVATEL_INSTALLED_PLOTS,
    "usr/share/applications/de.brevatel.Brevatel.desktop",
    "usr/share/bash-completion/completions/brevatel-i2c",
    "usr/share/brevatel/I2CDef.txt",
    "usr/share/brevatel/IOs.txt",
    "usr/share/doc/brevatel/changelog.gz",
    "usr/share/doc/brevatel/copyright",
    "usr/share/icons/hicolor/scalable/apps/de.brevatel.Brevatel.svg",
    "usr/share/man/man1/brevatel-i2c.1.gz",
    "usr/share/man/man1/brevatel.1.gz",
    "usr/share/metainfo/de.brevatel.Brevatel.metainfo.xml",
};

struct Ran {
    // Stays -1 when a signal ended the program, so a crash cannot pass for an exit code the
    // program chose.
    int code = -1;
    QString out, err;
};

// How the installed programs are kept from writing the program's folder.
enum class Confinement { ReadOnlyMount, OtherUser, NoWritePermission, None };

// Each test gets a fresh fixture and so an installation of its own: the prefix in tmp/root, the
// user's configuration in tmp/config. What one test writes or confines does not reach the next.
// The helpers build on each other: confined() wraps a command, run() executes it in environment(),
// and runInstalled() joins the two.
class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before root() is used: an invalid QTemporaryDir returns empty paths, and with an
        // empty DESTDIR the install would go to the real /usr.
        ASSERT_TRUE(tmp.isValid());
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // DESTDIR is put in front of the prefix, so a file meant for /usr/bin lands in
        // tmp/root/usr/bin, while the install itself still works with the prefix /usr.
        env.insert(QStringLiteral("DESTDIR"), root());
        install.setProcessEnvironment(env);
        install.start(QStringLiteral(BREVATEL_CMAKE),
                      {"--install", QStringLiteral(BREVATEL_BUILD_DIR), "--prefix", "/usr"});
        ASSERT_TRUE(install.waitForFinished(60000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        ASSERT_TRUE(QDir().mkpath(config()));
    }

    void TearDown() override
    {
        // Deleting a file needs write permission on its folder, so bin() gets it back before the
        // destructor of tmp clears the tree. The other confinements leave the permissions of bin()
        // alone.
        if (m_confinement == Confinement::NoWritePermission)
            QFile::setPermissions(bin(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString root() const { return tmp.filePath(QStringLiteral("root")); }
    QString bin() const { return root() + QStringLiteral("/usr/bin"); }
    QString config() const { return tmp.filePath(QStringLiteral("config")); }
    // Takes the path without a leading slash, in the form kInstalledFiles and filesUnder() use.
    QString installed(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    // brevatel-i2c's commands as its help lists them.
    QStringList i2cCommands() const
    {
        const Ran help = run(bin() + QStringLiteral("/brevatel-i2c"), {"--help"});
        // Cuts out the text between the heading and the next blank line. If the heading is missing
        // the result is empty, which is why the callers check the number of names they get.
        const QString commands = help.out.section(QStringLiteral("Befehle:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
        // Exactly two blanks and then a lowercase letter: a continuation line that is indented
        // further does not match. The multiline option lets ^ match at each line and not just at
        // the start of the text.
        static const QRegularExpression commandLine(QStringLiteral("^  ([a-z]+)"), QRegularExpression::MultilineOption);
        QStringList names;
        for (auto it = commandLine.globalMatch(commands); it.hasNext();)
            names << it.next().captured(1);
        return names;
    }

    // Every file under the prefix, relative to it.
    QStringList filesUnder(const QString &folder) const
    {
        QStringList files;
        // Hidden files are listed too, so a stray dot file in the prefix shows up in the
        // comparisons.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root()).relativeFilePath(it.next());
        // QDirIterator promises no order; sorting makes two listings comparable.
        files.sort();
        return files;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Leads the started programs to the test's own configuration folder, so the caller's real
        // settings are neither read nor changed.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
        // Wide enough that man does not break the lines the test searches for commands and
        // options.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("250"));
        // GNU gettext ranks LANGUAGE above the locale variables, so a caller's value could still
        // change the language of the messages.
        env.remove(QStringLiteral("LANGUAGE"));
        return env;
    }

    // Keeps the installed programs from writing their folder; false (and
    // the test skipped) where no way works here.
    bool confine()
    {
        if (::geteuid() != 0) {
            // Set before the permissions change, so TearDown() restores them even if the call
            // below reports a failure.
            m_confinement = Confinement::NoWritePermission;
            return QFile::setPermissions(bin(), QFile::ReadOwner | QFile::ExeOwner);
        }
        // Root writes any folder it has permission bits against: the prefix
        // is mounted read-only in a namespace of the programs' own.
        if (!QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()
            && run("unshare", {"-m", "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && ! touch \"$0\"/probe 2>/dev/null",
                               root()}).code == 0) {
            // Reached only if the shell returned 0, which takes both a successful mount and a
            // refused touch. A mount that succeeds but leaves the prefix writable therefore falls
            // through to the next way. The trial mount is gone with its process; confined()
            // repeats it for each program.
            m_confinement = Confinement::ReadOnlyMount;
            std::printf("the programs see the prefix read-only\n");
            return true;
        }
        // Else the user nobody, who may write the configuration folder only.
        if (!QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
            && ::chown(QFile::encodeName(config()).constData(), 65534, 65534) == 0
            && QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::ExeOther)) {
            // By now nobody owns the configuration folder and can pass through the temporary
            // folder, which QTemporaryDir creates for its owner alone. The installed files still
            // belong to root.
            m_confinement = Confinement::OtherUser;
            std::printf("the programs run as the user nobody\n");
            // A trial run of "true" shows whether setpriv may change the user here at all, before
            // a test relies on it.
            return run("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "true"}).code == 0;
        }
        return false;
    }

    // An installed program, confined as confine() chose.
    QStringList confined(const QString &program, const QStringList &args) const
    {
        const QString path = bin() + QLatin1Char('/') + program;
        switch (m_confinement) {
        case Confinement::ReadOnlyMount:
            // The shell receives root() as $0 and the program with its arguments as "$@". exec
            // replaces the shell by the program, so the exit code is the program's own and the
            // signal from startAndCloseTheWindow() reaches it directly.
            return QStringList{"unshare", "-m", "sh", "-c", "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"", root(), path}
                + args;
        case Confinement::OtherUser:
            // The "--" ends setpriv's own options, so that one like --simulate goes to the
            // program.
            return QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", path} + args;
        default:
            // Without write permission on bin() the current user is already held back, so the
            // program needs no wrapper. The same plain command results as long as confine() has
            // not been called.
            return QStringList{path} + args;
        }
    }

    Ran run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = environment();
        // man and groff in a locale every Debian system has, whatever the
        // caller's.
        if (program == QLatin1String("man")) {
            // LC_ALL outranks LANG, so the value set below would have no effect while the caller's
            // LC_ALL remained.
            env.remove(QStringLiteral("LC_ALL"));
            env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        }
        p.setProcessEnvironment(env);
        p.start(program, args);
        Ran ran;
        if (!p.waitForFinished(60000))
            p.kill();
        // exitCode() means something only after a normal exit; for a program that crashed, -1 is
        // reported instead.
        ran.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        ran.out = QString::fromUtf8(p.readAllStandardOutput());
        ran.err = QString::fromUtf8(p.readAllStandardError());
        return ran;
    }
    Ran runInstalled(const QString &program, const QStringList &args) const
    {
        // The first element is the executable to start, which may be unshare or setpriv instead of
        // the program itself; the rest are its arguments.
        const QStringList command = confined(program, args);
        return run(command.first(), command.mid(1));
    }

    // The window on the simulated adapter until it is on the screen, then
    // ended as by a termination signal, which closes it as its close button.
    Ran startAndCloseTheWindow() const
    {
        const QStringList command = confined(QStringLiteral("brevatel"), {"--simulate"});
        QProcess p;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("BREVATEL_STARTUP_MARK"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(command.first(), command.mid(1));
        QByteArray out;
        // The output is collected because the word may arrive in pieces. The 30 seconds apply to
        // each wait for new output, not to the whole start. The loop also ends when the program
        // exits early, and the caller then finds "shown " missing from the start of the output.
        while (!out.contains("shown ") && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        // On Unix this sends SIGTERM. A program that did not handle it would die of the signal and
        // yield -1, so the code 0 the callers ask for shows an orderly close.
        p.terminate();
        Ran ran;
        if (!p.waitForFinished(30000))
            p.kill();
        ran.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // What the loop above has already read is no longer in the process's buffer, so it is put
        // in front of the rest.
        ran.out = QString::fromUtf8(out + p.readAllStandardOutput());
        ran.err = QString::fromUtf8(p.readAllStandardError());
        return ran;
    }

    QTemporaryDir tmp;

private:
    // Set by confine() and read by confined() and TearDown(); a test that does not call confine()
    // runs the programs unwrapped.
    Confinement m_confinement = Confinement::None;
};

TEST_F(Installed, EveryFileInItsPlace)
{
    QStringList expected;
    for (const char *file : kInstalledFiles)
        expected << QString::fromLatin1(file);
#ifdef BREVATEL_PYTHON_MODULE
    for (const char *file : {BREVATEL_PYTHON_MODULE, "brevatel-stubs/__init__.pyi", "brevatel-stubs/chips.pyi"})
        expected << QStringLiteral("usr/lib/python3/dist-packages/") + QLatin1String(file);
    // The module's files were appended at the end, but their usr/lib paths belong before
    // usr/share.
    expected.sort();
#endif
    // Equality in both directions: a file missing from the prefix fails the test, and so does one
    // that nobody listed.
    EXPECT_EQ(filesUnder(root()), expected);
    // The installed program finds its plots' library, and the library its own.
    EXPECT_EQ(plotLibraryFor(bin()), installed(QStringLiteral("usr/" BREVATEL_INSTALLED_PLOTS)));
    QLibrary plots(installed(QStringLiteral("usr/" BREVATEL_INSTALLED_PLOTS)));
    // resolve() loads the library first, so this also fails when a library it depends on cannot be
    // found; errorString() then says which step went wrong.
    EXPECT_NE(plots.resolve(kNewPlotView), nullptr) << plots.errorString().toStdString();
    EXPECT_EQ(fileBytes(installed("usr/share/brevatel/I2CDef.txt")),
              fileBytes(QStringLiteral(BREVATEL_BUILD_DIR "/I2CDef.txt")));

    const QString entry = QString::fromUtf8(fileBytes(installed("usr/share/applications/de.brevatel.Brevatel.desktop")));
    // The newline is part of each text, so the value must end there: "Exec=brevatel %F" would not
    // pass for "Exec=brevatel".
    for (const char *line : {"Name=Brevatel\n", "GenericName=I2C-Bausteine ausprobieren\n",
                             "Comment=I2C-Bausteine an einem einfachen Adapter an der seriellen Schnittstelle ausprobieren\n",
                             "Exec=brevatel\n", "Icon=de.brevatel.Brevatel\n", "Categories=Development;Electronics;\n"})
        EXPECT_TRUE(entry.contains(QString::fromUtf8(line))) << line;

    const struct {
        const char *validator;
        QStringList args;
        const char *file;
    } validations[] = {
        {"desktop-file-validate", {}, "usr/share/applications/de.brevatel.Brevatel.desktop"},
        {"appstreamcli", {"validate", "--no-net"}, "usr/share/metainfo/de.brevatel.Brevatel.metainfo.xml"},
    };
    for (const auto &v : validations) {
        // The validators are optional: where one is missing this is printed, and the test goes on
        // without it.
        if (QStandardPaths::findExecutable(QLatin1String(v.validator)).isEmpty()) {
            std::printf("%s is not installed: not validated\n", v.validator);
            continue;
        }
        const Ran ran = run(QLatin1String(v.validator), v.args + QStringList{installed(QLatin1String(v.file))});
        EXPECT_EQ(ran.code, 0) << v.validator << ": " << (ran.out + ran.err).toStdString();
        // This validator also prints hints and warnings for entries it accepts with exit code 0,
        // so its output has to be empty as well.
        if (QLatin1String(v.validator) == QLatin1String("desktop-file-validate")) {
            EXPECT_EQ(ran.out + ran.err, QString()) << "not even a hint";
        }
    }
}

// The options a help text names: -y, --size, --simulate= ...
std::set<QString> optionsIn(const QString &help)
{
    std::set<QString> options;
    // An option counts only at the start of the text or after a blank or one of [ ( | , ; so the
    // "-i2c" in "brevatel-i2c" is not taken for one. A letter must follow the dashes, which leaves
    // out "-1" and a bare "--". A trailing = is kept: "--simulate=FILE" gives "--simulate=", while
    // "--size N" gives "--size".
    static const QRegularExpression option(QStringLiteral("(?:^|[\\s\\[(|,;])(--?[A-Za-z][A-Za-z0-9-]*=?)"));
    for (auto it = option.globalMatch(help); it.hasNext();)
        options.insert(it.next().captured(1));
    return options;
}


#ifdef BREVATEL_PYTHON_MODULE
// The Python module from the system's folder for it, on the simulated bus,
// with the wiring the window stored for both programs in the user's
// QUORAN.ini: on an adapter that inverts DTR, the bus check passes only by
// that wiring.
TEST_F(Installed, PythonImportsTheModuleAndTakesTheStoredWiring)
{
    const QString bus = tmp.filePath(QStringLiteral("inverting.bus"));
    QFile busFile(bus);
    ASSERT_TRUE(busFile.open(QIODevice::WriteOnly));
    // The file gives the 8-bit address 0x9E; the Python call below uses the 7-bit form of the same
    // chip, 0x9E >> 1 = 0x4F.
    busFile.write("adapter wiring invert=dtr\nLM75 0x9E temperature=21.5\n");
    busFile.close();
    // Each call starts a new interpreter, so the second run reads the settings afresh. The
    // installed folder goes to the front of sys.path, ahead of any other copy of the module.
    const auto temperature = [&] {
        return run(QStringLiteral(BREVATEL_PYTHON),
                   {"-c", QStringLiteral("import sys; sys.path.insert(0, '%1'); import brevatel; "
                                         "print(brevatel.chips.LM75(brevatel.SMBus(simulate='%2'), 0x4f).temperature())")
                              .arg(installed(QStringLiteral("usr/lib/python3/dist-packages")), bus)});
    };
    // The counter-check: without stored wiring the same call must fail, or the success below would
    // not prove that QUORAN.ini was read.
    const Ran unwired = temperature();
    EXPECT_NE(unwired.code, 0);
    EXPECT_TRUE(unwired.err.contains(QStringLiteral("OSError: [Errno 5] Kabeltest"))) << unwired.err.toStdString();

    QFile ini(config() + QStringLiteral("/brevatel/QUORAN.ini"));
    ASSERT_TRUE(QDir().mkpath(config() + QStringLiteral("/brevatel")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Adapter]\nWiring=invert=dtr\n");
    ini.close();
    const Ran wired = temperature();
    EXPECT_EQ(wired.code, 0) << wired.err.toStdString();
    EXPECT_EQ(wired.out.trimmed(), QStringLiteral("21.5"));
}
#endif
TEST_F(Installed, TheManualPagesNameEveryCommandAndOption)
{
    // Minimized system images put a stub in man's place.
    if (QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty()
        || !run("man", {"--version"}).out.startsWith(QStringLiteral("man")))
        GTEST_SKIP() << "man (man-db) is not installed";
    for (const QString &program : {QStringLiteral("brevatel"), QStringLiteral("brevatel-i2c")}) {
        SCOPED_TRACE(program.toStdString());
        const QString page = installed("usr/share/man/man1/" + program + ".1.gz");
        // With -l man formats this very file instead of searching its own path, and --warnings
        // makes groff report faults on stderr, which must stay empty.
        Ran man = run("man", {"--warnings", "-l", page});
        ASSERT_EQ(man.code, 0) << man.err.toStdString();
        EXPECT_EQ(man.err, QString()) << "the page is written without faults";
        // Options and commands as the page shows them, minus signs and all.
        QString text = man.out;
        // In UTF-8 output groff may print a dash as U+2212 or U+2010. Both become the ASCII "-",
        // otherwise "--simulate" would not be found in the text.
        text.replace(QChar(0x2212), QLatin1Char('-')).replace(QChar(0x2010), QLatin1Char('-'));
        for (const char *section : {"BEZEICHNUNG", "ÜBERSICHT", "BESCHREIBUNG", "OPTIONEN", "DATEIEN",
                                    "RÜCKGABEWERT", "BEISPIELE"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(section))) << section;
        EXPECT_TRUE(text.contains(QStringLiteral("--simulate"))) << "examples on the simulated adapter";
        EXPECT_TRUE(text.contains(QStringLiteral("$XDG_CONFIG_HOME/brevatel/")));

        const Ran help = run(bin() + QLatin1Char('/') + program, {"--help"});
        ASSERT_EQ(help.code, 0);
        QString helps = help.out;
        if (program == QLatin1String("brevatel-i2c")) {
            // Each command of the help, with its own help's options.
            const QStringList commands = i2cCommands();
            for (const QString &command : commands) {
                // The command must open a line at man's usual indent of seven blanks. A mention in
                // running text does not count, and \b keeps "get" from matching the start of a
                // longer word.
                EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n {7}%1\\b").arg(command)).match(text).hasMatch())
                    << "command " << command.toStdString();
                const Ran own = run(bin() + QStringLiteral("/brevatel-i2c"), {command, "--help"});
                EXPECT_EQ(own.code, 0) << command.toStdString();
                helps += own.out;
            }
            // Had the help not been parsed, the loop above would have run over nothing and passed.
            EXPECT_GE(commands.size(), 12);
        }
        for (const QString &option : optionsIn(helps))
            EXPECT_TRUE(text.contains(option)) << "option " << option.toStdString();
    }
}

TEST_F(Installed, TheCompletionOfBrevatelI2c)
{
    const QString framework = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFile::exists(framework) || QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        GTEST_SKIP() << "bash-completion is not installed";
    // Only the name matters: this is the one entry in the temporary folder that starts with "im",
    // so completing the path in images must offer it alone.
    ASSERT_TRUE(QFile::copy(installed("usr/share/brevatel/I2CDef.txt"), tmp.filePath("image.hex")));
    const QString images = tmp.path() + QStringLiteral("/im");
    QStringList types;
    for (const chips::EepromType &t : chips::kEepromTypes)
        types << QLatin1String(t.name);
    types.sort();
    // Kept in a variable of its own, because the table below stores just a pointer into its bytes.
    const QByteArray typeNames = types.join(' ').toLatin1();
    const struct {
        QString line; // what is typed before the Tab
        const char *offered;
    } cases[] = {
        {"brevatel-i2c ", "adc cable dac detect dump eeprom get io lcd set temp transfer"},
        {"brevatel-i2c --sim", "--simulate --simulate="},
        {"brevatel-i2c --simulate -v ee", "eeprom"},
        {"brevatel-i2c --port /dev/null e", "eeprom"},
        {"brevatel-i2c --w", "--wiring"},
        {"brevatel-i2c --wiring sda=dtr,sc", "sda=dtr,scl="},
        {"brevatel-i2c --wiring invert=sda ca", "cable"},
        {"brevatel-i2c eeprom ", "read verify write"},
        {"brevatel-i2c eeprom read --s", "--size"},
        {"brevatel-i2c --simulate eeprom write -y 0x50 " + images, "image.hex"},
        {"brevatel-i2c detect -", "--help --list -a -r -y"},
        {"brevatel-i2c eeprom -", "--help --length --offset --page --size --type -f -y"},
        {"brevatel-i2c eeprom --type ", typeNames.constData()},
        {"brevatel-i2c eeprom --type 24c25", "24c256"},
        {"brevatel-i2c eeprom --type 24C512 --offset 0x100 r", "read"},
        {"brevatel-i2c adc 0x48 --watch --", "--csv --help --interval --watch"},
        {"brevatel-i2c temp 0x4f --interval 2 --w", "--watch"},
        {"brevatel-i2c dac 0x48 2.5 --u", "--uref"},
        {"brevatel-i2c get 0x4f ", ""},
    };
    QString script = QStringLiteral("source %1\nsource %2\n")
                         .arg(framework, installed("usr/share/bash-completion/completions/brevatel-i2c"));
    for (const auto &c : cases) {
        // Sets what bash sets on a Tab, with the cursor at the end of the line. read drops a
        // trailing blank, so an empty word is added for it: "brevatel-i2c eeprom " gives three
        // words and COMP_CWORD 2, "brevatel-i2c --sim" gives two and COMP_CWORD 1. The folder part
        // of each reply is cut off, and sort with xargs puts the replies on one line. No reply
        // still prints an empty line, so line i belongs to case i.
        script += QStringLiteral("COMP_LINE='%1'; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<< \"$COMP_LINE\"; "
                                 "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                 "COMPREPLY=(); _brevatel_i2c; printf '%s\\n' \"$(printf '%s\\n' \"${COMPREPLY[@]##*/}\" | sort | xargs)\"\n")
                      .arg(c.line);
    }
    const Ran ran = run("bash", {"-c", script});
    ASSERT_EQ(ran.code, 0) << ran.err.toStdString();
    const QStringList offered = ran.out.split(QLatin1Char('\n'));
    // The newline after the last case leaves one more, empty element, so the number is at least
    // that of the cases.
    ASSERT_GE(offered.size(), qsizetype(std::size(cases))) << ran.out.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(offered[qsizetype(i)], QLatin1String(cases[i].offered)) << cases[i].line.toStdString();

    // After a "-" every command offers the options its own help names, and
    // --help: the completion's lists keep up with the command table.
    const QStringList commands = i2cCommands();
    ASSERT_GE(commands.size(), 12);
    script = QStringLiteral("source %1\nsource %2\n")
                 .arg(framework, installed("usr/share/bash-completion/completions/brevatel-i2c"));
    for (const QString &command : commands) {
        // Here the word being completed is a lone "-", at index 2 after the command. One line is
        // printed per command, in the order of the list, so the lines can be matched by index
        // below.
        script += QStringLiteral("COMP_WORDS=(brevatel-i2c %1 -); COMP_CWORD=2; COMP_LINE='brevatel-i2c %1 -'; "
                                 "COMP_POINT=${#COMP_LINE}; COMPREPLY=(); _brevatel_i2c; echo \"${COMPREPLY[*]}\"\n")
                      .arg(command);
    }
    const Ran perCommand = run("bash", {"-c", script});
    ASSERT_EQ(perCommand.code, 0) << perCommand.err.toStdString();
    const QStringList lines = perCommand.out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), commands.size()) << perCommand.out.toStdString();
    for (qsizetype i = 0; i < commands.size(); ++i) {
        std::set<QString> options = optionsIn(run(bin() + QStringLiteral("/brevatel-i2c"), {commands[i], "--help"}).out);
        // A command's help need not name the option that prints it, but the completion offers it.
        // The set drops the duplicate if it does.
        options.insert(QStringLiteral("--help"));
        QStringList offeredOptions = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Brings the replies into the order of the std::set, both compared as QString. An option
        // offered twice remains twice in this list and fails the comparison.
        offeredOptions.sort();
        EXPECT_EQ(offeredOptions.join(QLatin1Char(' ')).toStdString(),
                  QStringList(options.begin(), options.end()).join(QLatin1Char(' ')).toStdString())
            << commands[i].toStdString();
    }
}

TEST_F(Installed, AUserWhoCannotWriteTheProgramFolderFindsTheFilesInTheConfigurationFolder)
{
    if (!confine())
        GTEST_SKIP() << "no way here to run the programs as a user who cannot write their folder";
    const QString folder = config() + QStringLiteral("/brevatel/");
    // Listed before the first confined run, as the state that the same listing at the end is
    // compared with.
    const QStringList before = filesUnder(root());

    const Ran help = runInstalled("brevatel-i2c", {"--help"});
    EXPECT_EQ(help.code, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Aufruf: brevatel-i2c")));

    // The copied I2CDef.txt names the chips.
    const Ran list = runInstalled("brevatel-i2c", {"--simulate", "detect", "--list"});
    EXPECT_EQ(list.code, 0) << list.err.toStdString();
    // The second column is the 7-bit address shifted left, with the write and then the read bit:
    // 0x4f becomes 9E and 9F.
    EXPECT_EQ(list.out, QStringLiteral("0x20  40/41  PCF8574 IO-Erweiterung\n"
                                       "0x38  70/71  PCF8576 LCD-Treiber\n"
                                       "0x48  90/91  PCF8591 AD/DA-Wandler\n"
                                       "0x4f  9E/9F  LM75 Temperatursensor\n"
                                       "0x50  A0/A1  24Cxx EEPROM (24C01 bis 24C1024)\n"));
    for (const char *name : {"I2CDef.txt", "IOs.txt"})
        EXPECT_EQ(fileBytes(folder + name), fileBytes(installed("usr/share/brevatel/") + name)) << name;

    // The window starts and keeps its settings there.
    Ran window = startAndCloseTheWindow();
    ASSERT_EQ(window.code, 0) << window.err.toStdString();
    EXPECT_TRUE(window.out.startsWith(QStringLiteral("shown "))) << window.out.toStdString();
    QByteArray ini = fileBytes(folder + "QUORAN.ini");
    ASSERT_TRUE(ini.contains("UREF=5")) << ini.toStdString();
    ASSERT_TRUE(ini.contains("AIConfig=0")) << ini.toStdString();
    // Both values now differ from what the first run wrote. A window that ignored the file would
    // write the old ones again, and the comparison after the restart would fail.
    ini.replace("UREF=5", "UREF=2,5").replace("AIConfig=0", "AIConfig=2");
    {
        // The block closes the file, and so flushes it, before the window is started again.
        QFile file(folder + "QUORAN.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    window = startAndCloseTheWindow();
    ASSERT_EQ(window.code, 0) << window.err.toStdString();
    // Written back from the page: the restarted window had read them.
    EXPECT_EQ(fileBytes(folder + "QUORAN.ini"), ini);

    EXPECT_EQ(filesUnder(root()), before) << "nothing written beside the program";
    // The exact list, hidden files included: a temporary or backup file left in the folder would
    // fail here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"I2CDef.txt", "IOs.txt", "QUORAN.ini"}));
}

// The window of an installed program, in its own process here, in the
// folder the program's rule gives it: a renamed IO point and a changed
// setting are there again after a restart.
TEST_F(Installed, ARenamedPointAndAChangedSettingSurviveARestart)
{
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // qgetenv() returns an empty value both for an unset and for an empty variable. This flag
    // tells them apart, so the environment is put back just as it was.
    const bool configHomeSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
    // The rule is asked in this process, so the variable has to hold the test's folder during this
    // call. confine() is not called here: the configuration folder is expected even though the
    // program's folder has not been locked.
    const QString folder = filesFolder(bin());
    if (configHomeSet)
        qputenv("XDG_CONFIG_HOME", configHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(folder, config() + QStringLiteral("/brevatel/"));

    ProgramBus programBus; // first: the windows below run on it
    ScriptedDialogsScope dialogs;
    Simulation simulation = createSimulation(QString());
    ASSERT_TRUE(simulation.lines);
    const auto start = [&] {
        auto window = std::make_unique<TFO_I2C>(programBus.bus(), folder);
        window->show();
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
        // lambda that returns the window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    };
    programBus.bus().setPorts(std::make_unique<SinglePortMap>(simulation.lines));
    {
        std::unique_ptr<TFO_I2C> window = start();
        QTreeWidget *list = window->TS_IO1->LV_IO1;
        // Picks the row of the first point, the one whose name is checked after the restart.
        clickRowName(list, list->topLevelItem(0));
        // The answer is queued first, because the name is asked for while trigger() runs.
        dialogs->inputAnswers.push_back(QStringLiteral("Taster Start"));
        window->MI_IOPoint_Name->trigger();
        window->MI_Save->trigger();
        THLEdit *uref = window->TS_ADDA1->ED_UrefADDA1;
        // With the old text selected the typed value replaces it; otherwise the keys would be
        // added to it. It is typed after MI_Save has run, so that command cannot have stored it.
        uref->selectAll();
        QTest::keyClicks(uref, QStringLiteral("4,5"));
        window->close();
    }
    // These lists outlive the window. Emptied, they cannot hand the new name to the second window
    // from memory, so it has to come from the folder.
    IO_List.reset();
    IC_List.reset();
    {
        std::unique_ptr<TFO_I2C> window = start();
        EXPECT_EQ(window->TS_IO1->LV_IO1->topLevelItem(0)->text(1), QStringLiteral("Taster Start"));
        EXPECT_EQ(window->TS_ADDA1->ED_UrefADDA1->text(), QStringLiteral("4,5"));
    }
    // Covers both windows: neither saving nor reading back may have raised a message.
    EXPECT_EQ(dialogs->messages, QStringList());
    // Leaves nothing of this test's points and chips to a later test in the same process.
    IO_List.reset();
    IC_List.reset();
}

} // namespace
