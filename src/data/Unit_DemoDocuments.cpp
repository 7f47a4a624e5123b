/*
 * Makes random examination documents for one demo patient. A profile fixes the patient's pressure
 * grade, habits, build and treatment. Each document, either a primary inspection sheet or a
 * screening card, is filled from that profile, given its computed conclusion and the expert
 * diagnoses, and saved through TDM; some documents are saved a second time as an edit. The shared
 * TClock is set to each document's moment while it is saved and is given back when the function
 * leaves. All draws come from the caller's generator, so their order decides every value.
 */
#include "data/Unit_DemoDocuments.h"
#include "base/Unit_Clock.h"
#include "data/Unit_DataModule.h"
#include "documents/Class_PIList.h"
#include "documents/Class_ScriningCard.h"
#include <cmath>

namespace {

// What stays the same for one patient across the documents: how high the pressure runs, the
// habits, whether it is treated.
struct TProfile {
    // Grade selects the row of the Pressure ranges and is the index walked over the age-band
    // weights. It runs from 0 to 4.
    int Grade = 0; // 0 optimal/normal, 1 high normal, 2..4 hypertension of grade 1..3
    bool Smoker = false, GaveUp = false, Drinks = false, Treated = false, HasLab = false;
    double Height = 170, Mass = 75;
    // These are MedPreparat identifiers from 1 to the number of medicines.
    int Medicine1 = 1, Medicine2 = 0; // 0: none
};

class TRandom {
public:
    explicit TRandom(QRandomGenerator& rnd) : m_rnd(rnd) {}
    // Both ends are included: Int(1, 3) gives 1, 2 or 3.
    int Int(int low, int high) { return low + int(m_rnd.bounded(high - low + 1)); }
    bool Chance(int percent) { return int(m_rnd.bounded(100)) < percent; }
    // Both ends are included in tenths: Tenths(19.5, 36) draws 195..360 and divides by ten.
    double Tenths(double low, double high) { return Int(int(low * 10), int(high * 10)) / 10.0; }
    // The result is 0 with 45% chance. Otherwise it is 1 in 60% of the remaining cases (33%
    // overall) and 2 in the remaining 22%.
    int TriState() { return Chance(45) ? 0 : Chance(60) ? 1 : 2; }
    // Picks one element of the array with equal chances.
    template <class T, size_t N> const T& Of(const T (&items)[N]) { return items[m_rnd.bounded(quint32(N))]; }

private:
    QRandomGenerator& m_rnd;
};

TProfile MakeProfile(TRandom& r, const TDemoPatient& p, const QDate& today, int medicines)
{
    TProfile f;
    const int age = p.Born.daysTo(today) / 365;
    // Older patients run higher.
    const int weights[5][5] = {
        {70, 15, 10, 4, 1}, {45, 20, 20, 10, 5}, {25, 20, 28, 17, 10}, {15, 15, 30, 25, 15}, {10, 10, 30, 28, 22}};
    // Age bands are 15 years wide from age 20. Age 50 gives (50-20)/15 = 2, the third row; under
    // 35 clamps to the first row and from 80 to the last.
    const int* w = weights[qBound(0, (age - 20) / 15, 4)];
    int roll = r.Int(0, 99);
    // Walks the cumulative weights. With the row {25,20,28,17,10}, a roll of 50 subtracts 25
    // (Grade 1, 25 left) and then 20 (Grade 2, 5 left), and stops because 5 < 28. Each row sums to
    // 100, and the Grade < 4 guard stops the walk at the last column.
    while (roll >= w[f.Grade] && f.Grade < 4)
        roll -= w[f.Grade++];
    f.Smoker = r.Chance(p.Male ? 35 : 12);
    f.GaveUp = !f.Smoker && r.Chance(15);
    f.Drinks = r.Chance(p.Male ? 55 : 30);
    // Only hypertension grades (2 to 4) can be treated.
    f.Treated = f.Grade >= 2 && r.Chance(55);
    f.HasLab = r.Chance(60);
    f.Height = p.Male ? r.Int(163, 192) : r.Int(150, 178);
    const double index = r.Tenths(19.5, 36); // body-mass index the weight is made from
    // Mass is the index times the squared height in centimetres. Index 24.0 and height 175 give
    // 735000/1000 = 735, which is 73.5 kg after rounding and dividing by ten.
    f.Mass = std::round(index * f.Height * f.Height / 1000.0) / 10.0;
    f.Medicine1 = r.Int(1, medicines);
    // The second medicine is the one after the first, wrapping round. With 16 medicines a first of
    // 16 gives a second of 1, so both differ whenever there is more than one medicine.
    f.Medicine2 = r.Chance(35) ? 1 + (f.Medicine1 % medicines) : 0;
    return f;
}

void Pressure(TRandom& r, int grade, int& sys, int& dia)
{
    const int ranges[5][4] = {
        {100, 129, 60, 84}, {130, 139, 85, 89}, {140, 159, 90, 99}, {160, 179, 100, 109}, {180, 215, 110, 125}};
    const int* g = ranges[grade];
    sys = r.Int(g[0], g[1]);
    // Diastolic stays at least 20 below systolic. A grade-0 systolic of 100 caps the diastolic at
    // 80.
    dia = qMin(r.Int(g[2], g[3]), sys - 20);
}

double LabCholesterol(TRandom& r)
{
    return r.Tenths(3.6, 7.8);
}
double LabGlucose(TRandom& r)
{
    return r.Tenths(3.9, 7.4);
}

// The doctor mostly agrees with the computer.
template <class Doc> void ExpertFromAuto(TRandom& r, Doc& doc)
{
    // AutoDiagnoses is a comma-separated code list. Each code becomes an expert diagnosis with 90%
    // chance.
    for (const QString& code : doc.AutoDiagnoses().split(u',', Qt::SkipEmptyParts))
        if (!r.Chance(10))
            doc.AddExpertDiagnosis(code);
}

void FillSheet(TRandom& r, const TProfile& f, const TDemoPatient& p, TPIList& s)
{
    int sys = 0, dia = 0;
    Pressure(r, f.Grade, sys, dia);
    s.SetObjCAD(sys);
    s.SetObjDAD(dia);
    s.SetObjGrowth(f.Height);
    // The mass differs by up to 2 kg from the profile in each document and stays within 34..200.
    s.SetObjMass(qBound(34.0, f.Mass + r.Int(-2, 2), 200.0));
    s.SetObjCircWst(qBound(60.0, double(r.Int(65, 118)), 250.0));
    s.SetObjCircTh(double(r.Int(88, 120)));
    // Complaints are more likely with hypertension grades.
    const bool complains = f.Grade >= 2 ? r.Chance(70) : r.Chance(20);
    if (complains) {
        s.SetHeadacheMorning(r.Chance(50));
        s.SetHeadacheEvening(r.Chance(30));
        s.SetCmpGiddine(r.Chance(40));
        s.SetCmpNoise(r.Chance(30));
        s.SetCmpFatig(r.Chance(50));
        s.SetCmpIrritab(r.Chance(30));
        s.SetCmpUrNight(r.Chance(20));
        s.SetCmpBrFast(r.Chance(25));
    }
    if (f.Treated) {
        s.SetPinPrepAD(true);
        s.SetMprGID1(f.Medicine1);
        // The dose comes from this list, not from the medicine's MprDose.
        s.SetMprDose1(double(r.Of({5, 10, 20, 25, 50})));
        s.SetMprFreq1(quint32(r.Int(1, 3)));
        if (f.Medicine2) {
            s.SetMprGID2(f.Medicine2);
            s.SetMprDose2(double(r.Of({2.5, 5.0, 10.0})));
            s.SetMprFreq2(1);
        }
    }
    s.SetHypMother(r.TriState());
    s.SetHypFather(r.TriState());
    s.SetInfMother(r.TriState());
    s.SetInfFather(r.TriState());
    s.SetInsMother(r.TriState());
    s.SetInsFather(r.TriState());
    s.SetDiabetMother(r.TriState());
    s.SetDiabetFather(r.TriState());
    // 1 is a smoker, 2 has given up, and 0 has never smoked; the card uses the same coding.
    s.SetSmoking(f.Smoker ? 1 : f.GaveUp ? 2 : 0);
    s.SetSpirits(f.Drinks ? r.Int(1, 3) : 0);
    if (f.HasLab) {
        s.SetAlsBlChol(LabCholesterol(r));
        s.SetAlsBlGluk(LabGlucose(r));
        s.SetAlsBlHb(double(p.Male ? r.Int(128, 165) : r.Int(112, 150)));
        s.SetAlsBlCOE(double(r.Int(3, 25)));
        s.SetAlsBlRed(r.Tenths(3.7, 5.4));
        if (r.Chance(50)) {
            // Albumin is zero in 80% of the urine tests.
            s.SetAlsUrAlbum(r.Chance(80) ? 0 : r.Tenths(0.1, 1.5));
            s.SetAlsUrLeucs(double(r.Int(0, 6)));
            s.SetAlsUrRed(double(r.Int(0, 3)));
        }
    }
    // ECG and eye changes appear only for grades 3 and 4.
    if (f.Grade >= 3 && r.Chance(35)) {
        s.SetEKGHemChng(true);
        s.SetEKGNegT(r.Chance(30));
        s.SetEyeAngGip(r.Chance(50));
    }
    // The dispensary value is 0 below grade 2.
    s.SetDispanser(qint16(f.Grade >= 2 ? r.Int(0, 2) : 0));
}

void FillCard(TRandom& r, const TProfile& f, const TDemoPatient& p, const QDate& day, TScriningCard& c)
{
    const int year = day.year();
    const int adultFrom = p.Born.year() + 18;
    // since(back) gives the year back years before the examination, never before the 18th-birthday
    // year nor after the examination year. Born 1980, examined 2010, back 20 gives 1990, which is
    // raised to 1998.
    const auto since = [&](int back) { return qBound(qMin(adultFrom, year), year - back, year); };
    c.SetFamilyStatus(r.Chance(65) ? 1 : r.Int(0, 2));
    c.SetPostLID(p.PosLID);
    // A PosLID of -1 or an invalid birth date leaves the occupation date unset.
    if (p.PosLID != -1 && p.Born.isValid()) {
        // The window asks for the day the occupation was taken up once there is one: a day
        // between the patient's eighteenth birthday and the examination.
        const QDate earliest = qMin(p.Born.addYears(18), day);
        // A patient under 18 on the examination day gets the examination day itself, since
        // earliest is then the day and the range is zero.
        c.SetPostDate(earliest.addDays(r.Int(0, int(earliest.daysTo(day)))).startOfDay());
    }
    if (f.Grade >= 2) {
        c.SetHyper(r.Chance(75) ? 1 : 2);
        // The year is asked only for the answer 1.
        if (c.Hyper() == 1)
            c.SetHyperDate(since(r.Int(1, 20)));
        c.SetADHi(1);
        c.SetADHiDate(since(r.Int(1, 15)));
    } else {
        c.SetHyper(0);
        c.SetADHi(f.Grade == 1 ? 2 : 0);
    }
    // A disease answered "да" has its year, as the window asks for it.
    using TSet = void (TScriningCard::*)(int);
    const std::pair<TSet, TSet> diseases[] = {{&TScriningCard::SetStenokardia, &TScriningCard::SetStenokardiaDate},
                                              {&TScriningCard::SetInfarct, &TScriningCard::SetInfarctDate},
                                              {&TScriningCard::SetInsult, &TScriningCard::SetInsultDate},
                                              {&TScriningCard::SetDiabet, &TScriningCard::SetDiabetDate},
                                              {&TScriningCard::SetPielonefrit, &TScriningCard::SetPielonefritDate},
                                              {&TScriningCard::SetYazva, &TScriningCard::SetYazvaDate}};
    for (const auto& [answer, year] : diseases) {
        // The answer is 0 with 88% chance, 1 with 7.2% chance (12% times 60%), and 2 otherwise.
        // Only 1 gets a year.
        const int value = r.Chance(88) ? 0 : r.Chance(60) ? 1 : 2;
        (c.*answer)(value);
        if (value == 1)
            (c.*year)(since(r.Int(1, 12)));
    }
    if (f.Treated) {
        c.SetPreparat(true);
        c.SetPrep1GID(f.Medicine1);
        c.SetPrep1Dose(double(r.Of({5, 10, 20, 25, 50})));
        c.SetPrep1Day(r.Int(1, 3));
        c.SetPrep1DayBack(r.Int(1, 30));
        if (f.Medicine2) {
            c.SetPrep2GID(f.Medicine2);
            c.SetPrep2Dose(double(r.Of({2.5, 5.0, 10.0})));
            c.SetPrep2Day(1);
            c.SetPrep2DayBack(r.Int(1, 60));
        }
    }
    // Eight family-history answers, each drawn with TriState.
    for (auto set : {&TScriningCard::SetMotherHyper, &TScriningCard::SetMotherInfarkt, &TScriningCard::SetMotherInsult,
                     &TScriningCard::SetMotherDiabet, &TScriningCard::SetFatherHyper, &TScriningCard::SetFatherInfarkt,
                     &TScriningCard::SetFatherInsult, &TScriningCard::SetFatherDiabet})
        (c.*set)(r.TriState());
    if (f.Drinks) {
        if (r.Chance(60)) {
            c.SetAlkBeer(true);
            c.SetAlkBeerFreq(r.Int(1, 4));
            c.SetAlkBeerCount(r.Of({0.5, 1.0, 2.0}));
        }
        if (r.Chance(45)) {
            c.SetAlkWine(true);
            c.SetAlkWineFreq(r.Int(1, 4));
            c.SetAlkWineCount(r.Of({0.2, 0.5}));
        }
        if (r.Chance(40)) {
            c.SetAlkVodka(true);
            c.SetAlkVodkaFreq(r.Int(1, 4));
            c.SetAlkVodkaCount(r.Of({0.05, 0.1, 0.2, 0.5}));
        }
    }
    c.SetSmoking(f.Smoker ? 1 : f.GaveUp ? 2 : 0);
    if (f.Smoker)
        c.SetSmokingSigarCount(r.Int(3, 30));
    if (f.GaveUp)
        c.SetSmokingBrosilLet(r.Int(1, 20));
    // Only smokers can have a cough.
    c.SetKashel(f.Smoker && r.Chance(40) ? r.Int(1, 2) : 0);
    // The Rose questionnaire: most have no chest pain; a few describe exertional angina.
    // Answered as the window asks: question 6 only when the pain goes after stopping, the
    // places of question 7 among the four shown, 8 and 9 after them.
    if (r.Chance(18)) {
        c.SetRous11(true);
        c.SetRous21(r.Chance(70));
        c.SetRous3(r.Chance(30));
        c.SetRous4(r.Int(1, 2));
        c.SetRous5(r.Int(1, 2));
        // Question 6 is answered only when question 5 is answered 1.
        if (c.Rous5() == 1)
            c.SetRous6(r.Int(1, 2));
        // The place codes are "3" in 70% of the cases, otherwise "1" or "34" with equal chance.
        c.SetRous7Where(r.Chance(70) ? QStringLiteral("3") : r.Chance(50) ? QStringLiteral("1") : QStringLiteral("34"));
        c.SetRous9Let(r.Int(1, 15));
    }
    const bool complains = f.Grade >= 2 ? r.Chance(70) : r.Chance(20);
    if (complains) {
        c.SetGolovaBolMorning(r.Chance(50));
        c.SetGolovokrugenie(r.Chance(40));
        c.SetGolovaShum(r.Chance(30));
        c.SetUtomlaemostHi(r.Chance(50));
        c.SetRazdrajHi(r.Chance(30));
        c.SetUrNight(r.Chance(20));
        c.SetOtdyshkaBystro(r.Chance(25));
    }
    c.SetRost(f.Height);
    c.SetMassa(qBound(34.0, f.Mass + r.Int(-2, 2), 200.0));
    c.SetKonstitutcia(r.Int(1, 3));
    c.SetJir(r.Int(1, 3));
    c.SetSizeGrud(double(r.Int(84, 118)));
    c.SetSizeTalia(double(r.Int(65, 118)));
    c.SetSizeBedra(double(r.Int(88, 120)));
    int sys = 0, dia = 0;
    Pressure(r, f.Grade, sys, dia);
    c.SetAD1Hi(sys);
    c.SetAD1Low(dia);
    // The second measurement is a systolic up to 8 lower than the first but at least 10 above the
    // diastolic, and a diastolic up to 5 lower but at least 30.
    c.SetAD2Hi(qMax(dia + 10, sys - r.Int(0, 8)));
    c.SetAD2Low(qMax(30, dia - r.Int(0, 5)));
    c.SetPuls(r.Int(58, 96));
    c.SetPulsType(r.Chance(92) ? 1 : 2);
    if (f.HasLab) {
        c.SetBloodGluk(LabGlucose(r));
        c.SetHolest(LabCholesterol(r));
        if (r.Chance(40)) {
            c.SetHolestLPVP(r.Tenths(2.0, 2.6));
            c.SetTrigliceridy(r.Tenths(0.6, 3.2));
        }
        c.SetGemoglobin(double(p.Male ? r.Int(128, 165) : r.Int(112, 150)));
    }
    c.SetDispanser(f.Grade >= 2 ? r.Int(0, 2) : 0);
}

// The computer conclusion as a save from the window gives it on the day the demo is made:
// the age in its rules is counted in the year of the computing, and saving a document
// ("обновить в базе") computes it again; the doctor mostly agrees with it.
template <class Doc> void Conclude(TRandom& r, Doc& doc, const QDate& born, const QDateTime& now)
{
    // The fixed time in force, which WriteDemoDocuments has set to the examination's moment, is
    // restored after the computing, so the save still happens at that moment.
    const QDateTime at = TClock::Fixed();
    TClock::SetFixed(now);
    doc.ComputeAutoDiagnoses(born);
    TClock::SetFixed(at);
    ExpertFromAuto(r, doc);
}

// Gives the clock back on every way out.
class TClockAt {
public:
    TClockAt() : m_before(TClock::Fixed()) {}
    ~TClockAt() { TClock::SetFixed(m_before); }
    void Set(const QDateTime& moment) { TClock::SetFixed(moment); }

private:
    QDateTime m_before;
};

} // namespace

