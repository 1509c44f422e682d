#pragma once
// A file's bytes as a test compares them; a file that cannot be read gives
// a text of its own, so that it never passes for an empty file.

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(keine Datei)");
}
