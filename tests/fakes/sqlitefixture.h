#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

/// Test helpers that make real SQLite databases with the real shell.
namespace SqliteFixture {

/// Runs sql through sqlite3 on the database at path; returns the shell's standard output.
inline QByteArray run(const QString &path, const QByteArray &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path});
    p.waitForStarted();
    p.write(sql);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

/// Writes an executable stand-in shell script at path.
inline void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString realShell()
{
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

} // namespace SqliteFixture