// No document is written in 33% of the cases. Otherwise one is written in 70% and two in 30%.
int WriteDemoDocuments(TDM& dm, QRandomGenerator& rnd, const TDemoPatient& patient, const QDateTime& now, int medicines)
{
    TRandom r(rnd);
    // About two patients in three have been examined, some of them twice.
    const int count = r.Chance(33) ? 0 : r.Chance(70) ? 1 : 2;
    if (count == 0)
        return 0;
    const TProfile profile = MakeProfile(r, patient, now.date(), medicines);
    // The first possible day is the day after registration, but no more than 730 days ago.
    // Registration is at least 30 days ago, so first is never later than today.
    const QDate first = qMax(patient.Registered.date().addDays(1), now.date().addDays(-730));
    // With first 100 days ago, span is 99, so examinations fall from 100 days ago to yesterday.
    const int span = qMax(0, int(first.daysTo(now.date())) - 1);
    // The destructor gives the clock's previous fixed time back on return or on an exception.
    TClockAt clock;
    int written = 0;
    for (int d = 0; d < count; ++d) {
        const QDate day = first.addDays(r.Int(0, span));
        const QDateTime saved(day, QTime(r.Int(8, 16), r.Int(0, 59), r.Int(0, 59)));
        if (saved > now)
            continue;
        clock.Set(saved); // the year of the conclusion and the row stamp are the examination's
        const bool sheet = r.Chance(50);
        // An edit comes 0 to 20 days plus 10 to 120 minutes after the save. It is made only in 25%
        // of the cases and only when it lies before now.
        const QDateTime edited = saved.addDays(r.Int(0, 20)).addSecs(r.Int(600, 7200));
        const bool edit = r.Chance(25) && edited < now;
        // For example, patient 7's second document is numbered "7/2".
        const QString number = QStringLiteral("%1/%2").arg(patient.PrnLID).arg(d + 1);
        if (sheet) {
            TPIList s;
            s.Init();
            s.SetPrnLID(patient.PrnLID);
            s.SetDocDate(saved);
            s.SetDocNumber(number);
            FillSheet(r, profile, patient, s);
            Conclude(r, s, patient.Born, now);
            dm.InsertPrimaryInspection(s);
            if (edit) {
                clock.Set(edited);
                // The edit sets the dispensary value to 1 for grades 2 and up, otherwise 0, and
                // saves at the edit's moment.
                s.SetDispanser(qint16(profile.Grade >= 2 ? 1 : 0));
                dm.UpdatePrimaryInspection(s);
            }
        } else {
            TScriningCard c;
            c.Init();
            c.SetPrnLID(patient.PrnLID);
            c.SetDocDate(saved);
            c.SetDocNumber(number);
            FillCard(r, profile, patient, day, c);
            Conclude(r, c, patient.Born, now);
            dm.InsertScriningCard(c);
            if (edit) {
                clock.Set(edited);
                c.SetDispanser(profile.Grade >= 2 ? 1 : 0);
                dm.UpdateScriningCard(c);
            }
        }
        // Counts the saved documents. A second save as an edit does not add to the count.
        ++written;
    }
    return written;
}
