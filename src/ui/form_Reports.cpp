/*
 * Runs the report wizard: the operator ticks one of nine reports, sets the shared parameters, and
 * the chosen report is built over the data module's database with its progress shown in the gauge.
 * The constructor fixes the window size, widens it for long captions and ties each check box group
 * to Exclusive, so exactly one report and one sex stay ticked. OK or F4 goes through btnOKClick,
 * which commits the field being edited and runs MakeReport. MakeReport checks the inputs, collects
 * them with Request, and shows any error in the error box. LoadSettings and SaveSettings keep
 * every choice under the window's object name.
 */
#include "ui/form_Reports.h"
#include "ui/Widget_FocusReturn.h"
#include "ui_form_Reports.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include "ui/Widget_Application.h"
#include "ui/Widget_DateInput.h"
#include "data/Unit_DataModule.h"
#include "reports/Unit_ReportBase.h"
#include "reports/Unit_ReportSqliteDb.h"
#include "reports/Unit_ReportTable.h"
#include "ui/FormWait.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/Widget_ReportPreview.h"
#include "ui/form_reference.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

namespace {
// Thrown by MakeReport before any report starts; the wait box is hidden first.
const char* const kNoCity = "Укажите населенный пункт или включите опцию \"все\"";
const char* const kNoArea = "Не указан терапевтический участок.";
const char* const kNoReport = "Не указан отчет!";
} // namespace

