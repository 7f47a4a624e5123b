/*
 * Edits one primary inspection sheet of a patient. The controls show the TPIList held in m_sheet,
 * and TFieldCommits writes each control's value back into the sheet when focus leaves it. Opening
 * loads the sheet (a blank one when docLID is 0), redraws every control from it and fills the
 * patient header from the data module. Each change notification of the sheet calls Refresh. A
 * value typed but not yet committed is therefore overwritten by anything that changes the sheet.
 * Reaching the result page checks the medicines and computes the automatic diagnoses. The two
 * saves insert or update through the data module and end the dialog with SavedAsNew or SavedOver.
 */
#include "ui/form_primary_inspection.h"
#include "ui/Widget_FocusReturn.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "ui/Widget_ControlUtils.h"
#include "ui/Widget_DateInput.h"
#include "data/Unit_DataModule.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/Widget_DocumentControls.h"
#include "ui_form_primary_inspection.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>

namespace {
// A sheet the database refused: said before the engine's own message.
const char* const kInsertFailed = "Произошла ошибка при попытке записи новых данных. Обратитесь к разработчику.";
const char* const kUpdateFailed = "Произошла ошибка при попытке обновить данные. Обратитесь к разработчику.";
const char* const kTitle = "Лист первичного обследования : ";
const char* const kNoMedicine = "Не указан гипотензивный препарат";
// %1 is replaced by the medicine row, 1 or 2.
const char* const kNoDose = "Не указана дозировка препарата №%1";

// Tab indexes of pcMain: the page holding the medicines, and the conclusion page.
constexpr int kPageComplaints = 1;
constexpr int kPageResult = 4;

// A medicine row's identifier in the sheet: not above 0 means none.
constexpr int kNoMedicineId = -1;

// The expert diagnosis boxes and the diagnosis each stands for (10 has no box).
struct TExpertBox {
    // A pointer to member lets the table be built without a form. Each form reaches its own box
    // through ui.get()->*box.
    QCheckBox* Ui::PrimaryInspectionForm::*box;
    const char* code;
};
const TExpertBox kExpertBoxes[] = {
    {&Ui::PrimaryInspectionForm::chbRes1, "9"},  {&Ui::PrimaryInspectionForm::chbRes2, "11"},
    {&Ui::PrimaryInspectionForm::chbRes3, "12"}, {&Ui::PrimaryInspectionForm::chbRes4, "13"},
    {&Ui::PrimaryInspectionForm::chbRes5, "14"}, {&Ui::PrimaryInspectionForm::chbRes6, "15"},
};

bool InList(const QString& list, const QString& code)
{
    // Each code must have a comma on both sides. ",9,12," finds "12", but "12,9" misses "12"
    // because it has no leading comma. The commas also keep "1" from matching inside ",11,".
    return list.contains(u',' + code + u',');
}

// Times a day are counted: a minus sign is no digit either.
int GetCountValue(QLineEdit* edit)
{
    // A value below 0 throws AppException with the digits-only message. Values of 0 and above pass
    // through.
    const int v = GetIntValue(edit);
    if (v < 0)
        throw AppException(QStringLiteral("Вводите только цифры!"));
    return v;
}

bool Empty(const QLineEdit* edit)
{
    // A field holding only spaces counts as empty.
    return edit->text().trimmed().isEmpty();
}
} // namespace

