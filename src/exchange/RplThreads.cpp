/*
 * Implements the operations' shared machinery and the exchange's file, mask and date helpers.
 * Create runs InitWindow and Prepare in the caller's thread and then starts the worker unless
 * suspended. Both run and RunHere go through Body, which turns any error of Execute into log lines
 * and LastError, then runs AfterExecute; FinishWindow then switches the button to OK. From the
 * worker, every touch of the window goes through InMainThread, which blocks until the main thread
 * has run it. Each message goes to the window and, with a timestamp and the process mark, to the
 * shared exchange log file.
 */
#include "exchange/RplThreads.h"
#include "base/Unit_Clock.h"
#include "base/Unit_FileLocations.h"
#include "base/Unit_AppInfo.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_ExchangeErrors.h"
#include "exchange/WIEDataModule.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <exception>

namespace {
// Set by SetReplicator; a constructor uses it when it is not null and otherwise owns an unseen
// TRplWindow.
TRplWindow* g_replicator = nullptr;

bool InMainThreadNow()
{
    // Without an application object there is no event loop to hand work to, so the caller counts
    // as the main thread.
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
}

QStringList SplitLines(const QString& message)
{
    // "\r\n" and a lone "\r" both become "\n" first, so "a\r\nb\rc" gives three lines.
    return QString(message).replace("\r\n", "\n").replace('\r', '\n').split('\n');
}

// The mark of this program's run at the start of each of its lines in the exchange log, so
// that the lines of two programs writing at once (the workstation and velta-admin) can be
// told apart.
QString RunMark()
{
    return QString("[%1] ").arg(QCoreApplication::applicationPid());
}
} // namespace

TRplWindow* Replicator()
{
    return g_replicator;
}
void SetReplicator(TRplWindow* window)
{
    g_replicator = window;
}

void InMainThread(const std::function<void()>& f)
{
    // A blocking queued call from the main thread to itself would wait forever, so the function
    // runs directly here.
    if (InMainThreadNow()) {
        f();
        return;
    }
    std::exception_ptr failure;
    // The worker waits until the lambda has run in the application object's thread; the exception
    // cannot cross the queue by itself, so it is carried back in failure and raised again.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

bool ParseServiceInfo(const QString& text, TServiceInfo& info)
{
    // Six id characters, one separator and fourteen digits make 21 characters at least.
    if (text.size() < 21)
        return false;
    bool ok = false;
    const QString id = text.left(6);
    // An id padded with spaces is refused, while leading zeros pass: "000012" gives 12.
    if (id.trimmed() != id)
        return false;
    const int wst = id.toInt(&ok);
    if (!ok)
        return false;
    // Offset 7 (the eighth character) starts four year digits, followed by two digits each for
    // month, day, hour, minute and second, ending at offset 20.
    int parts[6];
    const int offsets[6] = {7, 11, 13, 15, 17, 19};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const QString piece = text.mid(offsets[i], widths[i]);
        // Only digits pass, so a sign such as "+1", which toInt accepts, is refused.
        for (QChar c : piece)
            if (!c.isDigit())
                return false;
        parts[i] = piece.toInt(&ok);
        if (!ok)
            return false;
    }
    const QDate d(parts[0], parts[1], parts[2]);
    const QTime t(parts[3], parts[4], parts[5]);
    // An impossible date or time, such as month 13 or hour 24, is refused instead of yielding a
    // null moment.
    if (!d.isValid() || !t.isValid())
        return false;
    info.WstGID = wst;
    info.Stamp = QDateTime(d, t);
    return true;
}

QString SafeFileName(const QString& text)
{
    QString s = text;
    s.replace('/', '_').replace(':', '_').replace('\\', '_');
    s.remove('"');
    return s;
}