TReportWizardForm::TReportWizardForm(QWidget* parent)
    : TCommonForm(parent),
      ui(std::make_unique<Ui::ReportWizardForm>())
{
    ui->setupUi(this);
    // The settings section that LoadSettings and SaveSettings read and write.
    setObjectName(QStringLiteral("ReportWizardForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The design size; FitChoiceCaptions runs after it because MakeRoom adds its deltas to the
    // current fixed height.
    setFixedSize(632, 453);
    FitChoiceCaptions();
    // The design-time state.
    ui->chbReport1->setChecked(true);
    // These ticks come before the toggled connections below, so they do not pass through
    // Exclusive.
    ui->rbList->setChecked(true);
    ui->rbtSexAll->setChecked(true);
    // Day, month and year as digits, typed section by section or picked in the calendar.
    for (QDateEdit* d : {ui->edDateBegin, ui->edDateEnd}) {
        SetTypedDateInput(d);
        d->setDate(TClock::Today());
    }
    // Each toggle, in either direction and by a click or from code, goes to Exclusive for the
    // box's group.
    for (QCheckBox* box : Choices())
        connect(box, &QCheckBox::toggled, this, [this, box] { chbReport1Click(box); });
    for (QCheckBox* box : Sexes())
        connect(box, &QCheckBox::toggled, this, [this, box] { rbtSexAllClick(box); });
    connect(ui->chbAllCity, &QCheckBox::toggled, this, &TReportWizardForm::chbAllCityClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TReportWizardForm::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnCityRef, &QPushButton::clicked, this, [this] {
        ui->edCity->setFocus();
        ChooseCity();
    });
    // The city field shows what the picker found, in upper case; typing goes nowhere.
    connect(ui->edCity, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Setting the text raises textChanged once more, but the text is then already upper case,
        // so the loop ends there.
        if (t != t.toUpper())
            ui->edCity->setText(t.toUpper());
    });
    // Double-clicking the city field or clicking Label8 opens the city picker (see eventFilter).
    ui->edCity->installEventFilter(this);
    ui->Label8->installEventFilter(this);
    ui->Label8->setCursor(Qt::PointingHandCursor);
    // ShowProgress gives percents; MakeReport sets the gauge back to 0 after every run.
    ui->PB->setRange(0, 100);
    ui->PB->setValue(0);
    // Sets the enabled state of the city controls for the design-time tick, since no toggle has
    // fired yet.
    chbAllCityClick();
}

TReportWizardForm::~TReportWizardForm()
{
    DetachWindowHandlers(this);
}

void TReportWizardForm::MakeRoom(QWidget* widget, int delta)
{
    // The widget grows by delta; the controls below it in its parent move down, and the
    // parent grows in turn, up to the window.
    QWidget* parent = widget->parentWidget();
    // Only siblings whose top lies below the widget's middle move. For example, with y=100 and
    // height 20 the limit is 110: a sibling at y=120 moves down by delta, and one at y=105 on the
    // same row stays.
    const int below = widget->y() + widget->height() / 2;
    for (QWidget* w : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != widget && w->y() > below)
            w->move(w->x(), w->y() + delta);
    widget->resize(widget->width(), widget->height() + delta);
    // The recursion climbs the parents until it reaches the window, which gets a taller fixed
    // size.
    if (parent == this)
        setFixedSize(width(), height() + delta);
    else
        MakeRoom(parent, delta);
}

void TReportWizardForm::FitChoiceCaptions()
{
    // A caption that needs more room than its place gives (a wider font than the one the
    // window was drawn with) wraps and gets the lines it needs: the window grows.
    const QList<QLabel*> captions{ui->lblReport1, ui->Label11, ui->Label12, ui->Label13, ui->Label17,
                                  ui->Label20,    ui->Label21, ui->Label24, ui->Label26};
    // The choices as the table of reports names them.
    for (int i = 0; i < captions.size(); ++i)
        if (const TReportKind* kind = ReportKindOfChoice(i + 1))
            captions[i]->setText(kind->title);
    // ReportKindOfChoice is 1-based, so caption i names choice i+1; a null kind keeps the design
    // text.
    for (QLabel* caption : captions) {
        if (!caption->wordWrap() && caption->sizeHint().width() > caption->width()) {
            caption->setWordWrap(true);
            caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        if (caption->wordWrap()) {
            // The wrapped height at the caption's present width minus its present height; a
            // caption that already fits gives 0 or less, and nothing moves.
            const int delta = caption->heightForWidth(caption->width()) - caption->height();
            if (delta > 0)
                MakeRoom(caption, delta);
        }
    }
}

QList<QCheckBox*> TReportWizardForm::Choices() const
{
    return {ui->chbReport1, ui->chbReport2, ui->chbReport3, ui->chbReport4, ui->chbReport5,
            ui->chbReport6, ui->chbReport7, ui->chbReport8, ui->chbReport9};
}

QList<QCheckBox*> TReportWizardForm::Sexes() const
{
    return {ui->rbtSexAll, ui->rbtSexMale, ui->rbtSexFemale};
}

void TReportWizardForm::Exclusive(const QList<QCheckBox*>& group, QCheckBox* clicked)
{
    // A box ticked by a click or from code unticks the others; a ticked box that is
    // unticked, by a click or from code, is ticked again: one box of the group stays ticked.
    if (m_guard)
        return;
    // The setChecked calls below raise toggled again, and the guard makes those nested calls
    // return at once. Because the clicked box is re-ticked last, a user's untick is undone.
    m_guard = true;
    for (QCheckBox* box : group)
        box->setChecked(false);
    clicked->setChecked(true);
    m_guard = false;
}

void TReportWizardForm::rbtSexAllClick(QCheckBox* clicked)
{
    Exclusive(Sexes(), clicked);
}
void TReportWizardForm::chbReport1Click(QCheckBox* clicked)
{
    Exclusive(Choices(), clicked);
}

void TReportWizardForm::chbAllCityClick()
{
    // With "all" ticked, the city field, its picker button and Label8 are all disabled.
    ui->edCity->setEnabled(!ui->chbAllCity->isChecked());
    ui->btnCityRef->setEnabled(ui->edCity->isEnabled());
    ui->Label8->setEnabled(ui->edCity->isEnabled());
}

bool TReportWizardForm::eventFilter(QObject* watched, QEvent* event)
{
    // A click on Label8 counts only while the label is enabled, that is, while a city is asked
    // for.
    if ((watched == ui->edCity && event->type() == QEvent::MouseButtonDblClick)
        || (watched == ui->Label8 && event->type() == QEvent::MouseButtonRelease && ui->Label8->isEnabled())) {
        ui->edCity->setFocus();
        ChooseCity();
        return true;
    }
    return TCommonForm::eventFilter(watched, event);
}

bool TReportWizardForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // While a report runs, Escape is swallowed so it cannot close the window.
        if (m_busy)
            return true;
        break;
    case Qt::Key_F4:
        btnOKClick();
        return true;
    case Qt::Key_F10:
        // F10 is consumed even when the city field is disabled; it just does nothing then.
        if (ui->edCity->isEnabled()) {
            ui->edCity->setFocus();
            ChooseCity();
        }
        return true;
    default:
        break;
    }
    return TCommonForm::FormKeyDown(event);
}