TPrimaryInspectionForm::TPrimaryInspectionForm(QWidget* parent)
    : TCommonForm(parent),
      ui(std::make_unique<Ui::PrimaryInspectionForm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("PrimaryInspectionForm"));
    SetTypedDateInput(ui->edInspectionDate);
    ui->edInspectionDate->setDate(TClock::Today());
    // The date that is not today is only watched while the sheet has never been stored (DocLID 0).
    WatchNotToday(ui->edInspectionDate, [this] { return m_sheet.DocLID() == 0; });

    for (QLineEdit* e : {ui->edListNo, ui->edListCode, ui->edLpuName, ui->edRegionName, ui->edCity, ui->edCityReg,
                         ui->edStreet, ui->edHouse, ui->edFlat, ui->edPhone})
        SetUpperCaseInput(e);

    // The heredity boxes take three states (yes, no, unknown), shown by the legend boxes and read
    // as ints by TriStateOf.
    for (QCheckBox* b : {ui->chbMotherHyper, ui->chbMoterInfarct, ui->chbMotherInsult, ui->chbMotherDiabet,
                         ui->chbFatherHyper, ui->chbFatherInfarct, ui->chbFatherInsult, ui->chbFatherDiabet})
        MakeTriState(b);
    SetTriStateLegend(ui->chbLegendYes, ui->chbLegendNo, ui->chbLegendUnknown);

    // Each group holds boxes of which one stands ticked, each carrying its value: smoking 0–2,
    // spirits 0–3, dispensary 0–2.
    m_smoking = new TOneOfGroup(this);
    m_smoking->Add(ui->chbSmoking0, 0);
    m_smoking->Add(ui->chbSmoking1, 1);
    m_smoking->Add(ui->chbSmoking2, 2);
    m_spirits = new TOneOfGroup(this);
    m_spirits->Add(ui->chbSpirt0, 0);
    m_spirits->Add(ui->chbSpirt1, 1);
    m_spirits->Add(ui->chbSpirt2, 2);
    m_spirits->Add(ui->chbSpirt3, 3);
    m_dispanser = new TOneOfGroup(this);
    m_dispanser->Add(ui->chbDisp1, 0);
    m_dispanser->Add(ui->chbDisp2, 1);
    m_dispanser->Add(ui->chbDisp3, 2);

    // Two medicine rows, numbered 1 and 2 by the other methods.
    m_medicines = new TMedicineBlock(this);
    m_medicines->AddRow(ui->edPrep1, ui->edPrep1Dose, ui->edPrep1DayDoseCount);
    m_medicines->AddRow(ui->edPrep2, ui->edPrep2Dose, ui->edPrep2DayDoseCount);
    connect(ui->chbPreparations, &QCheckBox::toggled, this, &TPrimaryInspectionForm::chbPreparationsToggled);
    // The panel stays hidden until the box is ticked. Refresh ticking it from the sheet shows the
    // panel through the toggled signal.
    ui->pnlPreparations->setVisible(false);

    m_pages = new TDocumentPages(ui->pcMain);
    connect(ui->pcMain, &QTabWidget::currentChanged, this, &TPrimaryInspectionForm::PageChanged);

    m_commits = new TFieldCommits(this);
    WireCommits();
    // Before the page changes, the control holding the focus is committed. What that returns is
    // what the page switch gets back.
    m_pages->SetLeaveCheck([this] { return m_commits->CommitNow(focusWidget()); });

    connect(ui->btnNew, &QPushButton::clicked, this, &TPrimaryInspectionForm::btnNewClick);
    connect(ui->btnUpdate, &QPushButton::clicked, this, &TPrimaryInspectionForm::btnUpdateClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(NotSaved); });

    // Any change to the sheet redraws every control.
    m_sheet.SetOnChange([this] { Refresh(); });
}

TPrimaryInspectionForm::~TPrimaryInspectionForm()
{
    DetachWindowHandlers(this);
    // The sheet outlives the controls by a moment; it must not redraw them then.
    m_sheet.SetOnChange(nullptr);
}

// ---- opening ------------------------------------------------------------------------------

int TPrimaryInspectionForm::EditDocument(int prnLID, int docLID)
{
    // Any dialog result other than the two saves, such as closing the window, is reported as
    // NotSaved.
    OpenDocument(prnLID, docLID);
    const int result = exec();
    return result == SavedAsNew || result == SavedOver ? result : NotSaved;
}

void TPrimaryInspectionForm::OpenDocument(int prnLID, int docLID)
{
    m_sheet.Init(); // notifies: the first refresh, which fails on an empty Diagnosis table
    m_sheet.SetDocLID(docLID);
    m_sheet.SetPrnLID(prnLID);
    // A new sheet loads nothing and keeps the values Init gave it.
    if (docLID != 0)
        DM()->LoadPrimaryInspection(m_sheet);
    // Draws the loaded values, then the header, which holds no sheet field: the city district and
    // the phone are always blank.
    Refresh();
    FillHeader();
    // Runs after the date has been drawn, so the check sees the sheet's date.
    UpdateNotToday(ui->edInspectionDate);
}

