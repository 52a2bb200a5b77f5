#pragma once

#include <QString>

/// The folder that holds the running program's executable file, without a trailing "/".
QString programFolder();

/// Joins a folder and a name with "/".
QString joinPath(const QString &folder, const QString &name);