void TReportWizardForm::ChooseCity()
{
    // Callers focus the field first. A disabled field cannot take the focus, so this check also
    // stops the picker when "all" is ticked.
    if (QApplication::focusWidget() != ui->edCity)
        return;
    TReferenceForm picker(this);
    // A false choice (the picker cancelled) leaves the city and its id unchanged. The found name
    // is shown upper-cased by the textChanged handler.
    if (const TReferenceChoice c = picker.PickReference(TReferenceKind::City, ui->edCity->text())) {
        m_cityLID = c.Id.toString();
        ui->edCity->setText(c.Found);
    }
}

void TReportWizardForm::ShowProgress(int percent)
{
    ui->PB->setValue(percent);
}

TReportRequest TReportWizardForm::Request() const
{
    TReportRequest r;
    // With "all" ticked, the city name and id stay at their defaults in the request.
    if (!ui->chbAllCity->isChecked()) {
        r.cityName = ui->edCity->text();
        r.cityLID = m_cityLID;
    }
    r.areas = ui->edUchastok->text();
    r.from = ui->edDateBegin->date();
    r.to = ui->edDateEnd->date();
    r.ageMin = ui->edAgeMin->text();
    r.ageMax = ui->edAgeMax->text();
    // Sex code: female 0, male 1, otherwise (all) 2.
    r.sex = ui->rbtSexFemale->isChecked() ? 0 : ui->rbtSexMale->isChecked() ? 1 : 2;
    r.source = ui->rbCard->isChecked() ? 2 : 1;
    return r;
}

void TReportWizardForm::btnOKClick()
{
    // A false result leaves the window as it is, with the report not started.
    if (!CommitEditing()) // a date being typed is part of the period
        return;
    // The error box of the general error display, raised here rather than through the
    // signal that called.
    try {
        MakeReport();
    } catch (const std::exception& e) {
        ShowApplicationException(e);
    }
}

void TReportWizardForm::MakeReport()
{
    // Stops a second run, for example F4 pressed while a report is running.
    if (m_busy)
        return;
    ShowWait(true, QString::fromUtf8("Формирование отчета..."));
    // "*" stands for all cities, so the emptiness check below only catches a field left empty.
    const QString city = ui->chbAllCity->isChecked() ? QStringLiteral("*") : ui->edCity->text();
    if (city.isEmpty()) {
        ShowWait(false);
        throw AppException(QString::fromUtf8(kNoCity));
    }
    if (ui->edUchastok->text().isEmpty()) {
        ShowWait(false);
        throw AppException(QString::fromUtf8(kNoArea));
    }
    const TReportRequest request = Request();
    // Set only after validation, so a refused input never leaves the window marked busy.
    m_busy = true;
    try {
        int choice = 0;
        const QList<QCheckBox*> choices = Choices();
        // Takes the first ticked box; Exclusive normally keeps exactly one ticked, so 0 happens
        // only when none is.
        for (int i = 0; i < choices.size() && choice == 0; ++i)
            if (choices[i]->isChecked())
                choice = i + 1;
        if (choice == 0) {
            ShowWait(false);
            TDialogs::Message(TBoxType::Warning, QString::fromUtf8(kNoReport), TButton::OK);
        } else {
            std::unique_ptr<TReport> report =
                CreateReport(*ReportKindOfChoice(choice), std::make_shared<TReportSqliteDb>(DM()->Database()), request,
                             2, [this](int percent) { ShowProgress(percent); });
            RunReport(*report);
        }
    } catch (...) {
        ShowWait(false);
        ui->PB->setValue(0);
        m_busy = false;
        throw;
    }
    // Reached after a run and also after the "no report" warning, so auto-close applies to both.
    ui->PB->setValue(0);
    if (ui->chbAutoClose->isChecked())
        reject();
    // Cleared after reject, which returns here whether or not the dialog closes.
    m_busy = false;
}