void TPrimaryInspectionForm::FillHeader()
{
    const TPersonRow& person = DM()->CurrentPerson();
    const TPersonDetails& details = DM()->Details();
    ui->edFName->setText(person.SurName.toString());
    ui->edName->setText(person.Name.toString());
    ui->edSecName->setText(person.SecName.toString());
    const QDate birthday = person.Birthday.toDate();
    ui->edBirthday->setText(birthday.isValid() ? QLocale().toString(birthday, QLocale::ShortFormat) : QString());
    ui->edRegionName->setText(details.RegName.toString());
    ui->edCity->setText(details.City.toString());
    ui->edCityReg->clear();
    ui->edStreet->setText(details.Street.toString());
    ui->edHouse->setText(details.House.toString());
    ui->edFlat->setText(details.Flat.toString());
    ui->edPhone->clear();
    ui->edLpuName->setText(details.LpuName.toString());
    ui->edSection->setText(details.AreaCode.toString());
}

void TPrimaryInspectionForm::showEvent(QShowEvent* event)
{
    TCommonForm::showEvent(event);
    // A show by the window system, such as restoring from minimized, keeps the page and the focus.
    // Only a show by the program resets them.
    if (event->spontaneous())
        return;
    m_keyPageChange = true; // showing the first page computes nothing
    ui->pcMain->setCurrentIndex(0);
    m_keyPageChange = false;
    // Result page 1 holds the automatic conclusion.
    ui->pcResult->setCurrentIndex(1);
    SetTitle();
    (m_sheet.DocLID() != 0 ? ui->edADHi : ui->edListNo)->setFocus(Qt::OtherFocusReason);
}

// ---- sheet -> controls --------------------------------------------------------------------

void TPrimaryInspectionForm::Refresh()
{
    ui->edListNo->setText(m_sheet.DocNumber());
    ui->edListCode->setText(m_sheet.DocCode());
    // An invalid date leaves the control's date, which is today from the constructor.
    if (m_sheet.DocDate().isValid())
        ui->edInspectionDate->setDate(m_sheet.DocDate().date());

    ui->edADHi->setText(QString::number(m_sheet.ObjCAD()));
    ui->edADLow->setText(QString::number(m_sheet.ObjDAD()));
    const std::pair<QLineEdit*, double> decimals[] = {
        {ui->edHeight, m_sheet.ObjGrowth()},        {ui->edWeight, m_sheet.ObjMass()},
        {ui->edWaistSize, m_sheet.ObjCircWst()},    {ui->edThighSize, m_sheet.ObjCircTh()},
        {ui->edUrAlbumen, m_sheet.AlsUrAlbum()},    {ui->edUrLeucocyte, m_sheet.AlsUrLeucs()},
        {ui->edUrErythrocytes, m_sheet.AlsUrRed()}, {ui->edBloodHb, m_sheet.AlsBlHb()},
        {ui->edBloodCOE, m_sheet.AlsBlCOE()},       {ui->edBloodErythrocytes, m_sheet.AlsBlRed()},
        {ui->edCholesterol, m_sheet.AlsBlChol()},   {ui->edGlucose, m_sheet.AlsBlGluk()},
    };
    for (const auto& [edit, value] : decimals)
        edit->setText(DecimalText(value));

    const std::pair<QCheckBox*, bool> flags[] = {
        {ui->chbHeadach1, m_sheet.HeadacheMorning()}, {ui->chbHeadach2, m_sheet.HeadacheDay()},
        {ui->chbHeadach3, m_sheet.HeadacheEvening()}, {ui->chbGiddine, m_sheet.CmpGiddine()},
        {ui->chbNoise, m_sheet.CmpNoise()},           {ui->chbLowMem, m_sheet.CmpLowerin()},
        {ui->chbHiTire, m_sheet.CmpFatig()},          {ui->chbDifficult, m_sheet.CmpDiffic()},
        {ui->chbHiNerv, m_sheet.CmpIrritab()},        {ui->chbHiUr, m_sheet.CmpUrInc()},
        {ui->chbColicUr, m_sheet.CmpUrStran()},       {ui->chbNightUr, m_sheet.CmpUrNight()},
        {ui->chbColorUr, m_sheet.CmpUrColor()},       {ui->chbBreathFast, m_sheet.CmpBrFast()},
        {ui->chbBreathNormal, m_sheet.CmpBrSlow()},   {ui->chbPreparations, m_sheet.PinPrepAD()},
        {ui->chbEKGTooth, m_sheet.EKGHemChng()},      {ui->chbEKGDepression, m_sheet.EKGDeprSt()},
        {ui->chbEKGNegativeTooth, m_sheet.EKGNegT()}, {ui->chbEyeAngGip, m_sheet.EyeAngGip()},
        {ui->chbEyeAngAter, m_sheet.EyeAngAter()},
    };
    for (const auto& [box, value] : flags)
        box->setChecked(value);

    const std::pair<QCheckBox*, int> heredity[] = {
        {ui->chbMotherHyper, m_sheet.HypMother()},  {ui->chbMoterInfarct, m_sheet.InfMother()},
        {ui->chbMotherInsult, m_sheet.InsMother()}, {ui->chbMotherDiabet, m_sheet.DiabetMother()},
        {ui->chbFatherHyper, m_sheet.HypFather()},  {ui->chbFatherInfarct, m_sheet.InfFather()},
        {ui->chbFatherInsult, m_sheet.InsFather()}, {ui->chbFatherDiabet, m_sheet.DiabetFather()},
    };
    for (const auto& [box, value] : heredity)
        SetTriState(box, value);
    m_smoking->SetValue(m_sheet.Smoking());
    m_spirits->SetValue(m_sheet.Spirits());
    m_dispanser->SetValue(m_sheet.Dispanser());

    // A row's dose and count are shown only beside a medicine; otherwise the edits keep what
    // the operator has typed and not yet left.
    const struct {
        int gid;
        double dose;
        quint32 count;
    } rows[] = {
        {m_sheet.MprGID1(), m_sheet.MprDose1(), m_sheet.MprFreq1()},
        {m_sheet.MprGID2(), m_sheet.MprDose2(), m_sheet.MprFreq2()},
    };
    for (int row = 1; row <= 2; ++row) {
        const auto& r = rows[row - 1];
        // Rows with no medicine are skipped, so their edits are not touched.
        if (r.gid <= 0)
            continue;
        m_medicines->ShowMedicine(row, r.gid);
        if (r.dose != 0) {
            m_medicines->Dose(row)->setText(DecimalText(r.dose));
            m_medicines->Count(row)->setText(QString::number(r.count));
        }
    }
    RefreshConclusion();
}

