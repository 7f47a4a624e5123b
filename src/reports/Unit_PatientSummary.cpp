/*
 * Builds the one-page patient summary from the register and the patient's document history, and
 * from the command line writes it to a PDF. BuildPatientSummary reads the person and address, then
 * the TPatientHistory entries, and appends bands in page order: title, latest measurements, a
 * table of recent documents, conclusion, advice and a signature foot. Each helper in the anonymous
 * namespace appends one detail band. RunPatientSummaryCommand checks its arguments, opens the
 * folder's database read-only, looks up the polyclinic name and hands everything to
 * BuildPatientSummary.
 */
#include "reports/Unit_PatientSummary.h"
#include "base/Unit_Exceptions.h"
#include "data/Unit_Database.h"
#include "data/Unit_PatientHistory.h"
#include "data/Unit_PersonRegister.h"
#include "base/Unit_Clock.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QSqlQuery>

namespace {
// Every full-width band uses this width; Line's three cells, 70 + 80 + 40 mm, add up to it too.
constexpr double kWidth = 190;   // A4 portrait inside 10 mm margins
// With 14 entries in the history, the table starts at index 4 and prints the last 10.
constexpr int kHistoryRows = 10; // the latest documents printed

// An invalid or null date prints as an empty string, so a missing birth date or measurement date
// leaves its text blank.
QString DateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}
// Up to four significant digits in the default locale's notation, so 72.456 prints as 72.46 and
// 80.0 as 80.
QString Number(double v)
{
    return QLocale().toString(v, 'g', 4);
}

// The latest entry with the value, newest first.
template <class Has> const THistoryEntry* Latest(const QList<THistoryEntry>& entries, Has has)
{
    // Walks from the back of the list, so the entry found is the last one, in the order
    // TPatientHistory::Read returns, that passes the test; nullptr when none does, which the
    // callers print as not measured or skip.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (has(*it))
            return &*it;
    return nullptr;
}

// Appends one 7 mm row of three framed cells: the label, the value in bold and the date centred;
// an invalid date leaves the third cell empty but still framed.
void Line(TReportLayout& layout, const QString& label, const QString& value, const QDate& when = QDate())
{
    TReportBand band;
    band.height = 7;
    band.Add({0, 0, 70, 7}, label).Framed();
    band.Add({70, 0, 80, 7}, value).Framed().Bold();
    band.Add({150, 0, 40, 7}, when.isValid() ? DateText(when) : QString()).Framed().Center();
    layout.AddDetail(band);
}

void Heading(TReportLayout& layout, const QString& text)
{
    TReportBand band;
    band.height = 10;
    // The text starts 3 mm down the 10 mm band, leaving a gap above each section heading.
    band.Add({0, 3, kWidth, 7}, text).Bold().Size(13);
    layout.AddDetail(band);
}

void Paragraph(TReportLayout& layout, const QString& text, bool bold = false)
{
    TReportBand band;
    band.height = 7;
    band.Add({0, 0, kWidth, 7}, text).Wrap().Bold(bold).Top();
    // Lets the band take the height the wrapped text needs beyond the initial 7 mm, as long advice
    // or several diagnoses do.
    band.GrowToFit();
    layout.AddDetail(band);
}
} // namespace

