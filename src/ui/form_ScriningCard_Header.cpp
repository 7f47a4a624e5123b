// Page 1: the patient header, the card's number, code and date, family status and the post.
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Clock.h"
#include "ui/Widget_Application.h"
#include "ui/Widget_ControlUtils.h"
#include "ui/Widget_DateInput.h"
#include "data/Unit_DataModule.h"
#include "ui/Widget_DocumentControls.h"
#include "ui/form_ScriningCard.h"
#include "ui/form_reference.h"
#include "ui_form_ScriningCard.h"
#include <QSqlQuery>

namespace {
// Serves as the birthday picker's minimum, which SetupHeader pairs with a blank special value
// text, so this date displays as empty.
const QDate kNoDate(1800, 1, 1);

void SetTextColour(QWidget* w, const QColor& colour)
{
    // Only the Text role of the widget's palette is changed; every other colour is kept.
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QString PostName(int postLID)
{
    // The query object is shared through DM()->SQL(), so it is finished and re-prepared here.
    // Afterwards it stands on the post row, and a caller walking it must position it again first.
    QSqlQuery& q = DM()->SQL();
    q.finish();
    q.prepare(QStringLiteral("select PosName from Post where PosLID = :PostLID"));
    q.bindValue(QStringLiteral(":PostLID"), postLID);
    // A failed exec or a missing row both give an empty name.
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}
} // namespace

void TScrCardForm::SetupHeader()
{
    SetUpperCaseInput(ui->edNo);
    SetUpperCaseInput(ui->edCode);
    for (QDateEdit* edit : {ui->edDate, ui->edPostDate})
        SetTypedDateInput(edit);
    // Both dates start at today until a card's values replace them.
    ui->edDate->setDate(TClock::Today());
    ui->edPostDate->setDate(TClock::Today());
    WatchNotToday(ui->edDate, [this] { return m_card.DocLID() == 0; });
    // A patient without a birth date shows an empty picker.
    ui->edBirthday->setMinimumDate(kNoDate);
    // QDateEdit shows the special value text when its date equals the minimum, so kNoDate displays
    // as a blank.
    ui->edBirthday->setSpecialValueText(QStringLiteral(" "));
    ui->edBirthday->setDate(kNoDate);

    OnLeave(ui->edNo, [this] { m_card.SetDocNumber(ui->edNo->text()); });
    OnLeave(ui->edCode, [this] { m_card.SetDocCode(ui->edCode->text()); });
    OnLeave(ui->edDate, [this] { m_card.SetDocDate(ui->edDate->date().startOfDay()); });

    AnswerGroup(QStringLiteral("FamilyStatus"), {{ui->chbFam1, 0}, {ui->chbFam2, 1}, {ui->chbFam3, 2}},
                [this](double v) { m_card.SetFamilyStatus(int(v)); });

    // A date change commits through TryCommit unless m_guard is set. RefreshHeader commits on its
    // own after setting the date.
    connect(ui->edPostDate, &QDateEdit::dateChanged, this, [this] {
        if (!m_guard)
            TryCommit(ui->edPostDate, [this] { edPostDateCloseUp(); });
    });
    OnLeave(ui->edPostDate, [this] { edPostDateCloseUp(); });
    // The date of taking the post stays hidden until a post is known.
    ShowPost(false);
}

void TScrCardForm::FillHeader()
{
    const TPersonRow& p = DM()->CurrentPerson();
    const TPersonDetails& d = DM()->Details();
    ui->edLPU->setText(Text(d.LpuName));
    ui->edSec->setText(Text(d.AreaCode));
    ui->edRegionName->setText(Text(d.RegName));
    ui->edCity->setText(Text(d.City));
    ui->edSoatoReg->setText(Text(d.CityCode));
    ui->edCityReg->clear();
    ui->edSurname->setText(Text(p.SurName));
    ui->edName->setText(Text(p.Name));
    ui->edSecName->setText(Text(p.SecName));
    const QDate born = p.Birthday.toDate();
    ui->edBirthday->setDate(born.isValid() ? born : kNoDate);
    m_birthYear = born.isValid() ? born.year() : 0;
    // The age is the current year minus the birth year and ignores whether the birthday has passed
    // this year. A birth year 40 below the current year gives 40.
    ui->edAge->setText(born.isValid() ? QString::number(m_currentYear - m_birthYear) : QString());
    ui->edStreet->setText(Text(d.Street));
    ui->edHouse->setText(Text(d.House));
    ui->edFlat->setText(Text(d.Flat));
    ui->edPhone->setText(Text(p.Phone));
    ui->edPost->setText(Text(d.JobName));
}

void TScrCardForm::RefreshHeader()
{
    ui->edNo->setText(m_card.DocNumber());
    ui->edCode->setText(m_card.DocCode());
    // An invalid card date leaves the edit at today, as set in SetupHeader.
    if (m_card.DocDate().isValid())
        ui->edDate->setDate(m_card.DocDate().date());
    m_groups.value(QStringLiteral("FamilyStatus"))->SetValue(m_card.FamilyStatus());
    // A PostLID of -1 means no post. Then only the placeholder text is shown, and no date is
    // stored.
    const bool hasPost = m_card.PostLID() != -1;
    ShowPost(hasPost);
    if (!hasPost) {
        ui->edPost->setText(QStringLiteral("НЕТ ДАННЫХ"));
        return;
    }
    ui->edPost->setText(PostName(m_card.PostLID()));
    if (m_card.PostDate().isValid())
        ui->edPostDate->setDate(m_card.PostDate().date());
    // Runs the same check as a user's change: it recomputes the job age and stores the date.
    TryCommit(ui->edPostDate, [this] { edPostDateCloseUp(); });
}

void TScrCardForm::ShowPost(bool hasPost)
{
    ui->lblPostDate->setVisible(hasPost);
    ui->edPostDate->setVisible(hasPost);
}

void TScrCardForm::edPostKeyDown()
{
    TReferenceForm picker(this);
    const TReferenceChoice choice = picker.PickReference(TReferenceKind::Post);
    // An empty choice leaves the post, its name and the card unchanged.
    if (!choice)
        return;
    m_card.SetPostLID(choice.Id.toInt());
    ui->edPost->setText(choice.Row.value(QStringLiteral("PosName")).toString());
    ShowPost(true);
    TDialogs::Warning(QStringLiteral("ВНИМАНИЕ! Проверьте правильность даты принятия на \nданную должность!"));
    ui->edPostDate->setFocus(Qt::OtherFocusReason);
}

void TScrCardForm::edPostDateCloseUp()
{
    const QDate picked = ui->edPostDate->date();
    // Only the years are compared. If the picked year is one after the current year, years is -1:
    // it is shown in red, a warning is given, and the date is not stored.
    const int years = m_currentYear - picked.year();
    if (years < 0) {
        // A year to come cannot be right: nothing is stored until it is corrected.
        ui->edJobAge->setText(QString::number(years));
        SetTextColour(ui->edJobAge, Qt::red);
        TDialogs::Warning(QStringLiteral("Проверьте дату принятия на работу!"));
        return;
    }
    ui->edJobAge->setText(QString::number(years));
    // A valid result takes the form's Text colour again, undoing an earlier red.
    SetTextColour(ui->edJobAge, palette().color(QPalette::Text));
    m_card.SetPostDate(picked.startOfDay());
}