void TPrimaryInspectionForm::RefreshConclusion()
{
    DM()->CheckDiagnosisTable(); // leaves SQL() on the first Diagnosis row
    QSqlQuery& diagnoses = DM()->SQL();
    QStringList lines;
    // do/while reads the row the cursor already stands on before moving. while(next()) would skip
    // the first Diagnosis row.
    do {
        const QString code = diagnoses.value("DiagGID").toString();
        // Automatic diagnoses become lines of names in the conclusion text; expert ones tick the
        // box with the same code.
        if (InList(m_sheet.AutoDiagnoses(), code))
            lines.append(diagnoses.value("DiagName").toString());
        if (InList(m_sheet.ExpertDiagnoses(), code))
            for (const TExpertBox& e : kExpertBoxes)
                if (code == QLatin1String(e.code))
                    (ui.get()->*e.box)->setChecked(true);
    } while (diagnoses.next());
    // With no automatic diagnosis, the text is empty.
    ui->edResultAuto->setPlainText(lines.join(u'\n'));
}

// ---- controls -> sheet --------------------------------------------------------------------

void TPrimaryInspectionForm::WireNumber(QLineEdit* edit, std::function<void(int)> setter)
{
    // The text is normalized before it is committed, so the sheet gets the normalized value.
    m_commits->OnLeave(edit, [edit, setter] {
        NormalizeEditText(edit);
        CommitIntField(edit, setter);
    });
}

void TPrimaryInspectionForm::WireNumber(QLineEdit* edit, std::function<void(double)> setter)
{
    m_commits->OnLeave(edit, [edit, setter] {
        NormalizeEditText(edit);
        CommitFloatField(edit, setter);
    });
}

void TPrimaryInspectionForm::WireBox(QCheckBox* box, std::function<void(bool)> setter)
{
    m_commits->OnLeave(box, [box, setter] { setter(box->isChecked()); });
}

