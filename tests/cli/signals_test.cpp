// brevatel-i2c as a process, ended by a signal: Ctrl-C in the middle of a
// slow EEPROM read keeps the old file; a watch ends cleanly.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Reads the process's standard error until a line holds `text`.
bool waitForError(QProcess &p, const QString &text, QByteArray *seen)
{
    while (!seen->contains(text.toUtf8())) {
        if (!p.waitForReadyRead(10000))
            return false;
        *seen += p.readAllStandardError();
    }
    return true;
}

TEST(Signals, CtrlCInASlowEepromReadKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("image.bin");
    const QByteArray old("the image from yesterday");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setReadChannel(QProcess::StandardError);
    // Every line call takes 0.5 ms there: the read of 256 bytes lasts seconds.
    p.start(QStringLiteral(BREVATEL_I2C_PROGRAM),
            {QStringLiteral("--simulate=%1/sim/examples/usb-adapter.bus").arg(QStringLiteral(BREVATEL_SOURCE_DIR)), "-v",
             "eeprom", "read", "0x50", image});
    ASSERT_TRUE(p.waitForStarted());
    // The word address is written; the long read has begun.
    QByteArray seen;
    ASSERT_TRUE(waitForError(p, QStringLiteral("START / 0xA0 W ACK / 0x00 ACK / STOP"), &seen)) << seen.constData();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    seen += p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130) << seen.constData();
    // The read ended after the byte in progress, with a stop; the log holds
    // it as it went.
    const QList<QByteArray> lines = seen.trimmed().split('\n');
    EXPECT_TRUE(lines.contains("brevatel-i2c: abgebrochen (Strg-C)")) << seen.constData();
    EXPECT_TRUE(lines.back().startsWith("START / 0xA1 R ACK / READ ") && lines.back().endsWith(" NACK / STOP"))
        << seen.constData();
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"image.bin"});
}

TEST(Signals, AWatchInCsvEndsCleanlyOnASignal)
{
    for (const char *command : {"temp", "adc"}) {
        SCOPED_TRACE(command);
        QProcess p;
        p.start(QStringLiteral(BREVATEL_I2C_PROGRAM), {"--simulate", "-v", command, command == QLatin1String("temp") ? "0x4f" : "0x48",
                                                       "--watch", "--csv", "--interval", "0,1"});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray out;
        while (out.count('\n') < 3) {
            ASSERT_TRUE(p.waitForReadyRead(10000)) << out.constData();
            out += p.readAllStandardOutput();
        }
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(10000));
        out += p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << err.constData();
        // The header first, then one line a tick, all in CR LF.
        const QList<QByteArray> lines = out.split('\n');
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines.back().isEmpty()) << "every line is complete";
        const bool temp = command == QLatin1String("temp");
        EXPECT_EQ(lines[0], temp ? QByteArray("Zeit;Temperatur in Grad Celsius\r") : QByteArray("Zeit;AI1;AI2;AI3;AI4\r"));
        const QRegularExpression line(temp ? QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3};22[.,]5\r$)")
                                           : QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(;\d+){4}\r$)"));
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(line.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].constData();
        // The bus was left with a stop.
        EXPECT_TRUE(err.trimmed().endsWith("STOP")) << err.constData();
    }
}

} // namespace