TReportLayout BuildPatientSummary(QSqlDatabase& db, const TPatientSummaryInput& in)
{
    QSqlQuery q(db);
    // The left joins keep a patient with no address, city or street on record; those columns come
    // back null and AddressText gets empty strings.
    TDatabase::Prepare(q, "select p.PrnSurName, p.PrnName, p.PrnOtch, p.PrnDate, c.CityName, s.StrName, a.AdrHousNum, "
                          "a.AdrRoomNum from Person p left join Address a on a.AdrLID = p.AdrLID "
                          "left join City c on c.CityLID = a.CityLID left join Street s on s.StrLID = a.StrLID "
                          "where p.PrnLID = ?");
    q.bindValue(0, in.PrnLID);
    TDatabase::Exec(q);
    // No row means the identifier is not in Person; the exception ends the build before any layout
    // exists.
    if (!q.next())
        throw EDatabaseError(QStringLiteral("Пациент не найден в базе данных"));
    // simplified collapses the spaces left by an empty part, so a missing patronymic gives two
    // words with no trailing space.
    const QString name =
        QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(u' ').simplified();
    const QDate born = q.value(3).toDate();
    const QString address = TPersonRegister::AddressText(q.value(4).toString(), q.value(5).toString(),
                                                         q.value(6).toString(), q.value(7).toString());

    TReportLayout layout(TReportLayout::Portrait, {10, 10, 10, 10});
    layout.SetTitle(QStringLiteral("Памятка для пациента"));
    // The 30 mm title band holds the polyclinic line at 0–6 mm, the heading at 7–16, name and
    // birth date at 17–24 and the address at 24–30; without a polyclinic name its space stays
    // empty.
    TReportBand& title = layout.AddTitleBand(30);
    if (!in.Polyclinic.isEmpty())
        title.Add({0, 0, kWidth, 6}, in.Polyclinic).Center().Size(10);
    title.Add({0, 7, kWidth, 9}, QStringLiteral("ПАМЯТКА ДЛЯ ПАЦИЕНТА")).Center().Bold().Size(15);
    // The birth-year suffix is appended only for a valid birth date.
    title
        .Add({0, 17, kWidth, 7},
             name + (born.isValid() ? QStringLiteral(", ") + DateText(born) + QStringLiteral(" г. р.") : QString()))
        .Center()
        .Bold();
    title.Add({0, 24, kWidth, 6}, address).Center().Size(10);

    const QList<THistoryEntry> entries = TPatientHistory::Read(db, in.PrnLID);
    Heading(layout, QStringLiteral("Последние измерения"));
    // Each value comes from the latest entry that has it, so pressure and weight may come from
    // different documents; zero counts as not measured.
    const auto* pressure = Latest(entries, [](const THistoryEntry& e) { return e.Systolic > 0; });
    const auto* weight = Latest(entries, [](const THistoryEntry& e) { return e.Weight > 0; });
    const auto* height = Latest(entries, [](const THistoryEntry& e) { return e.Height > 0; });
    const auto* waist = Latest(entries, [](const THistoryEntry& e) { return e.Waist > 0; });
    Line(layout, QStringLiteral("Артериальное давление"),
         pressure ? QStringLiteral("%1/%2 мм рт. ст.").arg(pressure->Systolic).arg(pressure->Diastolic)
                  : QStringLiteral("не измерялось"),
         pressure ? pressure->Date : QDate());
    Line(layout, QStringLiteral("Вес"),
         weight ? Number(weight->Weight) + QStringLiteral(" кг") : QStringLiteral("не измерялся"),
         weight ? weight->Date : QDate());
    Line(layout, QStringLiteral("Рост"),
         height ? Number(height->Height) + QStringLiteral(" см") : QStringLiteral("не измерялся"),
         height ? height->Date : QDate());
    // The body-mass index of the latest document that measured both.
    const auto* both = Latest(entries, [](const THistoryEntry& e) { return e.Weight > 0 && e.Height > 0; });
    // Weight in kg over the square of height in metres, one decimal: 80 kg and 180 cm give 80 /
    // 1.8 / 1.8 = 24.69, printed 24.7. This row and the waist row are left out when nothing was
    // measured, unlike the three rows above.
    if (both)
        Line(layout, QStringLiteral("Индекс массы тела"),
             QLocale().toString(both->Weight / (both->Height / 100.0) / (both->Height / 100.0), 'f', 1), both->Date);
    if (waist)
        Line(layout, QStringLiteral("Окружность талии"), Number(waist->Waist) + QStringLiteral(" см"), waist->Date);

    // Without entries the table and its heading are omitted; the conclusion below then says there
    // were no examinations.
    if (!entries.isEmpty()) {
        Heading(layout, QStringLiteral("Давление и вес по обследованиям"));
        TReportBand head;
        head.height = 7;
        // The widths 40, 70, 45 and 35 mm match the rows below and sum to kWidth.
        head.Add({0, 0, 40, 7}, QStringLiteral("Дата")).Framed().Center().Bold();
        head.Add({40, 0, 70, 7}, QStringLiteral("Документ")).Framed().Center().Bold();
        head.Add({110, 0, 45, 7}, QStringLiteral("Давление")).Framed().Center().Bold();
        head.Add({155, 0, 35, 7}, QStringLiteral("Вес, кг")).Framed().Center().Bold();
        layout.AddDetail(head);
        // Starts at size minus kHistoryRows, or at 0 for shorter histories, and keeps the entries'
        // own order.
        for (int i = std::max(0, int(entries.size()) - kHistoryRows); i < entries.size(); ++i) {
            const THistoryEntry& e = entries[i];
            TReportBand row;
            row.height = 6;
            row.Add({0, 0, 40, 6}, DateText(e.Date)).Framed().Center().Size(11);
            // DtpGID 2 is labelled a screening card; any other value an examination sheet.
            row.Add({40, 0, 70, 6},
                    e.DtpGID == 2 ? QStringLiteral("карта скрининга") : QStringLiteral("лист обследования"))
                .Framed()
                .Size(11);
            // A dash marks a document with no pressure or weight, so every row keeps all four
            // cells.
            row.Add({110, 0, 45, 6},
                    e.Systolic > 0 ? QStringLiteral("%1/%2").arg(e.Systolic).arg(e.Diastolic) : QStringLiteral("—"))
                .Framed()
                .Center()
                .Size(11);
            row.Add({155, 0, 35, 6}, e.Weight > 0 ? Number(e.Weight) : QStringLiteral("—")).Framed().Center().Size(11);
            layout.AddDetail(row);
        }
    }

    Heading(layout, QStringLiteral("Заключение"));
    if (entries.isEmpty()) {
        Paragraph(layout, QStringLiteral("Обследований ещё не было."));
    } else {
        // The last entry is taken as the latest document, the same order Latest relies on.
        const THistoryEntry& last = entries.last();
        // The list asked for with 1 is used when it holds any diagnosis; only when it is empty is
        // the list for 0 read, and the heading line names which of the two conclusions is shown.
        QStringList expert = TPatientHistory::Diagnoses(db, last, 1);
        const bool byDoctor = !expert.isEmpty();
        const QStringList diagnoses = byDoctor ? expert : TPatientHistory::Diagnoses(db, last, 0);
        Paragraph(layout, QStringLiteral("По обследованию %1 (%2):")
                              .arg(DateText(last.Date), byDoctor ? QStringLiteral("заключение врача")
                                                                 : QStringLiteral("заключение компьютера")));
        // All diagnoses go into one bold paragraph, one per line; an empty list prints that no
        // deviations were found.
        Paragraph(layout, diagnoses.isEmpty() ? QStringLiteral("отклонений не выявлено") : diagnoses.join(u'\n'), true);
    }

    Heading(layout, QStringLiteral("Рекомендации врача"));
    // Advice of only whitespace counts as empty and prints a dash.
    const QString advice = in.Advice.trimmed();
    Paragraph(layout, advice.isEmpty() ? QStringLiteral("—") : advice);

    // The foot leaves 8 mm above a date on the left half and a blank signature line on the right
    // half.
    TReportBand foot;
    foot.height = 16;
    foot.Add({0, 8, 95, 7}, QStringLiteral("Дата: ") + DateText(in.Printed));
    foot.Add({95, 8, 95, 7}, QStringLiteral("Врач: ____________________"));
    layout.AddDetail(foot);
    return layout;
}

