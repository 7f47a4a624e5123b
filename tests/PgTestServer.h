#pragma once
// A private PostgreSQL server for one test: its data folder and unix socket in a temporary
// folder, no TCP port, started as the postgres system user when the test runs as root, and
// stopped by its process id when the object goes. The machine's own clusters are never
// touched. The server's binaries: $VELTA_PG_BIN, else Debian's /usr/lib/postgresql/N/bin.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtDebug>
#include <csignal>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

class TPgTestServer {
public:
    TPgTestServer()
    {
        if (!m_dir.isValid()) {
            m_error = "no temporary folder";
            return;
        }
        m_bin = BinFolder();
        if (m_bin.isEmpty()) {
            m_error = "PostgreSQL server binaries not found (install postgresql)";
            return;
        }
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            if (!pw) {
                m_error = "no postgres system user";
                return;
            }
            if (chown(QFile::encodeName(m_dir.path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = "cannot hand the folder to postgres";
                return;
            }
            m_asPostgres = true;
        }
        if (!Run(m_bin + "/initdb",
                 {"-D", DataDir(), "-U", "postgres", "--auth=trust", "-E", "UTF8", "--no-locale", "--no-sync"})) {
            m_error = "initdb failed: " + m_output;
            return;
        }
        const QString options = QString("-c listen_addresses='' -c unix_socket_directories='%1' -c fsync=off "
                                        "-c synchronous_commit=off -c full_page_writes=off")
                                    .arg(m_dir.path());
        if (!Run(m_bin + "/pg_ctl",
                 {"start", "-w", "-t", "60", "-D", DataDir(), "-l", m_dir.path() + "/server.log", "-o", options})) {
            m_error = "pg_ctl start failed: " + m_output + Log();
            return;
        }
        QFile pidFile(DataDir() + "/postmaster.pid");
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pidFile.readLine().trimmed().toLongLong();
        if (m_pid <= 0)
            m_error = "no server process id";
    }

    ~TPgTestServer()
    {
        if (m_pid <= 0)
            return;
        // Fast shutdown: the server ends its sessions and stops.
        ::kill(pid_t(m_pid), SIGINT);
        for (int i = 0; i < 600 && ::kill(pid_t(m_pid), 0) == 0; ++i)
            QThread::msleep(50);
    }

    bool IsRunning() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    QString SocketFolder() const { return m_dir.path(); }
    QString ConnInfo(const QString& database = "postgres") const
    {
        return QString("host=%1 dbname=%2 user=postgres").arg(m_dir.path(), database);
    }
    // Makes a new, empty database; returns its connection string (empty on failure).
    QString CreateDatabase(const QString& name)
    {
        if (!Run(m_bin + "/createdb", {"-h", m_dir.path(), "-U", "postgres", name}))
            return QString();
        return ConnInfo(name);
    }
    QString Log() const
    {
        QFile f(m_dir.path() + "/server.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString BinFolder()
    {
        const QString given = qEnvironmentVariable("VELTA_PG_BIN");
        if (!given.isEmpty())
            return given;
        QDir root("/usr/lib/postgresql");
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& v : versions)
            if (QFile::exists(root.filePath(v + "/bin/pg_ctl")))
                return root.filePath(v + "/bin");
        return QString();
    }

private:
    QString DataDir() const { return m_dir.path() + "/data"; }

    bool Run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // Runs from the private folder: the postgres user may not enter the test's own.
        p.setWorkingDirectory(m_dir.path());
        if (m_asPostgres)
            p.start("runuser", QStringList{"-u", "postgres", "--", program} + args);
        else
            p.start(program, args);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        m_output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_error;
    QString m_output;
    bool m_asPostgres = false;
    qint64 m_pid = 0;
};