void TPrimaryInspectionForm::WireGroup(TOneOfGroup* group, std::function<void(int)> setter)
{
    for (QCheckBox* box : group->Boxes())
        m_commits->OnLeave(box, [group, box, setter] {
            // Only the ticked box of a group commits. Leaving an unticked one keeps the sheet's
            // value.
            if (const auto value = group->ValueOfTicked(box))
                setter(int(*value));
        });
}

void TPrimaryInspectionForm::WireCommits()
{
    // The lambdas hold s by reference, which is valid as long as the form holds m_sheet.
    TPIList& s = m_sheet;
    m_commits->OnLeave(ui->edListNo, [this] {
        CommitField(ui->edListNo, [this] { m_sheet.SetDocNumber(NormalizeEditText(ui->edListNo)); });
    });
    m_commits->OnLeave(ui->edListCode, [this] {
        CommitField(ui->edListCode, [this] { m_sheet.SetDocCode(NormalizeEditText(ui->edListCode)); });
    });
    m_commits->OnLeave(ui->edInspectionDate, [this] {
        // Only the day comes from the control: the sheet keeps its time of day, and a sheet with
        // no date gets midnight.
        const QTime time = m_sheet.DocDate().isValid() ? m_sheet.DocDate().time() : QTime(0, 0);
        m_sheet.SetDocDate(QDateTime(ui->edInspectionDate->date(), time));
    });

    // The explicit std::function picks the int overload. A bare lambda taking int also converts to
    // std::function<void(double)>, so the call would be ambiguous.
    WireNumber(ui->edADHi, std::function<void(int)>([&s](int v) { s.SetObjCAD(v); }));
    WireNumber(ui->edADLow, std::function<void(int)>([&s](int v) { s.SetObjDAD(v); }));
    using TFloatSetter = void (TPIList::*)(double);
    const std::pair<QLineEdit*, TFloatSetter> decimals[] = {
        {ui->edHeight, &TPIList::SetObjGrowth},        {ui->edWeight, &TPIList::SetObjMass},
        {ui->edWaistSize, &TPIList::SetObjCircWst},    {ui->edThighSize, &TPIList::SetObjCircTh},
        {ui->edUrAlbumen, &TPIList::SetAlsUrAlbum},    {ui->edUrLeucocyte, &TPIList::SetAlsUrLeucs},
        {ui->edUrErythrocytes, &TPIList::SetAlsUrRed}, {ui->edBloodHb, &TPIList::SetAlsBlHb},
        {ui->edBloodCOE, &TPIList::SetAlsBlCOE},       {ui->edBloodErythrocytes, &TPIList::SetAlsBlRed},
        {ui->edCholesterol, &TPIList::SetAlsBlChol},   {ui->edGlucose, &TPIList::SetAlsBlGluk},
        {ui->edPrep1Dose, &TPIList::SetMprDose1},      {ui->edPrep2Dose, &TPIList::SetMprDose2},
    };
    for (const auto& [edit, setter] : decimals)
        WireNumber(edit, std::function<void(double)>([&s, setter = setter](double v) { (s.*setter)(v); }));
    for (auto [edit, setter] : {std::pair{ui->edPrep1DayDoseCount, &TPIList::SetMprFreq1},
                                std::pair{ui->edPrep2DayDoseCount, &TPIList::SetMprFreq2}})
        m_commits->OnLeave(edit, [edit = edit, setter = setter, &s] {
            NormalizeEditText(edit);
            // A negative count throws in GetCountValue inside CommitField, so no negative value is
            // cast to quint32.
            CommitField(edit, [&] { (s.*setter)(quint32(GetCountValue(edit))); });
        });

    using TFlagSetter = void (TPIList::*)(bool);
    const std::pair<QCheckBox*, TFlagSetter> flags[] = {
        {ui->chbHeadach1, &TPIList::SetHeadacheMorning}, {ui->chbHeadach2, &TPIList::SetHeadacheDay},
        {ui->chbHeadach3, &TPIList::SetHeadacheEvening}, {ui->chbGiddine, &TPIList::SetCmpGiddine},
        {ui->chbNoise, &TPIList::SetCmpNoise},           {ui->chbLowMem, &TPIList::SetCmpLowerin},
        {ui->chbHiTire, &TPIList::SetCmpFatig},          {ui->chbDifficult, &TPIList::SetCmpDiffic},
        {ui->chbHiNerv, &TPIList::SetCmpIrritab},        {ui->chbHiUr, &TPIList::SetCmpUrInc},
        {ui->chbColicUr, &TPIList::SetCmpUrStran},       {ui->chbNightUr, &TPIList::SetCmpUrNight},
        {ui->chbColorUr, &TPIList::SetCmpUrColor},       {ui->chbBreathFast, &TPIList::SetCmpBrFast},
        {ui->chbBreathNormal, &TPIList::SetCmpBrSlow},   {ui->chbEKGTooth, &TPIList::SetEKGHemChng},
        {ui->chbEKGDepression, &TPIList::SetEKGDeprSt},  {ui->chbEKGNegativeTooth, &TPIList::SetEKGNegT},
        {ui->chbEyeAngGip, &TPIList::SetEyeAngGip},      {ui->chbEyeAngAter, &TPIList::SetEyeAngAter},
    };
    for (const auto& [box, setter] : flags)
        WireBox(box, [&s, setter = setter](bool v) { (s.*setter)(v); });
    // This box has its own leave handler: unticking it also clears both medicine rows.
    m_commits->OnLeave(ui->chbPreparations, [this] { chbPreparationsExit(); });

    using TTriSetter = void (TPIList::*)(int);
    const std::pair<QCheckBox*, TTriSetter> heredity[] = {
        {ui->chbMotherHyper, &TPIList::SetHypMother},  {ui->chbMoterInfarct, &TPIList::SetInfMother},
        {ui->chbMotherInsult, &TPIList::SetInsMother}, {ui->chbMotherDiabet, &TPIList::SetDiabetMother},
        {ui->chbFatherHyper, &TPIList::SetHypFather},  {ui->chbFatherInfarct, &TPIList::SetInfFather},
        {ui->chbFatherInsult, &TPIList::SetInsFather}, {ui->chbFatherDiabet, &TPIList::SetDiabetFather},
    };
    for (const auto& [box, setter] : heredity)
        m_commits->OnLeave(box, [&s, box = box, setter = setter] { (s.*setter)(TriStateOf(box)); });

    WireGroup(m_smoking, [&s](int v) { s.SetSmoking(v); });
    WireGroup(m_spirits, [&s](int v) { s.SetSpirits(v); });
    WireGroup(m_dispanser, [&s](int v) { s.SetDispanser(qint16(v)); });

    for (const TExpertBox& e : kExpertBoxes) {
        QCheckBox* box = ui.get()->*e.box;
        const QString code = QLatin1String(e.code);
        // Leaving a box adds or removes its code in the expert list, so the list matches the boxes
        // ticked.
        m_commits->OnLeave(box, [&s, box, code] {
            if (box->isChecked())
                s.AddExpertDiagnosis(code);
            else
                s.RemoveExpertDiagnosis(code);
        });
    }
}