int RunPatientSummaryCommand(const QStringList& args)
{
    // The arguments are the folder, the patient identifier, the PDF path and optionally an advice
    // file; any other count throws with the usage text.
    if (args.size() != 3 && args.size() != 4)
        throw AppException(
            QStringLiteral("Использование: velta-admin patient-summary ПАПКА PRNLID ФАЙЛ.pdf [ФАЙЛ_РЕКОМЕНДАЦИЙ]"));
    bool ok = false;
    const int prnLID = args[1].toInt(&ok);
    // toInt fails on text and on values outside int; zero and negative identifiers are rejected as
    // well.
    if (!ok || prnLID <= 0)
        throw AppException(QStringLiteral("Неверный номер пациента: ожидается PrnLID, целое больше нуля"));
    TPatientSummaryInput in;
    in.PrnLID = prnLID;
    in.Printed = TClock::Today();
    if (args.size() == 4) {
        QFile advice(args[3]);
        // A file that cannot be opened or is over 64 KiB throws before the database is opened; the
        // bytes read are decoded as UTF-8.
        if (!advice.open(QIODevice::ReadOnly) || advice.size() > 64 * 1024)
            throw EFileError(QStringLiteral("Файл рекомендаций не прочитан (текст UTF-8 не более 64 КБ): ") + args[3]);
        in.Advice = QString::fromUtf8(advice.readAll());
    }
    TScopedConnection c(QStringLiteral("velta_admin_summary"), QDir(args[0]).filePath(QStringLiteral("velta.db")),
                        TDatabase::ReadOnly);
    QSqlQuery q(c.Db());
    // Of the hospitals reachable through a workstation and its operators, the one of the operator
    // with the highest UserLevel names the polyclinic; with no row Polyclinic stays empty and the
    // title omits that line.
    TDatabase::Exec(q, QStringLiteral("select h.MU from Hospital h join Workstation w on w.HspGID = h.HspGID "
                                      "join Operator o on o.WstGID = w.WstGID order by o.UserLevel desc limit 1"));
    if (q.next())
        in.Polyclinic = q.value(0).toString();
    // Releases the query's result before BuildPatientSummary reads through the same connection.
    q.finish();
    BuildPatientSummary(c.Db(), in).SaveToPdf(args[2]);
    // The confirmation goes to standard output only after SaveToPdf has returned.
    QTextStream(stdout) << QStringLiteral("Памятка записана в ") << args[2] << "\n";
    return 0;
}
