// The profile file layer on a hand-grown QUORAN.ini: how long reading one
// key and writing one key take when the file is small (the ten keys) and
// when it has grown to several megabytes of foreign content.
//
//   Value/N       PrivateProfile::value on N bytes, the key at the end
//   WithValue/N   PrivateProfile::withValue on N bytes, the key at the end
//   WriteFile/N   TIniFile::WriteInteger: read, change, temporary file, rename
//   Close/N       the twelve keys of a close (the bus monitor shown) in one
//                 IniFileUpdate: one replacement of the file
//   CloseKeyByKey/N  the same keys each by its own TIniFile::WriteInteger:
//                 twelve replacements, as the close wrote them before

#include "files/privateprofile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kTenKeys = "[Configuration]\r\nCOMPort=1\r\n[View]\r\nLeft=-4\r\nTop=-4\r\n"
                            "Width=1032\r\nHeight=746\r\n[ADDA]\r\nAIConfig=0\r\nAOut=0\r\n"
                            "UREF=5\r\nUOUT=1\r\nAutoincrement=0\r\n";

// Foreign sections of short lines before the program's own.
QByteArray fileOf(qsizetype bytes)
{
    QByteArray file;
    file.reserve(bytes + kTenKeys.size());
    for (int section = 0; file.size() < bytes - kTenKeys.size(); ++section) {
        file += "[Fremd" + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 20; ++key)
            file += "Schluessel" + QByteArray::number(key) + " = ein Wert von Hand\r\n";
    }
    return file + kTenKeys;
}

void Value(benchmark::State &state)
{
    const QByteArray file = fileOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PrivateProfile::value(file, "adda", "autoincrement"));
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(Value)->Arg(256)->Arg(1 << 20)->Arg(8 << 20);

void WithValue(benchmark::State &state)
{
    const QByteArray file = fileOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(PrivateProfile::withValue(file, "ADDA", "Autoincrement", "1"));
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(WithValue)->Arg(256)->Arg(1 << 20)->Arg(8 << 20);

void WriteFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QUORAN.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fileOf(state.range(0))) < 0) {
            state.SkipWithError("cannot prepare the file");
            return;
        }
    }
    TIniFile ini(path);
    int value = 0;
    for (auto _ : state)
        ini.WriteInteger(QStringLiteral("ADDA"), QStringLiteral("AIConfig"), ++value % 4);
}
BENCHMARK(WriteFile)->Arg(256)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

// The keys a close writes with the bus monitor shown, in their order.
struct CloseKey {
    const char *section;
    const char *key;
};
constexpr CloseKey kCloseKeys[] = {
    {"Configuration", "COMPort"}, {"View", "Left"},      {"View", "Top"},        {"View", "Width"},
    {"View", "Height"},           {"ADDA", "AIConfig"},  {"ADDA", "AOut"},       {"ADDA", "UREF"},
    {"ADDA", "UOUT"},             {"ADDA", "Autoincrement"}, {"Busmonitor", "Visible"}, {"Busmonitor", "Height"},
};

// A QUORAN.ini of the given size in a fresh folder on the disk the
// temporary folder lives on, so that each replacement's flush is real.
bool prepare(benchmark::State &state, const QTemporaryDir &dir, QString *path)
{
    *path = dir.filePath(QStringLiteral("QUORAN.ini"));
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(fileOf(state.range(0))) < 0) {
        state.SkipWithError("cannot prepare the file");
        return false;
    }
    return true;
}

void Close(benchmark::State &state)
{
    QTemporaryDir dir;
    QString path;
    if (!prepare(state, dir, &path))
        return;
    TIniFile ini(path);
    int value = 0;
    for (auto _ : state) {
        ++value;
        IniFileUpdate update(ini);
        for (const CloseKey &k : kCloseKeys)
            update.WriteInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key), value % 4);
        update.commit();
    }
}
BENCHMARK(Close)->Arg(256)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void CloseKeyByKey(benchmark::State &state)
{
    QTemporaryDir dir;
    QString path;
    if (!prepare(state, dir, &path))
        return;
    TIniFile ini(path);
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (const CloseKey &k : kCloseKeys)
            ini.WriteInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key), value % 4);
    }
}
BENCHMARK(CloseKeyByKey)->Arg(256)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