void TReportWizardForm::LoadSettings()
{
    TCommonForm::LoadSettings();
    TAppInfo* info = AppInfo();
    if (!info)
        return;
    const QString s = objectName();
    const QDateTime now = TClock::Now();
    ui->edDateBegin->setDate(info->ReadDateTime(s, "ReportDateBegin", now).date());
    ui->edDateEnd->setDate(info->ReadDateTime(s, "ReportDateEnd", now).date());
    ui->edAgeMin->setText(info->ReadString(s, "ReportAgeMin", "10"));
    ui->edAgeMax->setText(info->ReadString(s, "ReportAgeMax", "70"));
    // Each setChecked goes through Exclusive: a true value unticks the others and a false one
    // re-ticks a box that was ticked. So the last stored true wins, and with none the current tick
    // stays.
    ui->rbtSexAll->setChecked(info->ReadBool(s, "SexAll", true));
    ui->rbtSexMale->setChecked(info->ReadBool(s, "SexMale", false));
    ui->rbtSexFemale->setChecked(info->ReadBool(s, "SexFemale", false));
    ui->edCity->setText(info->ReadString(s, "ReportCity", QString()));
    // "0" is the same id as the field's initial value when no city was stored.
    m_cityLID = info->ReadString(s, "ReportCityLID", "0");
    const QList<QCheckBox*> choices = Choices();
    // Reports 1 to 4 and 5 to 9 are read in two runs, in the same key order that SaveSettings
    // writes them.
    for (int i = 0; i < 4; ++i)
        choices[i]->setChecked(info->ReadBool(s, QString("Report%1").arg(i + 1), false));
    ui->chbAutoClose->setChecked(info->ReadBool(s, "AutoClose", false));
    ui->edUchastok->setText(info->ReadString(s, "ReportUchastok", ui->edUchastok->text()));
    for (int i = 4; i < 9; ++i)
        choices[i]->setChecked(info->ReadBool(s, QString("Report%1").arg(i + 1), false));
    ui->chbAllCity->setChecked(info->ReadBool(s, "ReportAllCity", false));
    // Called explicitly because setChecked raises no toggle when the state does not change.
    chbAllCityClick();
}

void TReportWizardForm::SaveSettings()
{
    TCommonForm::SaveSettings();
    TAppInfo* info = AppInfo();
    if (!info)
        return;
    const QString s = objectName();
    // Only the date part matters; LoadSettings keeps just date().
    info->WriteDateTime(s, "ReportDateBegin", ui->edDateBegin->dateTime());
    info->WriteDateTime(s, "ReportDateEnd", ui->edDateEnd->dateTime());
    info->WriteString(s, "ReportAgeMin", ui->edAgeMin->text());
    info->WriteString(s, "ReportAgeMax", ui->edAgeMax->text());
    info->WriteString(s, "ReportCity", ui->edCity->text());
    info->WriteString(s, "ReportCityLID", m_cityLID);
    const QList<QCheckBox*> choices = Choices();
    for (int i = 0; i < 4; ++i)
        info->WriteBool(s, QString("Report%1").arg(i + 1), choices[i]->isChecked());
    info->WriteString(s, "ReportUchastok", ui->edUchastok->text());
    for (int i = 4; i < 9; ++i)
        info->WriteBool(s, QString("Report%1").arg(i + 1), choices[i]->isChecked());
    info->WriteBool(s, "ReportAllCity", ui->chbAllCity->isChecked());
    info->WriteBool(s, "AutoClose", ui->chbAutoClose->isChecked());
    info->WriteBool(s, "SexAll", ui->rbtSexAll->isChecked());
    info->WriteBool(s, "SexMale", ui->rbtSexMale->isChecked());
    info->WriteBool(s, "SexFemale", ui->rbtSexFemale->isChecked());
}

void RegisterReportWizard()
{
    InstallReportHooks();
    // The form lives on the stack: it is shown modally, and its destructor detaches the window
    // handlers when the entry returns.
    ExplorerEntries().RunReportWizard = [] {
        TReportWizardForm form(TFocusReturn::WorkingWindow());
        form.exec();
    };
}
