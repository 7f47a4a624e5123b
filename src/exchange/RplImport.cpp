#include "exchange/RplImport.h"
#include "exchange/Unit_ExchangeFormat.h"
#include "base/Unit_Clock.h"
#include "base/Unit_NormalizeValue.h"
#include "base/Unit_FileLocations.h"
#include "base/Unit_AppInfo.h"
#include "data/Unit_Database.h"
#include "data/Unit_DatabaseTools.h"
#include "data/Unit_DataModule.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_ExchangeErrors.h"
#include "exchange/Unit_TableFile.h"
#include "exchange/WIEDataModule.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QStringDecoder>
#include <sqlite3.h>

namespace {

QString TrimLine(const QString& line)
{
    return TrimBlanksAndControls(line);
}

// What a server archive may replace: the reference books. Never the operators, the
// workstation's own row, its keys, its counters, the register or the documents, whatever the
// archive holds (the first start's script brings operators and the workstation's row).
bool IsReferenceBook(const QString& table)
{
    static const QStringList notBooks{"Operator",     "Workstation", "ExportKey", "SysTable",
                                      "Person",       "Address",     "Document",  "PrimaryInspection",
                                      "ScriningCard", "PrimDiag",    "MapDiag",   "DeletedDocument"};
    return !notBooks.contains(table, Qt::CaseInsensitive);
}

// The patients' names are stored upper-cased by every writer: the list's binary index then
// orders them alphabetically, whatever case a server's file carries.
std::vector<bool> UpperCasedColumns(const QString& table, const QStringList& columns)
{
    std::vector<bool> upper(size_t(columns.size()), false);
    if (table.compare("Person", Qt::CaseInsensitive) == 0)
        for (qsizetype i = 0; i < columns.size(); ++i)
            for (const char* name : {"PrnSurName", "PrnName", "PrnOtch", "PrnMdnName"})
                upper[size_t(i)] =
                    upper[size_t(i)] || columns[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    return upper;
}

// Runs the main connection's close and reopen around a scope, in the main thread.
class TMainConnectionClosed {
public:
    TMainConnectionClosed()
    {
        InMainThread([] { CloseMainDatabase(); });
    }
    ~TMainConnectionClosed()
    {
        try {
            InMainThread([] { OpenMainDatabase(); });
        } catch (...) {
            // The main window reports a connection that cannot come back at its next use.
        }
    }
};
} // namespace

QStringList SplitScript(const QStringList& lines)
{
    QStringList statements;
    QStringList current;
    const auto finish = [&] {
        if (!current.isEmpty())
            statements << current.join('\n');
        current.clear();
    };
    for (const QString& raw : lines) {
        const QString line = TrimLine(raw);
        if (line.isEmpty())
            continue;
        const qsizetype semicolon = line.indexOf(';');
        if (semicolon >= 0) {
            const QString before = line.left(semicolon);
            if (!TrimLine(before).isEmpty())
                current << before;
            finish();
            const QString after = TrimLine(line.mid(semicolon + 1));
            if (!after.isEmpty())
                current << after;
        } else if (line == "/") {
            finish();
        } else {
            current << line;
        }
    }
    finish();
    return statements;
}

// The first keyword of a statement, comments and blanks before it passed over, upper-cased.
QString FirstKeyword(const QString& statement);

QString TransactionStatement(const QString& statement)
{
    const QString word = FirstKeyword(statement);
    static const QStringList kWords{"COMMIT", "BEGIN", "ROLLBACK", "SAVEPOINT", "RELEASE", "END"};
    return kWords.contains(word) ? word : QString();
}

QString FirstKeyword(const QString& statement)
{
    qsizetype i = 0;
    const qsizetype n = statement.size();
    for (;;) {
        while (i < n && (statement[i].isSpace() || statement[i].category() == QChar::Other_Control))
            ++i;
        if (statement.mid(i, 2) == "--") {
            while (i < n && statement[i] != '\n')
                ++i;
        } else if (statement.mid(i, 2) == "/*") {
            const qsizetype end = statement.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype e = i;
    while (e < n && (statement[e].isLetter() || statement[e] == '_'))
        ++e;
    return statement.mid(i, e - i).toUpper();
}

// A statement as the log names it: its words up to its values ("insert into Operator"), so that
// no value of the script (an operator's hash, a key) reaches the log.
QString StatementSummary(const QString& statement)
{
    QString s = statement.simplified();
    static const QRegularExpression valuesStart(R"((\(|\s(values|set|where|select|as)\b))",
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = valuesStart.match(s);
    if (m.hasMatch())
        s.truncate(m.capturedStart());
    return s.left(80).trimmed();
}

// What a server's script may do to the workstation's database. Always refused: attaching other
// files, pragmas, the engine's own tables, functions that reach files or load code. Outside the
// first start (a database without operators, which the first start's script sets up): also
// every change of the schema and every write to the key table.
struct TScriptGuard {
    bool firstStart = false;
    QString refused; // what the last refused action was, for the message
};

int ScriptAuthorizer(void* data, int action, const char* a, const char* b, const char*, const char*)
{
    auto* guard = static_cast<TScriptGuard*>(data);
    const QString first = QString::fromUtf8(a ? a : ""), second = QString::fromUtf8(b ? b : "");
    const auto refuse = [guard](const QString& what) {
        guard->refused = what;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return refuse("подключение других файлов (ATTACH)");
    case SQLITE_PRAGMA:
        return refuse("PRAGMA " + first);
    case SQLITE_FUNCTION: {
        static const QStringList kUnsafe{"load_extension", "readfile", "writefile", "edit", "fts3_tokenizer"};
        if (kUnsafe.contains(second, Qt::CaseInsensitive))
            return refuse("функция " + second);
        return SQLITE_OK;
    }
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // The schema table is written by the schema statements themselves, judged below.
        if (first.startsWith("sqlite_", Qt::CaseInsensitive) && first.compare("sqlite_master", Qt::CaseInsensitive) != 0
            && first.compare("sqlite_temp_master", Qt::CaseInsensitive) != 0)
            return refuse("запись в служебную таблицу " + first);
        if (!guard->firstStart && first.compare("ExportKey", Qt::CaseInsensitive) == 0)
            return refuse("запись в таблицу ключей ExportKey");
        return SQLITE_OK;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return guard->firstStart ? SQLITE_OK : refuse("изменение схемы базы данных");
    default:
        return SQLITE_OK;
    }
}

QString ReadScriptText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    return cp1251.isValid() ? QString(cp1251.decode(bytes)) : QString::fromLatin1(bytes);
}

// ---- common opening -------------------------------------------------------------------------

void TImportOperation::OpenFile(const char* filter)
{
    Log(Text(RplText::ImportLogTitle));
    Log(Text(RplText::Separator));
    QString path = m_presetFile;
    if (path.isEmpty()) {
        const QString start = Info().ImportDBPath();
        InMainThread([&] { path = Window().ChooseImportFile(Text(RplText::OpenCaption), Text(filter), start); });
    }
    if (path.isEmpty())
        throw ERplException(Text(RplText::Interrupted));
    if (!QFileInfo(path).isFile())
        throw ERplException(QString("Файл \"%1\" не найден").arg(path));
    m_filePath = path;
    m_fileName = QFileInfo(path).fileName();
}

void TImportOperation::BeginWork()
{
    m_position = 0;
    UpdateProgress();
    CheckTerminated();
}

void TImportOperation::DeleteImportedFile()
{
    m_position = 100;
    m_maximum = 100;
    UpdateProgress();
    Log(Text(RplText::DeletingReplication) + m_filePath);
    // Exactly the imported file: its name is never a mask, whatever characters it holds. The
    // data is in the database already, so a file that stays is a warning, not a failure; but
    // the operator must know, or the next import applies the same file again.
    QFile file(m_filePath);
    if (!file.remove() || QFileInfo::exists(m_filePath))
        Log(QString("ВНИМАНИЕ! Файл репликации не удалён (нет права изменять папку \"%1\" или файл защищён от "
                    "удаления; %2). Удалите его вручную: импортированный ещё раз, он будет применён повторно.")
                .arg(QFileInfo(m_filePath).absolutePath(), file.errorString()));
}

// ---- server archive ---------------------------------------------------------------------------

void TImServerToWorkstation::InitWindow()
{
    Window().SetTitle(Text(RplText::ServerImportTitle));
    Window().ClearLog();
}

void TImServerToWorkstation::Prepare()
{
    if (Info().IsServer())
        throw ERplException(Text(RplText::NotAvailable));
    TImportOperation::Prepare();
}

void TImServerToWorkstation::Execute()
{
    OpenFile(RplText::ServerArchiveFilter);
    CheckServiceInfo(TArchiver::ReadArchiveComment(m_filePath), m_fileName);
    BeginWork();
    {
        TMainConnectionClosed closed;
        Log(Text(RplText::Extracting));
        // The table files go to a folder of their own first, so that nothing of the database
        // changes unless every table of the archive can be replaced.
        const QString staging = Info().MainDBPath() + ".s2w_import";
        QDir(staging).removeRecursively();
        if (!QDir().mkpath(staging))
            throw ERplException(Text(RplText::ExtractFailed));
        try {
            if (TArchiver::ExtractArchive(staging, m_filePath) != TArchiver::Ok)
                throw ERplException(Text(RplText::ExtractFailed));
            ReplaceTables(staging);
        } catch (...) {
            QDir(staging).removeRecursively();
            throw;
        }
        QDir(staging).removeRecursively();
    }
    DeleteImportedFile();
    Log(Text(RplText::Separator));
    Log(Text(RplText::ImportDone));
    m_result = TRplWindow::ResultOK;
}

void TImServerToWorkstation::ReplaceTables(const QString& folder)
{
    QSqlDatabase& db = DataModule().MainDb();
    struct TArchiveTable {
        QString file, table, sourceTable;
        QStringList columns; // those of the file that the workstation's table has
    };
    const TExchangeFormat::TVersion format = TExchangeFormat::RequireReadable(folder);
    std::vector<TArchiveTable> tables;
    QDirIterator it(folder, {"*.db", "*.DB"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    // Every table file is checked before anything is written.
    for (const QString& file : files) {
        TArchiveTable t;
        t.file = file;
        const QString base = QFileInfo(file).completeBaseName();
        t.table = TTableFile::TableName(db, base);
        if (t.table.isEmpty())
            throw ERplException(QString("Таблица %1 из архива отсутствует в базе данных рабочей станции").arg(base));
        if (!IsReferenceBook(t.table))
            throw ERplException(
                QString("Таблица %1 из архива не является справочником: архив сервера её не заменяет").arg(t.table));
        const QStringList inFile = TTableFile::FileColumns(file, &t.sourceTable);
        const QStringList own = TTableFile::Columns(db, t.table);
        const TTableDef* def = TSchema::Table(t.table);
        const TTableFile::TColumnMatch match =
            TTableFile::MatchColumns(inFile, own, def ? TTableFile::KeyColumns(*def) : QStringList());
        if (!match.Ok())
            throw ERplException(
                QString("В таблице %1 архива нет ключевого поля %2").arg(base, match.MissingKeys.join(", ")));
        // Columns of a newer server are passed over, those of an older one stay empty; the log
        // names both.
        if (!match.Extra.isEmpty())
            Log(QString("Формат обмена %1, таблица %2: поля %3 неизвестны рабочему месту и не приняты")
                    .arg(format.Text(), t.table, match.Extra.join(", ")));
        if (!match.Missing.isEmpty())
            Log(QString("Формат обмена %1, таблица %2: полей %3 нет в архиве, они записаны пустыми")
                    .arg(format.Text(), t.table, match.Missing.join(", ")));
        for (const QString& c : own)
            if (match.Has(c))
                t.columns << c;
        tables.push_back(t);
    }

    m_backup = Info().MainDBPath() + "velta_" + TClock::Now().toString("yyyyMMdd_hhmmss") + ".db";
    QFile::remove(m_backup);
    WithExchangeErrors("Не удалось сделать копию базы данных перед заменой справочников",
                       QString("файл \"%1\"").arg(m_backup), [&] {
                           QSqlQuery q(db);
                           TDatabase::Prepare(q, "vacuum into :file");
                           q.bindValue(":file", m_backup);
                           TDatabase::Exec(q);
                       });
    KeepPrivate(m_backup);
    Log("Копия базы данных до замены справочников: " + m_backup);
    // The copies of earlier imports: the newest few stay (the settings key names how many).
    const int keep = Info().ReadInteger("Settings", TDatabaseTools::CopiesKeptKey, TDatabaseTools::DefaultCopiesKept);
    for (const QString& old : TDatabaseTools::PruneDatedCopies(Info().MainDBPath(), keep, m_backup))
        Log("Удалена старая копия базы данных: " + old);

    m_maximum = int(tables.size());
    m_position = 0;
    const QString dbFile = QString("база данных \"%1\"").arg(Info().MainDatabaseFile());
    WithExchangeErrors("Не удалось начать замену справочников", dbFile, [&] { TDatabase::Transaction(db); });
    try {
        for (const TArchiveTable& t : tables) {
            TScopedConnection c("velta_import_source", t.file, TDatabase::Received);
            QStringList quoted;
            for (const QString& col : t.columns)
                quoted << Quoted(col);
            QSqlQuery del(db);
            TDatabase::Exec(del, "delete from " + Quoted(t.table));
            QSqlQuery src(c.Db());
            src.setForwardOnly(true);
            TDatabase::Exec(src, "select " + quoted.join(", ") + " from " + Quoted(t.sourceTable));
            QSqlQuery ins(db);
            TDatabase::Prepare(ins, "insert into " + Quoted(t.table) + " (" + quoted.join(", ") + ") values ("
                                        + QStringList(t.columns.size(), "?").join(", ") + ")");
            const int n = int(t.columns.size());
            const std::vector<bool> upper = UpperCasedColumns(t.table, t.columns);
            while (src.next()) {
                for (int i = 0; i < n; ++i)
                    ins.bindValue(i, upper[size_t(i)] && !src.value(i).isNull()
                                         ? QVariant(src.value(i).toString().toUpper())
                                         : src.value(i));
                try {
                    TDatabase::Exec(ins);
                } catch (const std::exception& e) {
                    throw ExchangeError(QString("Таблица %1 из архива не записана").arg(t.table), dbFile, e);
                }
            }
            ++m_position;
            UpdateProgress();
        }
        CheckTerminated();
        WithExchangeErrors("Справочники не записаны в базу данных", dbFile, [&] { TDatabase::Commit(db); });
    } catch (...) {
        TDatabase::Rollback(db);
        throw;
    }
}

// ---- SQL script -------------------------------------------------------------------------------

void TImScriptToWorkstation::InitWindow()
{
    Window().SetTitle(Text(RplText::ScriptImportTitle));
    Window().ClearLog();
}

void TImScriptToWorkstation::Execute()
{
    OpenFile(RplText::ScriptFilter);
    QFile f(m_filePath);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QString("Не удаётся прочитать файл \"%1\": %2").arg(m_filePath, f.errorString()));
    const QString text = ReadScriptText(f.readAll());
    f.close();
    QStringList lines = QString(text).replace("\r\n", "\n").replace('\r', '\n').split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2)
        throw ERplException(Text(RplText::ListIndexOutOfBounds).arg(1));
    CheckServiceInfo(lines[1], m_fileName);
    BeginWork();

    Log(Text(RplText::RunningScript));
    const QStringList statements = SplitScript(lines);
    if (statements.isEmpty())
        throw ERplException(Text(RplText::ListIndexOutOfBounds).arg(-1));
    // What the script does, without its values (operators' hashes, keys).
    for (int i = 0; i < statements.size(); ++i)
        Log(QString("%1: %2").arg(i + 1).arg(StatementSummary(statements[i])));

    // The whole script or nothing of it: a script run again after a failure starts afresh. A
    // statement of its own transaction control would break that promise, so such a script is
    // refused before anything runs.
    for (int i = 0; i < statements.size(); ++i) {
        const QString word = TransactionStatement(statements[i]);
        if (FirstKeyword(statements[i]) == "VACUUM")
            throw ERplException(QString("Скрипт не выполнен, база данных не изменена: оператор %1 скрипта (VACUUM) "
                                        "скрипту сервера не разрешён.")
                                    .arg(i + 1));
        if (!word.isEmpty())
            throw ERplException(
                QString("Скрипт не выполнен, база данных не изменена: оператор %1 скрипта (%2) управляет "
                        "транзакцией, а скрипт выполняется целиком в одной транзакции. Уберите из "
                        "скрипта операторы COMMIT, BEGIN, ROLLBACK, SAVEPOINT, RELEASE и END.")
                    .arg(i + 1)
                    .arg(word));
    }
    const QString dbFile = QString("база данных \"%1\"").arg(Info().MainDatabaseFile());
    QSqlDatabase& db = WithExchangeErrors("Не удалось открыть базу данных для исполнения скрипта", dbFile,
                                          [&]() -> QSqlDatabase& { return DataModule().MainDb(); });
    WithExchangeErrors("Не удалось начать исполнение скрипта", dbFile, [&] { TDatabase::Transaction(db); });
    TScriptGuard guard;
    {
        QSqlQuery q(db);
        TDatabase::Exec(q, "select count(*) from Operator");
        guard.firstStart = q.next() && q.value(0).toInt() == 0;
    }
    sqlite3* handle = TDatabase::NativeHandle(db);
    sqlite3_set_authorizer(handle, ScriptAuthorizer, &guard);
    struct TAuthorizerOff {
        sqlite3* h;
        ~TAuthorizerOff() { sqlite3_set_authorizer(h, nullptr, nullptr); }
    } authorizerOff{handle};
    try {
        m_maximum = int(statements.size());
        for (int i = 0; i < statements.size(); ++i) {
            QSqlQuery q(db);
            guard.refused.clear();
            if (!q.exec(statements[i])) {
                Log(QString("Ошибка в операторе %1 скрипта (изменения скрипта отменены):").arg(i + 1));
                Log(StatementSummary(statements[i]));
                if (!guard.refused.isEmpty())
                    throw ERplException(QString("Скрипт не выполнен, база данных не изменена: оператор %1 скрипта "
                                                "запрещён скрипту сервера: %2")
                                            .arg(i + 1)
                                            .arg(guard.refused));
                const QString error = TDatabase::EngineText(q);
                const int code = q.lastError().nativeErrorCode().toInt();
                throw ERplException(EngineErrorMessage(QString("Оператор %1 скрипта не выполнен").arg(i + 1), dbFile,
                                                       error, code != 0 ? code : 1));
            }
            m_position = i + 1;
            UpdateProgress();
            CheckTerminated();
        }
        WithExchangeErrors("Изменения скрипта не записаны в базу данных", dbFile, [&] { TDatabase::Commit(db); });
    } catch (...) {
        TDatabase::Rollback(db);
        throw;
    }
    DeleteImportedFile();
    Log(Text(RplText::Separator));
    Log(Text(RplText::ScriptImportDone));
    m_result = TRplWindow::ResultOK;
}
