// The exchange framework: service information, file names, the archiver, the exchange
// window with its log, gauge and button, the exchange log, and the refusals before a run.
#include "ExchangeTestSupport.h"
#include "ui/Unit_Dialogs.h"
#include "exchange/RplImport.h"
#include "exchange/RplThreads.h"
#include "exchange/StrConst.h"
#include "exchange/Unit_Archive.h"
#include "exchange/Unit_ExchangeErrors.h"
#include "data/Unit_Database.h"
#include "ui/Replications.h"
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QRandomGenerator>

using namespace TestSupport;
using namespace ExchangeTest;

namespace {
// An operation whose body the test gives.
class TProbe : public TWstRplThread {
public:
    // The body runs from Execute. The tests touch widgets only through InMainThread.
    TProbe(TAppInfo& info, std::function<void(TProbe&)> body) : TWstRplThread(info), m_body(std::move(body)) {}
    // Stores the position and maximum in the base class fields, then has the window's gauge
    // redrawn. windowRunToOkWithLogAndGauge expects a maximum of 0 to show 100 %.
    void Progress(int position, int maximum)
    {
        m_position = position;
        m_maximum = maximum;
        UpdateProgress();
    }
    // Gives the test bodies access to the protected log call.
    void Say(const QString& s) { Log(s); }
    // Marks the run as successful; the result is read once the body has returned.
    void Succeed() { m_result = TRplWindow::ResultOK; }
    // Gives the test bodies access to the cancel check. In windowCancelledRun it throws after the
    // cancel click, so the body never reaches its later lines.
    void Check() { CheckTerminated(); }
    int gaugeSeen = -1;

protected:
    // Sets the window title that the tests compare ("Проба") and empties the log left by an
    // earlier run.
    void InitWindow() override
    {
        Window().SetTitle("Проба");
        Window().ClearLog();
    }
    void Execute() override { m_body(*this); }

private:
    std::function<void(TProbe&)> m_body;
};

QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestExchangeFramework : public QObject {
    Q_OBJECT
private slots:
    // Forgets the dialogs recorded by the previous test, so LastText and Asked describe this test
    // only.
    void init() { TDialogs::ClearAsked(); }

    void serviceInfo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("wst");
        QTest::addColumn<QDateTime>("stamp");
        const QDateTime s(QDate(2005, 2, 21), QTime(14, 30, 0));
        // A six-digit workstation code, a separator, then a 14-digit yyyyMMddhhmmss moment.
        // Anything after the moment is ignored, and '-' is accepted as the separator.
        QTest::newRow("plain") << "000042_20050221143000" << true << 42 << s;
        QTest::newRow("tail ignored") << "000042-20050221143000_от ГП-1.s2w" << true << 42 << s;
        QTest::newRow("month 13") << "000042_20051321143000" << false << 0 << QDateTime();
        QTest::newRow("no minutes") << "000042_2005022114" << false << 0 << QDateTime();
        QTest::newRow("not a number") << "00A042_20050221143000" << false << 0 << QDateTime();
        // A blank in the code makes the text invalid; no trimming is applied.
        QTest::newRow("blank in number") << " 00042_20050221143000" << false << 0 << QDateTime();
        // 2005 is not a leap year, so 29 February is no valid date.
        QTest::newRow("29 February") << "000001_20050229000000" << false << 0 << QDateTime();
        QTest::newRow("empty") << "" << false << 0 << QDateTime();
    }
    void serviceInfo()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        TServiceInfo si;
        QCOMPARE(ParseServiceInfo(text, si), ok);
        // The fields are checked only when parsing succeeds; a refused text promises nothing about
        // them.
        if (ok) {
            QFETCH(int, wst);
            QFETCH(QDateTime, stamp);
            QCOMPARE(si.WstGID, wst);
            QCOMPARE(si.Stamp, stamp);
        }
    }

    void fileNamesAndMoments()
    {
        // ':', '/' and '\' each become '_' and the quote is dropped, so "a:b/c\d"" becomes
        // "a_b_c_d".
        QCOMPARE(SafeFileName("a:b/c\\d\""), QString("a_b_c_d"));
        QCOMPARE(SafeFileName(Utf8("Кабинет 12/3")), Utf8("Кабинет 12_3"));
        // The 30.12.1899 midnight is printed as a date alone. A moment with a time is printed as
        // dd.MM.yyyy hh:mm:ss.
        QCOMPARE(DateTimeToStr(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), QString("30.12.1899"));
        QCOMPARE(DateTimeToStr(QDateTime(QDate(2005, 2, 20), QTime(11, 17, 54))), QString("20.02.2005 11:17:54"));
    }

    void deleteFilesByMask()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.s2w", "b.s2w", ".hidden.s2w", "c.sql"})
            WriteBytes(dir.filePath(name), "x");
        QDir(dir.path()).mkdir("d.s2w");
        // Only a.s2w and b.s2w go. The hidden file, the folder named d.s2w and the .sql file stay.
        QVERIFY(DeleteFiles(dir.filePath("*.s2w")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({".hidden.s2w", "c.sql", "d.s2w"}));
    }

    void masks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("matches");
        QTest::newRow("star") << "a.s2w"
                              << "*.s2w" << true;
        QTest::newRow("star, other extension") << "a.sql"
                                               << "*.s2w" << false;
        QTest::newRow("question mark") << "ab.s2w"
                                       << "a?.s2w" << true;
        QTest::newRow("question mark is one character") << "abc.s2w"
                                                        << "a?.s2w" << false;
        // Square brackets are plain characters in a mask, not a character class, so "[копия]"
        // matches only itself.
        QTest::newRow("brackets are themselves") << "x_[копия].s2w"
                                                 << "x_[копия].s2w" << true;
        QTest::newRow("brackets are no class") << "x_к.s2w"
                                               << "x_[копия].s2w" << false;
        QTest::newRow("brackets inside a mask") << "x_[к].s2w"
                                                << "*[к]*" << true;
        // The first '*' first swallows "XbXc", then gives characters back until "b" and the second
        // '*' with "c" can match.
        QTest::newRow("star backtracks") << "aXbXc"
                                         << "a*b*c" << true;
        // A star may match nothing: "a*b" matches "ab".
        QTest::newRow("empty star") << "ab"
                                    << "a*b" << true;
    }
    void masks()
    {
        QFETCH(QString, name);
        QFETCH(QString, mask);
        QFETCH(bool, matches);
        QCOMPARE(MatchesMask(name, mask), matches);
    }

    // A name without "*" and "?" is that one file, brackets and all; the file its pattern
    // would have matched as a character class stays.
    void deleteFilesTakesNamesLiterally()
    {
        QTemporaryDir dir;
        // With brackets read as a class this pattern would also match the file "…_к.s2w". Read
        // literally it names one file.
        const QString named = Utf8("000001_20261211120000_[копия].s2w");
        const QString beside = Utf8("000001_20261211120000_к.s2w");
        WriteBytes(dir.filePath(named), "x");
        WriteBytes(dir.filePath(beside), "y");
        QVERIFY(DeleteFiles(dir.filePath(named)));
        QVERIFY(!QFileInfo::exists(dir.filePath(named)));
        QVERIFY(QFileInfo::exists(dir.filePath(beside)));
        // A name that is not there deletes nothing and is no failure.
        QVERIFY(DeleteFiles(dir.filePath(named)));
        QVERIFY(QFileInfo::exists(dir.filePath(beside)));
    }

    // A file that cannot be deleted is a failure that names it.
    void deleteFilesReportsWhatStays()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("import");
        QDir().mkpath(folder);
        WriteBytes(folder + "/a.s2w", "x");
        TUndeletableFolder locked(folder);
        // The folder protection depends on the file system and rights where the tests run, so the
        // test is skipped where it cannot be set up.
        if (!locked.Ok())
            QSKIP("neither the immutable attribute nor permissions can protect a folder here");
        QStringList notDeleted;
        // Both the literal name and the mask fail, and each puts the remaining file's full path
        // into the list.
        QVERIFY(!DeleteFiles(folder + "/a.s2w", &notDeleted));
        QCOMPARE(notDeleted, QStringList{folder + "/a.s2w"});
        notDeleted.clear();
        QVERIFY(!DeleteFiles(folder + "/*.s2w", &notDeleted));
        QCOMPARE(notDeleted, QStringList{folder + "/a.s2w"});
        QVERIFY(QFileInfo::exists(folder + "/a.s2w"));
    }

    // The engine's English reaches the log after a Russian sentence with what and where, the
    // sentence chosen by the engine's code, never by the words of its text.
    void engineErrorsInRussian_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        // The head is built from the action and the place, followed by a colon. The Russian
        // sentence and the engine's text follow it.
        const QString head = Utf8("Изменения не записаны (база данных \"/x/velta.db\"): ");
        QTest::newRow("locked") << "database is locked" << 5 // SQLITE_BUSY
                                << head
                                       + Utf8("база данных занята другой программой (другим обменом, velta-admin или "
                                              "копированием); повторите, когда она закончит работу. Сообщение ядра "
                                              "базы данных: database is locked");
        QTest::newRow("disk, extended code")
            << "disk I/O error Unable to commit transaction" << (10 | (4 << 8)) // IOERR_WRITE
            << head
                   + Utf8("ошибка чтения или записи на диске: диск недоступен, повреждён или файл "
                          "занят. Сообщение ядра базы данных: disk I/O error Unable to commit transaction");
        // 2067 is 19 | (8 << 8): a constraint error, narrowed to a unique key.
        QTest::newRow("unique key") << "UNIQUE constraint failed: Person.PrnLID" << 2067 // CONSTRAINT_UNIQUE
                                    << head
                                           + Utf8("запись с таким ключом уже есть. Сообщение ядра базы данных: "
                                                  "UNIQUE constraint failed: Person.PrnLID");
        // Code 13 chooses the "no free space" sentence although the engine text speaks of a lock.
        QTest::newRow("the code decides, not the words") << "database is locked" << 13 // SQLITE_FULL
                                                         << head
                                                                + Utf8("на диске нет свободного места. Сообщение ядра "
                                                                       "базы данных: database is locked");
        // With code 1, a text reporting a syntax error gets the syntax sentence. The Cyrillic name
        // inside the statement does not change the choice.
        QTest::newRow("a statement's Russian words")
            << Utf8("near \"ФАМ\": syntax error") << 1
            << head
                   + Utf8(
                       "синтаксическая ошибка в операторе SQL. Сообщение ядра базы данных: near \"ФАМ\": syntax error");
        QTest::newRow("another statement fault")
            << "cannot start a transaction within a transaction" << 1
            << head
                   + Utf8("ошибка в операторе SQL или в схеме базы данных (нет такой таблицы или поля, синтаксическая "
                          "ошибка). Сообщение ядра базы данных: cannot start a transaction within a transaction");
        QTest::newRow("unknown code")
            << "something odd" << 999
            << head + Utf8("ядро базы данных сообщило об ошибке. Сообщение ядра базы данных: something odd");
        // Code 0 marks the program's own message. It follows the head unchanged, with no engine
        // sentence and no "Сообщение ядра" suffix.
        QTest::newRow("the program's own message")
            << Utf8("Файл базы данных не найден") << 0 << head + Utf8("Файл базы данных не найден");
        QTest::newRow("own message in Latin letters") << "velta.db: not found" << 0 << head + "velta.db: not found";
    }
    void engineErrorsInRussian()
    {
        QFETCH(QString, engine);
        QFETCH(int, code);
        QFETCH(QString, expected);
        QCOMPARE(EngineErrorMessage(Utf8("Изменения не записаны"), Utf8("база данных \"/x/velta.db\""), engine, code),
                 expected);
        // Through an operation's error: the log's "ОШИБКА!!! " line.
        QCOMPARE(ExchangeError(Utf8("Изменения не записаны"), Utf8("база данных \"/x/velta.db\""),
                               EDatabaseError(engine, code))
                     .Message(),
                 expected);
        // An exchange exception of the program's own passes through ExchangeError with its message
        // unchanged. The action and place ("x", "y") are not added.
        const ERplException own(Utf8("Прервано пользователем"));
        QCOMPARE(ExchangeError("x", "y", own).Message(), own.Message());
    }

    // A real engine error carries its code from SQLite through the statement that failed.
    void engineErrorCarriesItsCode()
    {
        TWorkstation ws;
        QSqlDatabase db = ws.Db();
        // Person row 1 exists, so inserting it again breaks the key.
        TDatabase::Exec(db, "insert into Person(PrnLID) values(1)");
        try {
            TDatabase::Exec(db, "insert into Person(PrnLID) values(1)");
            QFAIL("the second row was taken");
        } catch (const EDatabaseError& e) {
            // The code may arrive extended, so only its low byte is compared with 19, the
            // constraint error.
            QCOMPARE(e.EngineCode() & 0xff, 19); // SQLITE_CONSTRAINT
        }
        try {
            TDatabase::Exec(db, "select * from Nowhere");
            QFAIL("no error");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.EngineCode(), 1); // SQLITE_ERROR
        }
    }

    void archiveInVolumesReadBackWithLibzip()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("run");
        QDir().mkpath(folder);
        // Random bytes do not compress: three volumes.
        QByteArray big(3000000, 0);
        // A fixed seed gives the same 3000000 bytes on every run. Random bytes hardly compress, so
        // the archive is split into three volumes.
        QRandomGenerator rnd(7);
        for (char& c : big)
            c = char(rnd.bounded(256));
        WriteBytes(folder + "/Person.db", big);
        WriteBytes(folder + "/log.txt", Utf8("журнал\n").toUtf8());
        const QString comment = Utf8("000007_20050201000000_20050221143005_от ГП-1");
        // Returns 0 on success. The archive is written beside the run folder, and the archived
        // files are taken out of that folder.
        QCOMPARE(TArchiver::Archive(folder + "/", comment, "X.w2s"), 0);

        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList()); // archived files removed
        const QString archive = dir.filePath("X.w2s");
        QCOMPARE(TArchiver::Volumes(archive), QStringList({archive, archive + ".002", archive + ".003"}));
        // Every volume but the last is exactly VolumeSize bytes long.
        QCOMPARE(QFileInfo(archive).size(), TArchiver::VolumeSize);
        QCOMPARE(QFileInfo(archive + ".002").size(), TArchiver::VolumeSize);
        // The volumes are consecutive pieces of one ZIP file. Joining their bytes in order gives
        // an archive that libzip reads with its entries and comment.
        const TReadArchive r = ReadZip(ReadAll(archive) + ReadAll(archive + ".002") + ReadAll(archive + ".003"));
        QVERIFY(r.ok);
        QCOMPARE(r.comment, comment);
        QCOMPARE(r.entries.keys(), QStringList({"Person.db", "log.txt"}));
        QCOMPARE(r.entries["Person.db"], big);
        QCOMPARE(TArchiver::ReadArchiveComment(archive), comment);

        // Extraction joins the volumes and overwrites.
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        // An older log.txt is already in the target folder; extraction replaces it.
        WriteBytes(out + "/log.txt", "old");
        QCOMPARE(TArchiver::ExtractArchive(out, archive), 0);
        QCOMPARE(ReadAll(out + "/Person.db"), big);
        QCOMPARE(ReadAll(out + "/log.txt"), Utf8("журнал\n").toUtf8());

        // A missing volume leaves an archive that cannot be read.
        QFile::remove(archive + ".003");
        // Without the last volume the archive cannot be read at all: extraction returns 1 and the
        // comment comes back empty.
        QCOMPARE(TArchiver::ExtractArchive(out, archive), 1);
        QCOMPARE(TArchiver::ReadArchiveComment(archive), QString());
    }

    void archiverRefusals()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        // Missing, not a ZIP, truncated.
        QCOMPARE(TArchiver::ExtractArchive(out, dir.filePath("none.s2w")), 1);
        QCOMPARE(TArchiver::ReadArchiveComment(dir.filePath("none.s2w")), QString());
        WriteBytes(dir.filePath("text.s2w"), "this is no archive");
        QCOMPARE(TArchiver::ExtractArchive(out, dir.filePath("text.s2w")), 1);
        MakeServerArchive(dir.filePath("good.s2w"), "c", {{"A.db", {"create table A(x)", "insert into A values(1)"}}});
        const QByteArray good = ReadAll(dir.filePath("good.s2w"));
        // The last 30 bytes are cut off, where the ZIP's directory ends, so the archive is
        // refused.
        WriteBytes(dir.filePath("cut.s2w"), good.left(good.size() - 30));
        QCOMPARE(TArchiver::ExtractArchive(out, dir.filePath("cut.s2w")), 1);
        // An entry leading out of the folder: nothing at all is written.
        for (const char* evil : {"../evil.db", "/tmp/evil.db", "sub/../../evil.db"}) {
            // Each archive holds a good A.db besides the evil entry. Extraction checks every name
            // first, so not even A.db is written.
            MakeServerArchive(dir.filePath("evil.s2w"), "c", {{"A.db", {"create table A(x)"}}}, 0,
                              {{QString::fromLatin1(evil), "x"}});
            QCOMPARE(TArchiver::ExtractArchive(out, dir.filePath("evil.s2w")), 1);
            QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
        }
        QVERIFY(!QFileInfo::exists(dir.filePath("evil.db")));
    }

    void windowRunToOkWithLogAndGauge()
    {
        TWorkstation ws;
        MakeRegistry(ws.PolyFolder());
        ws.Info();
        int gaugeAtEnd = -1;
        TOperator op;
        const bool ok = op.Run([&] {
            return RunExchange([&] {
                return TRplThread::Create<TProbe>(false, ws.Info(), [&](TProbe& p) {
                    p.Say(Utf8("первая строка\r\nвторая строка"));
                    p.Say(QString());
                    p.Progress(1, 3);
                    // Position 5 with a maximum of 0 is shown as a full gauge, 100.
                    p.Progress(5, 0); // a maximum of 0 shows 100 %
                    InMainThread([&] {
                        // The gauge is read on the main thread while the run is still going,
                        // before the window can be closed.
                        gaugeAtEnd =
                            static_cast<TReplicator*>(Replicator())->findChild<QProgressBar*>("Gauge")->value();
                    });
                    p.Succeed();
                });
            });
        });
        QVERIFY(ok);
        QCOMPARE(op.title, Utf8("Проба"));
        // "\r\n" inside a message becomes "\n", and the empty message adds an empty line at the
        // end.
        QCOMPARE(op.log, Utf8("первая строка\nвторая строка\n"));
        QCOMPARE(gaugeAtEnd, 100);
        // The exchange log: the run's mark (the process id), date, time, "> ", the message;
        // line breaks kept, every line of the message with the run's mark.
        const QString mark = QString("[%1] ").arg(QCoreApplication::applicationPid());
        const QStringList lines = QString::fromUtf8(ReadAll(ws.Root() + "log.txt")).split('\n');
        // The first line of a message gets the mark, the moment and "> ". Later lines of the same
        // message get only the mark, and an empty message still gets its own dated line.
        QCOMPARE(lines.value(0), mark + Utf8("10.12.2026 10:00:00> первая строка"));
        QCOMPARE(lines.value(1), mark + Utf8("вторая строка"));
        QCOMPARE(lines.value(2), mark + Utf8("10.12.2026 10:00:00> "));
    }

    // The longest lines of a run (the folder of the files to send, the copy of the database)
    // wrap inside the log: read whole without scrolling sideways, in a window that fits the
    // screen.
    void windowWrapsLongLines()
    {
        TWorkstation ws;
        MakeRegistry(ws.PolyFolder());
        ws.Info();
        const QString folder = "/home/operator/velta/export/" + QString("очень_длинное_имя_папки_").repeated(4) + "/";
        bool wrapped = false, noSideways = false, fits = false;
        TOperator op;
        const bool ok = op.Run([&] {
            return RunExchange([&] {
                return TRplThread::Create<TProbe>(false, ws.Info(), [&](TProbe& p) {
                    p.Say(Utf8(RplText::FilesReadyIn) + folder);
                    p.Say(Utf8("Копия базы данных до замены справочников: ") + folder + "velta_20261210_100000.db");
                    InMainThread([&] {
                        auto* w = static_cast<TReplicator*>(Replicator());
                        auto* memo = w->findChild<QPlainTextEdit*>("MsgMemo");
                        QApplication::processEvents();
                        const QTextBlock first = memo->document()->firstBlock();
                        // The first log line is laid out on more than one line, and the horizontal
                        // scroll bar has nothing to scroll.
                        wrapped = first.layout() && first.layout()->lineCount() > 1;
                        noSideways = memo->horizontalScrollBar()->maximum() == 0;
                        // The window frame must fit inside the screen's available area.
                        fits = w->screen()->availableGeometry().contains(w->frameGeometry());
                        // When VELTA_SCREENSHOTS names a folder, a picture of the window is saved
                        // there.
                        if (const QString dir = qEnvironmentVariable("VELTA_SCREENSHOTS"); !dir.isEmpty())
                            w->grab().save(dir + "/exchange_window_long_lines.png");
                    });
                    p.Succeed();
                });
            });
        });
        QVERIFY(ok);
        QVERIFY(op.log.contains(folder));
        QVERIFY(wrapped);
        QVERIFY(noSideways);
        QVERIFY(fits);
    }

    void windowCancelledRun()
    {
        TWorkstation ws;
        MakeRegistry(ws.PolyFolder());
        ws.Info();
        std::atomic<bool> released{false};
        TOperator op;
        bool seenRunning = false, closeRefused = false;
        const bool ok = op.Run([&] {
            return RunExchange([&] {
                return TRplThread::Create<TProbe>(false, ws.Info(), [&](TProbe& p) {
                    p.Say("start");
                    // The operator presses "Отмена" and tries to close the window meanwhile.
                    InMainThread([&] {
                        auto* w = static_cast<TReplicator*>(Replicator());
                        auto* b = w->findChild<QPushButton*>("Button");
                        // While the run is going the button reads "Отмена" and the window refuses
                        // to close.
                        seenRunning = b->text() == Utf8("Отмена") && !w->CloseAllowed();
                        w->close();
                        closeRefused = w->isVisible();
                        // The click requests cancellation; the next Check inside the body throws,
                        // so released is never set.
                        b->click();
                    });
                    for (int i = 0; i < 1000; ++i)
                        p.Check();
                    released = true;
                    p.Succeed();
                });
            });
        });
        QVERIFY(!ok);
        QVERIFY(!released);
        QVERIFY(seenRunning);
        QVERIFY(closeRefused);
        // After cancellation the log ends with a separator and the interruption error; no further
        // body output appears.
        QCOMPARE(op.log, Utf8("start\n") + RplText::Separator + "\n" + RplText::ErrorPrefix + RplText::Interrupted);
    }

    void windowErrorRunAndTwoEmptyLinesBetweenRuns()
    {
        TWorkstation ws;
        MakeRegistry(ws.PolyFolder());
        // The script file's service information names workstation 42, but the operator works at
        // 43.
        ws.Info().WstGID = 43;
        WriteBytes(ws.ImportFolder() + "s.sql", "/*\n000042_20050221143000\n*/\nselect 1;\n");
        TDialogs::SetNextPath(ws.ImportFolder() + "s.sql");
        TOperator first;
        QVERIFY(!first.Run(RunScriptImport));
        QVERIFY(first.log.endsWith(Utf8(RplText::Separator) + "\n" + RplText::ErrorPrefix + RplText::OtherWorkstation));
        // The refused script stays in the import folder.
        QVERIFY(QFileInfo::exists(ws.ImportFolder() + "s.sql"));
        // An empty path stands for the file dialog being cancelled; the run ends as interrupted
        // under the script import title.
        TDialogs::SetNextPath(QString()); // the file dialog cancelled
        TOperator second;
        QVERIFY(!second.Run(RunScriptImport));
        QCOMPARE(second.title, Utf8(RplText::ScriptImportTitle));
        QVERIFY(second.log.endsWith(Utf8(RplText::ErrorPrefix) + RplText::Interrupted));
        const QString log = QString::fromUtf8(ReadAll(ws.Root() + "log.txt"));
        // Two empty lines separate the first run's last message from the second run's first dated
        // line, giving three line breaks.
        QVERIFY(log.contains(Utf8(RplText::OtherWorkstation)
                             + QString("\n\n\n[%1] 10.12.2026 10:00:00> ").arg(QCoreApplication::applicationPid())));
    }

    void refusedBeforeAnyWindow()
    {
        TWorkstation ws;
        ws.Info();
        // No registry: the exchange data module cannot be made.
        TOperator op;
        QVERIFY(!op.Run(RunExport));
        // The run ends before any exchange window opens, so the operator's log stays empty and
        // only an error box is shown.
        QVERIFY(op.log.isEmpty());
        QVERIFY(TDialogs::LastText().startsWith(Utf8("Нет доступа к базе данных поликлиники")));
        QCOMPARE(TDialogs::Asked().last().type, TBoxType::Error);
        // A server: nothing runs.
        MakeRegistry(ws.PolyFolder());
        // With IsServer set, export and both imports are refused with the same "not available"
        // text.
        ws.Info().WriteBool("Settings", "IsServer", true);
        for (auto entry : {RunExport, RunServerImport, RunScriptImport}) {
            TDialogs::ClearAsked();
            QVERIFY(!op.Run(entry));
            QCOMPARE(TDialogs::LastText(), Utf8(RplText::NotAvailable));
        }
    }
};

VELTA_TEST_MAIN(TestExchangeFramework)
#include "test_exchange_framework.moc"