// ---- medicines ----------------------------------------------------------------------------

void TPrimaryInspectionForm::chbPreparationsToggled(bool checked)
{
    ui->pnlPreparations->setVisible(checked);
    // Focus moves to the first medicine only while the window is visible, so Refresh ticking the
    // box at opening does not move the cursor.
    if (checked && isVisible())
        ui->edPrep1->setFocus(Qt::OtherFocusReason);
}

void TPrimaryInspectionForm::chbPreparationsExit()
{
    m_sheet.SetPinPrepAD(ui->chbPreparations->isChecked());
    // Unticking clears both medicines in the sheet and the text of every medicine edit.
    if (m_sheet.PinPrepAD())
        return;
    SetMedicine(1, kNoMedicineId);
    SetMedicine(2, kNoMedicineId);
    m_medicines->ClearAll();
}

void TPrimaryInspectionForm::SetMedicine(int row, int mprGID)
{
    // A row other than 1 or 2 is ignored.
    if (row == 1)
        m_sheet.SetMprGID1(mprGID);
    else if (row == 2)
        m_sheet.SetMprGID2(mprGID);
}

void TPrimaryInspectionForm::PickMedicine()
{
    // F10 counts only in a medicine edit, whose row is the current one.
    const int row = m_medicines->RowOf(focusWidget());
    const auto gid = m_medicines->PickMedicine(row, this);
    // Nothing picked leaves the sheet and the edits as they were.
    if (!gid)
        return;
    // The picked dose and times a day are the sheet's at once, like the name: a row whose
    // edits show values the sheet never received would be saved without them.
    // One redraw at the end: a redraw between the three would put the sheet's former dose
    // back into an edit not yet committed.
    m_sheet.BeginUpdate();
    SetMedicine(row, *gid);
    // The dose is committed before the count, and a refused dose stops the loop, so its count is
    // not committed either.
    for (QLineEdit* edit : {m_medicines->Dose(row), m_medicines->Count(row)})
        if (!m_commits->CommitNow(edit))
            break;
    m_sheet.EndUpdate();
    Refresh();
}

