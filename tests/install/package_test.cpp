// The Debian package as `cpack -G DEB` makes it from the build: what it
// depends on, its changelog, and lintian's verdict (no error, no warning).

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Ran {
    int code = -1;
    QString out;
};

Ran run(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

TEST(DebianPackage, DependsOnThePlatformPluginsAndLintianFindsNoFault)
{
    // dpkg-shlibdeps computes the package's dependencies on libraries.
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (dpkg-dev)";
    }
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    // cpack first makes sure the whole build is up to date, which a serial
    // make takes seconds to find.
    if (!env.contains(QStringLiteral("MAKEFLAGS")))
        env.insert(QStringLiteral("MAKEFLAGS"), QStringLiteral("-j8"));
    const Ran cpack = run(QStringLiteral(BREVATEL_CPACK),
                          {"-G", "DEB", "-B", tmp.path(), "--config", BREVATEL_BUILD_DIR "/CPackConfig.cmake"}, env);
    ASSERT_EQ(cpack.code, 0) << cpack.out.toStdString();
    const QStringList debs = QDir(tmp.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << debs.join(QLatin1Char(' ')).toStdString();
    const QString deb = tmp.filePath(debs.first());

    const auto field = [&](const char *name) {
        return run("dpkg-deb", {"--field", deb, QLatin1String(name)}, env).out.trimmed();
    };
    EXPECT_EQ(field("Version"), QStringLiteral(BREVATEL_VERSION));
    // The platform plugins beside what dpkg-shlibdeps found.
    const QString depends = field("Depends");
    for (const char *package : {"qt6-qpa-plugins", "libqt6charts6", "libqt6serialport6"})
        EXPECT_TRUE(depends.contains(QLatin1String(package))) << package << " in " << depends.toStdString();

    // The newest entry of the changelog is the package's version.
    const QString contents = tmp.filePath(QStringLiteral("contents"));
    ASSERT_EQ(run("dpkg-deb", {"--extract", deb, contents}, env).code, 0);
    const Ran changelog = run("gzip", {"-dc", contents + QStringLiteral("/usr/share/doc/brevatel/changelog.gz")}, env);
    ASSERT_EQ(changelog.code, 0) << changelog.out.toStdString();
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("brevatel (" BREVATEL_VERSION ") ")))
        << changelog.out.section(QLatin1Char('\n'), 0, 0).toStdString();

#ifdef BREVATEL_PYTHON_MODULE
    // The Python module in the system's folder, for the Python it was built for.
    EXPECT_TRUE(depends.contains(QStringLiteral("python3 (>= "))) << depends.toStdString();
    EXPECT_TRUE(depends.contains(QStringLiteral("python3 (<< "))) << depends.toStdString();
    QProcessEnvironment python = env;
    python.insert(QStringLiteral("PYTHONPATH"), contents + QStringLiteral("/usr/lib/python3/dist-packages"));
    const Ran imported = run(QStringLiteral(BREVATEL_PYTHON), {"-c", "import brevatel; print(brevatel.__file__)"}, python);
    EXPECT_EQ(imported.code, 0) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.trimmed().endsWith(QStringLiteral("/usr/lib/python3/dist-packages/" BREVATEL_PYTHON_MODULE)))
        << imported.out.toStdString();
#endif

    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        GTEST_SKIP() << "lintian is not installed: the package is not checked by it";
    const Ran lintian = run("lintian", {"--fail-on", "error,warning", deb}, env);
    EXPECT_EQ(lintian.code, 0) << lintian.out.toStdString();
}

} // namespace