bool MatchesMask(const QString& name, const QString& mask)
{
    // Iterative matching with one step back for the last "*": linear enough for file names.
    qsizetype n = 0, m = 0, starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc" matches "abc**".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool DeleteFiles(const QString& pathWithMask, QStringList* notDeleted)
{
    const QFileInfo fi(pathWithMask);
    const QString mask = fi.fileName();
    // No mask character: exactly that file, whatever other characters its name holds.
    const bool isMask = mask.contains('*') || mask.contains('?');
    QStringList names;
    if (isMask) {
        for (const QString& name : fi.dir().entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (MatchesMask(name, mask))
                names << name;
    } else if (fi.exists() || fi.isSymLink()) {
        names << mask;
    }
    for (const QString& name : std::as_const(names)) {
        const QFileInfo f(fi.dir().filePath(name));
        // The skip applies to an explicitly named file too; a symbolic link to a folder is not
        // skipped, so the link itself is removed.
        if (name.startsWith('.') || (f.isDir() && !f.isSymLink()))
            continue;
        // A file that is still present counts as failed even when remove reported success; files
        // handled before it stay deleted.
        if (!QFile::remove(f.filePath()) || QFileInfo::exists(f.filePath())) {
            if (notDeleted)
                *notDeleted << f.filePath();
            return false;
        }
    }
    return true;
}

QString DateTimeToStr(const QDateTime& moment)
{
    const QString date = QLocale().toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() == QTime(0, 0))
        return date;
    return date + moment.time().toString(" hh:mm:ss");
}

QDateTime ZeroMoment()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// ---- TRplThread ----------------------------------------------------------------------------

TRplThread::TRplThread(TAppInfo& info) : m_info(info)
{
    // An installed program's log folder (~/.local/state/velta) may not exist yet.
    QDir().mkpath(info.LogFolder());
    // The log is shared by every run; when it already exists, two blank lines separate this run
    // from the previous one.
    m_exchangeLog.setFileName(QDir(info.LogFolder()).filePath("log.txt"));
    const bool existed = m_exchangeLog.exists();
    // Unbuffered and appending: each message reaches the file in one write at its end, so
    // another program's lines never land in the middle of it.
    if (!m_exchangeLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        throw EFileError(QString("Не удаётся открыть журнал обмена \"%1\": %2")
                             .arg(m_exchangeLog.fileName(), m_exchangeLog.errorString()));
    KeepPrivate(m_exchangeLog.fileName());
    if (existed && m_exchangeLog.write("\n\n") != 2)
        throw EFileError(QString("Не удаётся записать журнал обмена \"%1\"").arg(m_exchangeLog.fileName()));
    m_exchangeLog.flush();

    m_window = Replicator();
    if (!m_window) {
        m_ownWindow = std::make_unique<TRplWindow>();
        m_window = m_ownWindow.get();
    }
    // While running, the button closes with NoResult.
    m_window->SetButton(TRplWindow::NoResult, Text("Отмена"));
    m_position = 0;
    m_maximum = 100;
    m_window->SetGauge(0);
}

TRplThread::~TRplThread()
{
    WaitForThread();
}

void TRplThread::WaitForThread()
{
    if (!isRunning())
        return;
    // The stop flag is set first so that the worker leaves at its next CheckTerminated.
    Terminate();
    // A worker waiting for a hand-over needs the main thread's events to get on.
    while (!wait(QDeadlineTimer(20)))
        if (InMainThreadNow())
            QCoreApplication::processEvents();
}

void TRplThread::Construct(bool suspended)
{
    // The title and log come first, and Prepare's checks run before any thread is started.
    InitWindow();
    Prepare();
    if (!suspended)
        start();
}

void TRplThread::run()
{
    Body();
    try {
        // Errors while finishing the window are dropped, since the worker has nothing left to
        // report them to.
        InMainThread([this] { FinishWindow(); });
    } catch (...) {
    }
}

void TRplThread::RunHere()
{
    Body();
    FinishWindow();
}

void TRplThread::Body()
{
    try {
        Execute();
    } catch (const std::exception& e) {
        LogError(e);
    } catch (...) {
        // A non-standard exception is reported as an unknown database error.
        LogError(EDatabaseError("Неизвестная ошибка"));
    }
    try {
        // AfterExecute runs whether Execute succeeded or failed.
        AfterExecute();
    } catch (const std::exception& e) {
        LogError(e);
    }
}

void TRplThread::LogError(const std::exception& e)
{
    // An engine error that no step of the operation has explained yet: it came from the
    // exchange's connection to the workstation database.
    m_lastError = ExceptionText(e);
    // Only a database error carrying a non-zero engine code is reworded with the database file's
    // name.
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e); db && db->EngineCode() != 0)
        m_lastError = EngineErrorMessage(Text("Обмен данными прерван ошибкой базы данных"),
                                         QString("база данных \"%1\"").arg(m_info.MainDatabaseFile()), m_lastError,
                                         db->EngineCode());
    try {
        Log(Text(RplText::Separator));
        Log(Text(RplText::ErrorPrefix) + m_lastError);
    } catch (...) {
        // The exchange log itself failed; the error stays in LastError().
    }
}