void TPrimaryInspectionForm::ClearMedicineRow(int row)
{
    // The edits are cleared before the sheet loses the medicine, so the redraw that follows shows
    // the empty row.
    m_medicines->ClearRow(row);
    SetMedicine(row, kNoMedicineId);
}

bool TPrimaryInspectionForm::CheckMedicines()
{
    // A sheet without blood-pressure medicines always passes.
    if (!m_sheet.PinPrepAD())
        return true;
    if (Empty(ui->edPrep1) && Empty(ui->edPrep2)) {
        ReportMedicineGap(QString::fromUtf8(kNoMedicine), ui->edPrep1);
        return false;
    }
    bool passed = true;
    for (int row = 1; row <= 2; ++row) {
        QLineEdit* dose = m_medicines->Dose(row);
        QLineEdit* count = m_medicines->Count(row);
        // A row with a name needs both a dose and a count. Each incomplete row is reported. If row
        // 1 lacks a dose and row 2 a count, two messages appear, and the focus ends on row 2's
        // count.
        if (!Empty(m_medicines->Name(row)) && (Empty(dose) || Empty(count))) {
            ReportMedicineGap(QString::fromUtf8(kNoDose).arg(row), Empty(dose) ? dose : count);
            passed = false;
        }
    }
    return passed;
}

void TPrimaryInspectionForm::ReportMedicineGap(const QString& text, QWidget* field)
{
    TDialogs::Error(text);
    m_keyPageChange = true; // back to the medicines computes nothing
    ui->pcMain->setCurrentIndex(kPageComplaints);
    m_keyPageChange = false;
    field->setFocus(Qt::OtherFocusReason);
}

// ---- pages, conclusion, keys --------------------------------------------------------------

void TPrimaryInspectionForm::SetTitle()
{
    // The title is the fixed prefix followed by the text of the current tab.
    setWindowTitle(QString::fromUtf8(kTitle) + ui->pcMain->tabText(ui->pcMain->currentIndex()));
}

bool TPrimaryInspectionForm::GoToPage(int index)
{
    // The flag keeps PageChanged from computing, because this method computes itself after the
    // switch and may turn the page back.
    m_keyPageChange = true;
    const bool switched = m_pages->SwitchTo(index);
    m_keyPageChange = false;
    if (!switched)
        return false;
    // A medicine gap found on the way to the conclusion has been reported and has taken the
    // operator back to the medicines: the page is not reached.
    if (index == kPageResult && !ComputeConclusion())
        return false;
    SetTitle();
    return true;
}

void TPrimaryInspectionForm::PageChanged(int index)
{
    // A page chosen with the mouse; the keys compute on their own, also on the page itself.
    if (!m_keyPageChange && index == kPageResult)
        ComputeConclusion();
}

bool TPrimaryInspectionForm::ComputeConclusion()
{
    // The medicines are checked first, and a gap stops the conclusion. The diagnoses depend on the
    // current patient's birthday.
    if (!CheckMedicines())
        return false;
    m_sheet.ComputeAutoDiagnoses(DM()->CurrentPerson().Birthday.toDate()); // refreshes the window
    return true;
}

