/*
 * Fills a database with a seeded random register and recounts summary reports by walking patients
 * one at a time, so a report's numbers can be compared with an independent count. Generate writes
 * cities, streets and areas, then one address and one person per patient, then documents, each
 * with a row in the sheet or card table and sometimes a diagnosis. WalkReport gives each report
 * number its counter conditions for the two document kinds, and TWalkParams holds the report's
 * parameters. Walk builds one prepared query per kind from both and runs it on each patient's
 * earliest document in the period.
 */
#pragma once
// Report data for the tests and the report benchmark: a generated register with what breaks
// counting (dates shared by several documents, empty fields, both kinds of documents, many
// documents per patient inside and outside the period, area codes with leading zeros and
// areas without a code, several cities, both sexes, ages on the bounds), and a plain
// per-patient walk of the summary reports that follows the reports' description step by
// step: every patient with a document, his earliest document of the period, its row, the
// base filter and each counter's condition tested on that row.
#include "data/Unit_Database.h"
#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <vector>

namespace ReportData {

// Cities 1..3 (3 is another town), areas with codes "1", "2", "05", "5", "12" and one without.
inline void Generate(QSqlDatabase& db, int patients, int documents, quint32 seed = 7)
{
    // The seed fixes the whole random sequence, so the same seed, patients and documents always
    // give the same register and the same counts.
    QRandomGenerator rnd(seed);
    // Every insert below runs inside this one transaction, which is committed only at the end.
    TDatabase::Transaction(db);
    QSqlQuery q(db);
    TDatabase::Exec(q, "insert into City(CityLID, CityName) values (1, 'ГОРОДСК'), (2, 'ЗАРЕЧЬЕ'), (3, 'ДАЛЬНИЙ')");
    TDatabase::Exec(q, "insert into Street(StrLID, StrName, CityLID) values (1, 'УЛ. ЛЕСНАЯ', 1), (2, 'УЛ. МИРА', 2), "
                       "(3, 'УЛ. ПОЛЕВАЯ', 3)");
    TDatabase::Exec(q, "insert into RegistrationArea(AreaLID, AreaCode, HspGID) values "
                       "(1, '1', 1), (2, '2', 1), (3, '05', 1), (4, '5', 1), (5, '12', 1), (6, null, 1)");
    QSqlQuery a(db), p(db), d(db), pi(db), sc(db), diag(db);
    // :c fills both CityLID and StrLID, so street n always lies in city n, the address's own city.
    TDatabase::Prepare(
        a, "insert into Address(AdrLID, AdrHousNum, AdrRoomNum, CityLID, StrLID) values (:id, :h, :r, :c, :c)");
    // Person and address share the id, so patient i lives at address i; the first name and
    // patronymic are the same for everyone.
    TDatabase::Prepare(p, "insert into Person(PrnLID, PrnSurName, PrnName, PrnOtch, PrnSex, PrnDate, AreaLID, AdrLID) "
                          "values (:id, :sn, 'ИВАН', 'ИВАНОВИЧ', :sex, :birth, :area, :id)");
    TDatabase::Prepare(d, "insert into Document(DocLID, DocDate, DtpGID, PrnLID) values (:id, :date, :kind, :prn)");
    TDatabase::Prepare(pi,
                       "insert into PrimaryInspection(DocLID, ObjCAD, ObjDAD, PinPrepAD, Dispanser, Smoking, Spirits, "
                       "IndexKetle, AlsBlChol, AlsBlGluk, AlsUrAlbum, EKGNegT, HypFather, CrDate) "
                       "values (:id, :hi, :lo, :prep, :disp, :smk, :alc, :ik, :chol, :gluk, :alb, :ekg, :fam, :cr)");
    TDatabase::Prepare(sc,
                       "insert into ScriningCard(DocLID, ADSredHi, ADSredLow, Preparat, Dispanser, Smoking, AlkWine, "
                       "IndexKetle, Holest, BloodGluk, COE, MotherDiabet, CrDate) "
                       "values (:id, :hi, :lo, :prep, :disp, :smk, :alc, :ik, :chol, :gluk, :alb, :fam, :cr)");
    // Every added diagnosis has code 9 and type 1; only the document id varies.
    TDatabase::Prepare(diag, "insert into PrimDiag(DiagGID, DocLID, DiagType) values (9, :id, 1)");
    const QDate today(2026, 12, 10);
    const QDate first(2025, 1, 1);
    // The days from the first document date to today; every document date falls within them.
    const int span = int(first.daysTo(today));
    // maybe(p, v) gives a null QVariant with chance p in 100: bounded(100) yields 0..99, so p = 5
    // nulls the draws 0..4. The argument v is built before the call, so its own random draws are
    // taken either way and the sequence does not depend on which values come out null.
    auto maybe = [&](int percentNull, const QVariant& v) {
        return int(rnd.bounded(100)) < percentNull ? QVariant() : v;
    };
    for (int i = 1; i <= patients; ++i) {
        const int city = 1 + int(rnd.bounded(3));
        a.bindValue(":id", i);
        a.bindValue(":h", QString::number(1 + rnd.bounded(90)));
        // One address in three gets an empty room text.
        a.bindValue(":r", rnd.bounded(3) == 0 ? QString() : QString::number(rnd.bounded(200)));
        a.bindValue(":c", city);
        TDatabase::Exec(a);
        // Ages: around the bounds 10 and 70 for one in four, anywhere otherwise.
        QDate birth;
        // Cases 0 and 1 of eight put the birth within a year either side of exactly 70 or 10 years
        // before today: bounded(730) = 0 gives 365 days before that mark, and 729 gives 364 days
        // after it.
        switch (rnd.bounded(8)) {
        case 0:
            birth = today.addYears(-70).addDays(int(rnd.bounded(730)) - 365);
            break;
        case 1:
            birth = today.addYears(-10).addDays(int(rnd.bounded(730)) - 365);
            break;
        default:
            // Anywhere from today back to about 90 years.
            birth = today.addDays(-int(rnd.bounded(90 * 365)));
            break;
        }
        p.bindValue(":id", i);
        p.bindValue(":sn", QString("ФАМИЛИЯ%1").arg(i));
        // Sex is 0 or 1 and null for about 3 patients in 100; the birth date is null for about 2
        // in 100, which makes the walk's Age null.
        p.bindValue(":sex", maybe(3, int(rnd.bounded(2))));
        p.bindValue(":birth", maybe(2, birth.toString("yyyy-MM-dd")));
        // Area 1..6 evenly, so about one patient in six is in the area without a code.
        p.bindValue(":area", 1 + int(rnd.bounded(6)));
        TDatabase::Exec(p);
    }
    for (int id = 1; id <= documents; ++id) {
        // The owner is drawn from all patients, so some get several documents and some get none.
        const int prn = 1 + int(rnd.bounded(patients));
        // 1 writes a sheet (PrimaryInspection), 2 a card (ScriningCard).
        const int kind = 1 + int(rnd.bounded(2));
        // Dates on few distinct days, so that a patient's documents often share one.
        const QDate date = first.addDays(int(rnd.bounded(span / 7)) * 7);
        d.bindValue(":id", id);
        d.bindValue(":date", date.toString("yyyy-MM-dd"));
        d.bindValue(":kind", kind);
        d.bindValue(":prn", prn);
        TDatabase::Exec(d);
        // The two insert statements share most placeholder names, so one set of bindings below
        // serves either kind.
        QSqlQuery& t = kind == 1 ? pi : sc;
        // Pressure 100..209 over 60..119, so readings fall on both sides of 140/90 and in each
        // grade band of 140, 160, 180 and 90, 100, 110.
        const int hi = 100 + int(rnd.bounded(110));
        const int lo = 60 + int(rnd.bounded(60));
        t.bindValue(":id", id);
        t.bindValue(":hi", maybe(5, hi));
        t.bindValue(":lo", maybe(5, lo));
        // Treated in about one document in three, and null in 5 in 100.
        t.bindValue(":prep", maybe(5, int(rnd.bounded(3) == 0)));
        t.bindValue(":disp", maybe(10, int(rnd.bounded(3))));
        t.bindValue(":smk", maybe(10, int(rnd.bounded(2))));
        t.bindValue(":alc", maybe(10, int(rnd.bounded(3))));
        // Index 17.0..32.9 in steps of 0.1, reaching both 19.0 and 24.9; cholesterol 4.0..7.9 and
        // glucose 4.0..6.9 are each null in 20 in 100.
        t.bindValue(":ik", maybe(10, 17.0 + rnd.bounded(160) / 10.0));
        t.bindValue(":chol", maybe(20, 4.0 + rnd.bounded(40) / 10.0));
        t.bindValue(":gluk", maybe(20, 4.0 + rnd.bounded(30) / 10.0));
        // 0.0, 0.1 or 0.2, so a zero that is not null also occurs; null in half the documents.
        t.bindValue(":alb", maybe(50, rnd.bounded(3) / 10.0));
        t.bindValue(":ekg", maybe(20, int(rnd.bounded(4) == 0)));
        t.bindValue(":fam", maybe(20, int(rnd.bounded(4) == 0)));
        // One row in ten is stamped 0 to 2 days after its document date and the rest on the date
        // itself, at a random hour and minute padded to two digits.
        const QDate made = rnd.bounded(10) == 0 ? date.addDays(int(rnd.bounded(3))) : date;
        t.bindValue(":cr", QString("%1 %2:%3:00")
                               .arg(made.toString("yyyy-MM-dd"))
                               .arg(rnd.bounded(24), 2, 10, QChar('0'))
                               .arg(rnd.bounded(60), 2, 10, QChar('0')));
        TDatabase::Exec(t);
        // About one sheet in four gets a diagnosis; cards get none.
        if (kind == 1 && rnd.bounded(4) == 0) {
            diag.bindValue(":id", id);
            TDatabase::Exec(diag);
        }
    }
    TDatabase::Commit(db);
}

// The counters of a summary report as the walk needs them: for each document kind the
// table, its alias and the columns the conditions read, the conditions in the report's
// order (each tested on top of the base filter), and whether an area without code counts.
struct TWalkReport {
    // Parallel to cardConditions: Walk sizes its result by this list and reads card rows at the
    // same positions, so both lists must hold the same number of conditions, as every case below
    // does.
    QStringList sheetConditions;
    QStringList cardConditions;
    // When set, a person whose area has a null code passes the area filter whatever codes are
    // asked.
    bool areaNullCounts = false;
};

// An unknown report number gives an empty report, whose walk counts only the total.
inline TWalkReport WalkReport(int report)
{
    // A raised reading or treatment: 150/80 passes, and 130/85 without treatment does not.
    const QString hs = "PI.ObjCAD >= 140 or PI.ObjDAD >= 90 or PI.PinPrepAD=1";
    const QString hc = "SC.ADSredHi >= 140 or SC.ADSredLow >= 90 or SC.Preparat=1";
    switch (report) {
    case 1:
        // Any listed field non-zero or flag set, then Dispanser 2, then Dispanser 1: three
        // counters for each kind.
        return {{"PI.AlsUrAlbum<>0 or PI.AlsUrRed<>0 or PI.AlsUrLeucs<>0 or PI.AlsBlHb<>0 or PI.AlsBlCOE<>0 or "
                 "PI.AlsBlRed<>0 or PI.AlsBlChol<>0 or PI.AlsBlGluk<>0 or PI.EKGHemChng=1 or PI.EKGDeprSt=1 or "
                 "PI.EKGNegT=1 or PI.EyeAngGip=1 or PI.EyeAngAter=1",
                 "PI.Dispanser=2", "PI.Dispanser=1"},
                {"SC.BloodGluk<>0 or SC.Holest<>0 or SC.HolestLPVP<>0 or SC.Trigliceridy<>0 or SC.Gemoglobin<>0 or "
                 "SC.Eritrocity<>0 or SC.COE<>0",
                 "SC.Dispanser=2", "SC.Dispanser=1"}};
    case 2:
        // Two counters: the pressure condition, and treatment alone.
        return {{hs, "PI.PinPrepAD=1"}, {hc, "SC.Preparat=1"}};
    // Fourteen counters per kind: the four factors, pressure, each factor with pressure, no
    // pressure, and each factor without it.
    case 3: {
        TWalkReport r;
        r.areaNullCounts = true;
        const QStringList s = {"PI.Smoking=1", "PI.Spirits>=1", "PI.IndexKetle>24.9", "PI.IndexKetle<19.0"};
        const QStringList c = {"SC.Smoking=1", "SC.AlkBeer=1 or SC.AlkWine=1 or SC.AlkVodka=1", "SC.IndexKetle>24.9",
                               "SC.IndexKetle<19.0"};
        r.sheetConditions = s;
        r.cardConditions = c;
        r.sheetConditions << hs;
        r.cardConditions << hc;
        for (const QString& f : s)
            r.sheetConditions << "(" + hs + ") and (" + f + ")";
        for (const QString& f : c)
            r.cardConditions << "(" + hc + ") and (" + f + ")";
        r.sheetConditions << "not (" + hs + ")";
        r.cardConditions << "not (" + hc + ")";
        for (const QString& f : s)
            r.sheetConditions << "not (" + hs + ") and (" + f + ")";
        for (const QString& f : c)
            r.cardConditions << "not (" + hc + ") and (" + f + ")";
        return r;
    }
    // Seven counters per kind: pressure, then for each grade the grade and the grade with
    // treatment.
    case 4: {
        TWalkReport r;
        r.areaNullCounts = true;
        for (const QString& k : {QString("PI"), QString("SC")}) {
            const QString cad = k == "PI" ? "PI.ObjCAD" : "SC.ADSredHi";
            const QString dad = k == "PI" ? "PI.ObjDAD" : "SC.ADSredLow";
            const QString prep = k == "PI" ? "PI.PinPrepAD=1" : "SC.Preparat=1";
            const QString h = QString("(%1>=140 or %2>=90 or %3)").arg(cad, dad, prep);
            // A grade goes by the higher reading: 150/105 fails g1 because 105 is not below 100,
            // and passes g2 since 150<180 and 105<110; the upper bounds keep the three grades
            // apart.
            const QString g1 = QString("(%1>=140 or %2>=90) and %1<160 and %2<100").arg(cad, dad);
            const QString g2 = QString("(%1>=160 or %2>=100) and %1<180 and %2<110").arg(cad, dad);
            const QString g3 = QString("(%1>=180 or %2>=110)").arg(cad, dad);
            QStringList& list = k == "PI" ? r.sheetConditions : r.cardConditions;
            list << h;
            for (const QString& g : {g1, g2, g3})
                list << h + " and " + g << h + " and " + g + " and " + prep;
        }
        return r;
    }
    }
    return {};
}

struct TWalkParams {
    // -1 means any city.
    int cityLID = -1;
    QStringList areaCodes; // the codes the area list gives
    QDate start, stop;
    // Inclusive bounds on the age in fractional years.
    int ageMin = 10, ageMax = 70;
    // 0 or 1 filters by sex; any other value, such as 2, takes both.
    int sex = 2;
};

// [0] the total, then one count per condition.
inline std::vector<int> Walk(QSqlDatabase& db, int report, const TWalkParams& w)
{
    const TWalkReport r = WalkReport(report);
    // One slot for the total, plus one per sheet condition; card conditions fill the same slots.
    std::vector<int> counts(size_t(r.sheetConditions.size()) + 1, 0);
    QSqlQuery persons(db);
    // Patients with at least one document of any date; whether one falls in the period is decided
    // per patient below.
    TDatabase::Exec(persons, "select distinct Person.PrnLID from Person,Document where Person.PrnLID=Document.PrnLID");
    QSqlQuery first(db);
    // The earliest document in the period; documents sharing that date go by the lowest DocLID, so
    // exactly one is chosen. Dates compare as yyyy-MM-dd text, which orders like the dates
    // themselves.
    TDatabase::Prepare(first, "select DocLID,DocDate,DtpGID from Document where PrnLID=:prn and DocDate>=:start "
                              "and DocDate<=:stop order by DocDate, DocLID");
    QStringList areaItems;
    // Each code becomes a quoted SQL literal with inner quotes doubled, so x'y becomes 'x''y';
    // codes compare as text, so '05' and '5' are different areas.
    for (const QString& code : w.areaCodes)
        areaItems << "'" + QString(code).replace("'", "''") + "'";
    QString area = "RA.AreaCode in (" + areaItems.join(',') + ")";
    // With no codes, no coded area passes; only areas without a code can, and only if the report
    // counts them.
    if (w.areaCodes.isEmpty())
        area = "1=0";
    if (r.areaNullCounts)
        area = "(" + area + " or RA.AreaCode is null)";
    QString filter;
    // CityLID and the other names in the filter are columns of the inner select's row.
    if (w.cityLID != -1)
        filter += QString("CityLID=%1 and ").arg(w.cityLID);
    if (w.sex == 0 || w.sex == 1)
        filter += QString("PrnSex=%1 and ").arg(w.sex);
    // Age is the days from birth to the document divided by 365.0: a patient 70 years and 100 days
    // old has Age above 70.2 and fails Age<=70. A null birth date gives a null Age, so the filter
    // fails.
    filter += QString("Age>=%1 and Age<=%2 and DocDate>='%3' and DocDate<='%4'")
                  .arg(w.ageMin)
                  .arg(w.ageMax)
                  .arg(w.start.toString("yyyy-MM-dd"), w.stop.toString("yyyy-MM-dd"));
    // One prepared query per kind, index 0 for sheets and 1 for cards, built once and re-run for
    // each patient.
    QSqlQuery row[2] = {QSqlQuery(db), QSqlQuery(db)};
    for (int k = 0; k < 2; ++k) {
        const QStringList& conditions = k == 0 ? r.sheetConditions : r.cardConditions;
        // Column 0 is the filter alone and column i is the filter with condition i; a condition on
        // a null field is not true, so it gives 0.
        QStringList tests{QString("case when %1 then 1 else 0 end").arg(filter)};
        for (const QString& c : conditions)
            tests << QString("case when %1 and (%2) then 1 else 0 end").arg(filter, c);
        const QString table = k == 0 ? "PrimaryInspection PI" : "ScriningCard SC";
        const QString alias = k == 0 ? "PI" : "SC";
        // The row of the document, then the filter and conditions on it.
        TDatabase::Prepare(
            row[k], QString("select %1 from (select RA.AreaCode, Per.PrnLID, "
                            "(julianday(Doc.DocDate)-julianday(Per.PrnDate))/365.0 as Age, Doc.DocDate, "
                            "Per.PrnSex, City.CityName, City.CityLID, %2.* "
                            "from RegistrationArea RA, Person Per, Document Doc, Address Ad, City, %3 "
                            "where Per.PrnLID=Doc.PrnLID and Per.AreaLID=RA.AreaLID and Doc.DocLID=%2.DocLID "
                            "and Per.AdrLID=Ad.AdrLID and Ad.CityLID=City.CityLID and Doc.DocLID=:doc and %4) %2")
                        .arg(tests.join(", "), alias, table, area));
    }
    // A patient counts only through his earliest document in the period: if that one fails the
    // filter, a later one that would pass is not tried.
    while (persons.next()) {
        first.bindValue(":prn", persons.value(0));
        first.bindValue(":start", w.start.toString("yyyy-MM-dd"));
        first.bindValue(":stop", w.stop.toString("yyyy-MM-dd"));
        TDatabase::Exec(first);
        if (!first.next())
            continue;
        const int kind = first.value(2).toInt();
        // Kinds other than sheet and card are skipped.
        if (kind != 1 && kind != 2)
            continue;
        QSqlQuery& q = row[kind - 1];
        q.bindValue(":doc", first.value(0));
        TDatabase::Exec(q);
        // Counted only when the row exists and passes the filter; then every column adds its 0 or
        // 1.
        if (q.next() && q.value(0).toInt() == 1)
            for (size_t i = 0; i < counts.size(); ++i)
                counts[i] += q.value(int(i)).toInt();
        // Both results are released before the statements are bound again for the next patient.
        q.finish();
        first.finish();
    }
    return counts;
}

} // namespace ReportData