void TRplThread::FinishWindow()
{
    // m_result is ResultCancel unless Execute set ResultOK.
    m_window->SetButton(m_result, "OK");
    m_window->SetCloseAllowed(true);
}

void TRplThread::Log(const QString& message, bool toExportLog)
{
    // The lambda captures only this; it reads the member while the worker waits for the main
    // thread to finish.
    m_currentMessage = message;
    InMainThread([this] {
        for (const QString& line : SplitLines(m_currentMessage))
            m_window->AddLogLine(line);
    });
    const QDateTime now = TClock::Now();
    const QString mark = RunMark();
    // Each line carries the run mark: "[pid] date hh:mm:ss> first" and then "[pid] second" for a
    // following line.
    const QByteArray line = (mark + QLocale().toString(now.date(), QLocale::ShortFormat) + now.toString(" hh:mm:ss")
                             + "> " + SplitLines(message).join('\n' + mark) + "\n")
                                .toUtf8();
    if (m_exchangeLog.write(line) != line.size())
        throw EFileError(QString("Не удаётся записать журнал обмена \"%1\"").arg(m_exchangeLog.fileName()));
    if (toExportLog && m_exportLog.isOpen()) {
        // The export log gets the message without run marks or timestamps.
        const QByteArray plain = (SplitLines(message).join('\n') + "\n").toUtf8();
        if (m_exportLog.write(plain) != plain.size())
            throw EFileError(QString("Не удаётся записать журнал экспорта \"%1\"").arg(m_exportLog.fileName()));
    }
}

bool TRplThread::OpenExportLog(const QString& path)
{
    m_exportLog.close();
    m_exportLog.setFileName(path);
    // Truncating means each export run starts a fresh log; false when the file cannot be opened.
    return m_exportLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void TRplThread::CloseExportLog()
{
    if (m_exportLog.isOpen()) {
        // Flushing before close makes a failed write surface as an error.
        const bool ok = m_exportLog.flush();
        m_exportLog.close();
        if (!ok)
            throw EFileError(QString("Не удаётся записать журнал экспорта \"%1\"").arg(m_exportLog.fileName()));
    }
}

void TRplThread::UpdateProgress()
{
    // Position 37 of 200 gives 3700 / 200 = 18; qint64 keeps position × 100 from overflowing, and
    // a maximum of 0 shows 100.
    const int percent = m_maximum == 0 ? 100 : int(qint64(m_position) * 100 / m_maximum);
    // Only a changed figure is handed over: a copy of many rows would otherwise wait for the
    // main thread at every row.
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    InMainThread([this, percent] { m_window->SetGauge(percent); });
}

void TRplThread::CheckTerminated()
{
    // Stopping is noticed only here, so a step between checks runs to its end.
    if (m_stopRequested)
        throw ERplException(Text(RplText::Interrupted));
}

// ---- TWstRplThread -------------------------------------------------------------------------

TWstRplThread::TWstRplThread(TAppInfo& info) : TRplThread(info) {}

TWstRplThread::~TWstRplThread()
{
    // The thread must be gone before the data module it uses.
    WaitForThread();
    m_dm.reset();
}

void TWstRplThread::Prepare()
{
    TRplThread::Prepare();
    // A server is refused before any data module is created.
    if (Info().IsServer())
        throw ERplException(Text(RplText::NotAvailable));
    m_dm = std::make_unique<TWIEDM>(Info(), NeedsRegistry());
}

void TWstRplThread::AfterExecute()
{
    TRplThread::AfterExecute();
    if (m_dm)
        m_dm->Disconnect();
}

TServiceInfo TWstRplThread::CheckServiceInfo(const QString& text, const QString& fileName)
{
    TServiceInfo si;
    // The text is tried first, then the file name.
    if (!ParseServiceInfo(text, si) && !ParseServiceInfo(fileName, si))
        throw ERplException(Text(RplText::NoServiceInfo));
    // A login context of workstation 0 accepts a file for any workstation.
    if (Info().WstGID != 0 && Info().WstGID != si.WstGID)
        throw ERplException(Text(RplText::OtherWorkstation));
    return si;
}