bool TPrimaryInspectionForm::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    // The saves commit the field being edited before anything else: Ctrl+F5 first shows
    // the conclusion page, and the conclusion it computes redraws every control from the
    // sheet, which would wipe a value not yet in it.
    if (ctrl && (key == Qt::Key_F5 || key == Qt::Key_F6)) {
        // A value refused by the field being edited uses up the key, and nothing is saved.
        if (!CommitEditing())
            return true;
        if (key == Qt::Key_F5) {
            // Ctrl+F5 updates only once the conclusion page has been reached. Ctrl+F6 saves a new
            // sheet without changing the page.
            if (GoToPage(kPageResult))
                btnUpdateClick();
        } else {
            btnNewClick();
        }
        return true;
    }
    // Keys for pages 0 to 4 change the page. Any other result falls through to the keys below.
    const int page = TDocumentPages::PageOfKey(event);
    if (page >= 0 && page <= kPageResult) {
        GoToPage(page);
        return true;
    }
    const int current = ui->pcMain->currentIndex();
    // Ctrl+Del on the medicines page clears the row whose edit holds the focus.
    if (current == kPageComplaints && key == Qt::Key_Delete && ctrl) {
        ClearMedicineRow(m_medicines->CurrentRow());
        return true;
    }
    if (current == kPageResult) {
        QWidget* focus = focusWidget();
        // Inside the result sub-pages, Esc moves to the first dispensary box instead of asking to
        // close.
        if (key == Qt::Key_Escape && focus && ui->pcResult->isAncestorOf(focus)) {
            ui->chbDisp1->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // On the result page, plain 1 and 2 choose the expert boxes or the automatic text, and the
        // key is used up.
        if (key == Qt::Key_1 && !ctrl) {
            ui->pcResult->setCurrentIndex(0);
            ui->chbRes1->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (key == Qt::Key_2 && !ctrl) {
            ui->pcResult->setCurrentIndex(1);
            ui->edResultAuto->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift+Enter goes to FocusNext(false). Plain Enter goes to the base handling.
        if (mods & Qt::ShiftModifier) {
            Common()->FocusNext(false);
            return true;
        }
        break;
    case Qt::Key_Escape:
        // Esc always uses up the key; the window closes only if the operator agrees.
        if (AskClose(QStringLiteral("Закрыть ЛИСТ ОБСЛЕДОВАНИЯ?")))
            done(NotSaved);
        return true;
    case Qt::Key_F10:
        PickMedicine();
        return true;
    default:
        break;
    }
    return TCommonForm::FormKeyDown(event);
}

// ---- saving -------------------------------------------------------------------------------

bool TPrimaryInspectionForm::CommitEditing()
{
    // The base commit runs first. Only if it succeeds is the focused control committed into the
    // sheet.
    return TCommonForm::CommitEditing() && m_commits->CommitNow(focusWidget());
}

bool TPrimaryInspectionForm::Save(const QString& question)
{
    // The control being edited first: a refused value stops the save with its message, and
    // a sheet without that value is not what the operator asked to store.
    return CommitEditing() && CheckMedicines() && AskSave(question);
}

void TPrimaryInspectionForm::btnNewClick()
{
    if (!Save(QStringLiteral("Записать как НОВЫЙ ДОКУМЕНТ ?")))
        return;
    try {
        // On failure the message is shown and the exception goes on to the caller, so done is not
        // reached.
        DM()->InsertPrimaryInspection(m_sheet);
    } catch (...) {
        TDialogs::Error(QString::fromUtf8(kInsertFailed));
        throw;
    }
    done(SavedAsNew);
}

void TPrimaryInspectionForm::btnUpdateClick()
{
    if (!Save(QStringLiteral("Обновить информацию в Базе Данных ?")))
        return;
    // A sheet never stored is inserted here too, but the dialog still ends with SavedOver.
    const bool update = m_sheet.DocLID() != 0;
    try {
        if (update)
            DM()->UpdatePrimaryInspection(m_sheet);
        else
            DM()->InsertPrimaryInspection(m_sheet);
    } catch (...) {
        TDialogs::Error(QString::fromUtf8(update ? kUpdateFailed : kInsertFailed));
        throw;
    }
    done(SavedOver);
}

void RegisterPrimaryInspectionWindow()
{
    // Registers the editor in ExplorerEntries. Each call builds a form parented to the working
    // window, and the form is destroyed once exec returns.
    ExplorerEntries().EditPrimaryInspection = [](int prnLID, int docLID) {
        TPrimaryInspectionForm form(TFocusReturn::WorkingWindow());
        return form.EditDocument(prnLID, docLID);
    };
}
