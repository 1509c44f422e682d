// The profile file layer on a hand-grown QUORAN.ini: how long reading one
// key and writing one key take when the file is small (the ten keys) and
// when it has grown to several megabytes of foreign content.
//
//   Value/N       PrivateProfile::value on N bytes, the key at the end
//   WithValue/N   PrivateProfile::withValue on N bytes, the key at the end
//   WriteFile/N   TIniFile::WriteInteger: read, change, temporary file, rename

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

} // namespace

BENCHMARK_MAIN();
