/*
 * Decides where the settings file, the alias registry and the log go by probing whether the
 * executable's folder can be written. If it can, the layout is portable, beside the executable; if
 * not, the files go to the XDG config and state folders. For takes the probe as a function so
 * tests can answer it, with CanWriteFolder as the real one.
 */
#include "base/Unit_FileLocations.h"
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
QString WithSlash(const QString& path)
{
    return path.endsWith('/') ? path : path + '/';
}

// An XDG base folder: the variable when it holds an absolute path, otherwise home + fallback.
QString XdgFolder(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An empty or relative variable is ignored: XDG_CONFIG_HOME=cfg gives ~/.config/velta/.
    const QString base = !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + '/' + fallback;
    return WithSlash(QDir::cleanPath(base)) + "velta/";
}
} // namespace

bool TFileLocations::CanWriteFolder(const QString& folder)
{
    QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Walks up to the nearest existing ancestor; at the root the parent equals the folder itself,
    // and the answer is false.
    while (!QFileInfo::exists(dir)) {
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir)
            return false;
        dir = parent;
    }
    if (!QFileInfo(dir).isDir())
        return false;
    // The XXXXXX part becomes a unique name, and the probe file is removed when the object goes
    // out of scope.
    QTemporaryFile probe(dir + "/.velta-probe-XXXXXX");
    return probe.open();
}

TFileLocations TFileLocations::For(const QString& executablePath)
{
    return For(executablePath, CanWriteFolder);
}

TFileLocations TFileLocations::For(const QString& executablePath, const std::function<bool(const QString&)>& canWrite)
{
    const QString exe = QFileInfo(executablePath).absoluteFilePath();
    const QString exeFolder = WithSlash(QFileInfo(exe).absolutePath());
    TFileLocations where;
    where.Portable = canWrite(exeFolder);
    if (where.Portable) {
        where.SettingsFile = exe + ".ini";
        where.AliasFile = exeFolder + "aliases.ini";
        where.LogFolder = exeFolder;
    } else {
        where.SettingsFile = ConfigFolder() + "velta.ini";
        where.AliasFile = ConfigFolder() + "aliases.ini";
        where.LogFolder = StateFolder();
    }
    return where;
}

QString TFileLocations::ConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}
QString TFileLocations::StateFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

QString TFileLocations::ProposedFolder(const QString& name)
{
    return WithSlash(QDir::cleanPath(QDir::homePath() + "/velta/" + name));
}

void KeepPrivate(const QString& file)
{
    // The result of setPermissions is not checked.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
