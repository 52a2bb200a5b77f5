#pragma once

#include <QBuffer>
#include <QDateTime>
#include <QStringList>

#include "runtime/kelvo.h"

/// What one run of the report runtime in this process gave back.
struct KelvoRun
{
    int code = -1;
    QByteArray out; ///< standard output
    QByteArray err; ///< standard error
};

/// Runs the report runtime in this process over args (without the program name), with the
/// settings of env, and keeps what it writes.
inline KelvoRun runKelvoHere(const QStringList &args, KelvoEnv env)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    env.out = &out;
    env.err = &err;
    KelvoRun run;
    run.code = runKelvo(args, env);
    run.out = out.data();
    run.err = err.data();
    return run;
}

/// The same, the clock standing at now.
inline KelvoRun runKelvoHere(const QStringList &args, const QDateTime &now, LauncherPort *launcher = nullptr)
{
    KelvoEnv env;
    env.launcher = launcher;
    env.now = now;
    return runKelvoHere(args, env);
}
