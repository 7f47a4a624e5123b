/*
 * Builds the patient form in code and moves values between its widgets and a TPersonInput, leaving
 * the checks and storage to TPersonRegister. Open (and Edit, which adds the modal run) fills the
 * widgets through Show and keeps the normalized result of Input as m_shown. Changed compares
 * against that copy, so done can ask before typed data is dropped. Save runs the register's Check,
 * then its likely-duplicate lookup with a Yes/No question, then Insert or Update, and closes with
 * Accepted only after that; m_closing tells done that the close is the save's own. Each book box
 * has an empty first item meaning "nothing chosen", and the street list is refilled from the
 * chosen city whenever the city changes.
 */
#include "ui/form_PersonEdit.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include "ui/Widget_Application.h"
#include "ui/Widget_ControlUtils.h"
#include "ui/Widget_DateInput.h"
#include "ui/Widget_FocusReturn.h"
#include "data/Unit_DataModule.h"
#include "ui/Unit_ExplorerEntries.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// "__.__.____" is nothing typed; a date that is no day of the calendar is invalid too.
QDate BirthdayOf(const QString& text)
{
    // Input reads an invalid date here as "no birth date"; Save uses BirthdayTyped to tell an
    // untouched field from a date that does not exist.
    return QDate::fromString(text, QString::fromLatin1(kTypedDateFormat));
}

bool BirthdayTyped(const QString& text)
{
    // Any digit counts as typed: "1_.__.____" counts as typed but is no date, and Save reports it
    // as a wrong date, not as a missing one.
    return text.contains(QRegularExpression(QStringLiteral("\\d")));
}

QLineEdit* NameEdit(QWidget* parent, const char* name, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(width);
    // House and flat are built with this helper too, so they get the same upper-case input as the
    // names.
    SetUpperCaseInput(e);
    return e;
}

QLineEdit* PlainEdit(QWidget* parent, const char* name, int width)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(width);
    return e;
}

// A book as a combo box: typing completes over the names (anywhere in the name, letter case
// ignored); empty: nothing chosen.
QComboBox* BookBox(QWidget* parent, const char* name, bool typedTextAllowed)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Typed text never becomes a list item; a street not in the book stays only as edit text,
    // which Chosen reads as null and Input passes on as NewStreet.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(15);
    box->setMinimumContentsLength(24);
    if (box->completer()) {
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        box->completer()->setFilterMode(Qt::MatchContains);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    }
    // Only the street box is built with true; its typed text can be saved as a new street, so it
    // is upper-cased like the names.
    if (typedTextAllowed && box->lineEdit())
        SetUpperCaseInput(box->lineEdit());
    return box;
}

void Fill(QComboBox* box, const QList<TBookItem>& items)
{
    // With signals blocked, clearing and refilling the city box does not fire currentIndexChanged
    // and start a street refill halfway through.
    const QSignalBlocker block(box);
    box->clear();
    // Index 0 is an empty item with null data; Chosen skips it and Choose falls back to it, so it
    // must stay first.
    box->addItem(QString(), QVariant());
    for (const TBookItem& i : items)
        box->addItem(i.Name, i.Id);
    box->setCurrentIndex(0);
}

// The book entry whose name is the box's text (letter case ignored), else null.
QVariant Chosen(const QComboBox* box)
{
    const QString text = box->currentText().simplified();
    if (text.isEmpty())
        return QVariant();
    // MatchFixedString ignores letter case, so typing "ленина" finds "ЛЕНИНА" and returns its Id;
    // text that matches no entry gives -1 and a null result.
    const int i = box->findText(text, Qt::MatchFixedString);
    return i > 0 ? box->itemData(i) : QVariant();
}

void Choose(QComboBox* box, const QVariant& id)
{
    // A null id, or one not in the book, selects the empty item and clears the edit text, so no
    // old typed text is left beside "nothing chosen".
    const int i = id.isNull() ? 0 : box->findData(id);
    box->setCurrentIndex(i < 0 ? 0 : i);
    if (i <= 0)
        box->setEditText(QString());
}

bool SameInput(const TPersonInput& a, const TPersonInput& b)
{
    // Book ids are compared as ints, with null mapped to -1, so the same id held in QVariants of
    // different integer types still counts as equal.
    const auto id = [](const QVariant& v) { return v.isNull() ? -1 : v.toInt(); };
    return a.SurName == b.SurName && a.Name == b.Name && a.SecName == b.SecName && a.MdnName == b.MdnName
           && id(a.Sex) == id(b.Sex) && a.Birthday == b.Birthday && id(a.CityLID) == id(b.CityLID)
           && id(a.StrLID) == id(b.StrLID) && a.NewStreet == b.NewStreet && a.House == b.House && a.Flat == b.Flat
           && a.Phone == b.Phone && id(a.AreaLID) == id(b.AreaLID) && id(a.PosLID) == id(b.PosLID)
           && a.Paspor == b.Paspor && a.Kod == b.Kod;
}
} // namespace

TPersonEditForm::TPersonEditForm(QSqlDatabase db, const QVariant& hspGID, int wstGID, int userGID, QWidget* parent)
    : TCommonForm(parent),
      m_db(db),
      m_register(db, wstGID, userGID),
      m_hspGID(hspGID)
{
    setObjectName(QStringLiteral("PersonEditForm"));
    Build();
}

TPersonEditForm::~TPersonEditForm()
{
    DetachWindowHandlers(this);
}

void TPersonEditForm::Build()
{
    auto* layout = new QVBoxLayout(this);

    auto* person = new QGroupBox(QStringLiteral(" ПАЦИЕНТ "), this);
    person->setObjectName(QStringLiteral("gbPerson"));
    auto* pf = new QFormLayout(person);
    edSurName = NameEdit(person, "edSurName", TPersonRegister::kNameWidth);
    edName = NameEdit(person, "edName", TPersonRegister::kNameWidth);
    edSecName = NameEdit(person, "edSecName", TPersonRegister::kNameWidth);
    edMdnName = NameEdit(person, "edMdnName", TPersonRegister::kNameWidth);
    pf->addRow(QStringLiteral("Фамилия :"), edSurName);
    pf->addRow(QStringLiteral("Имя :"), edName);
    pf->addRow(QStringLiteral("Отчество :"), edSecName);
    pf->addRow(QStringLiteral("Девичья фамилия :"), edMdnName);
    auto* sexRow = new QWidget(person);
    auto* sexLayout = new QHBoxLayout(sexRow);
    sexLayout->setContentsMargins(0, 0, 0, 0);
    rbMale = new QRadioButton(QStringLiteral("мужской"), sexRow);
    rbMale->setObjectName(QStringLiteral("rbMale"));
    rbFemale = new QRadioButton(QStringLiteral("женский"), sexRow);
    rbFemale->setObjectName(QStringLiteral("rbFemale"));
    sexLayout->addWidget(rbMale);
    sexLayout->addWidget(rbFemale);
    sexLayout->addStretch();
    pf->addRow(QStringLiteral("Пол :"), sexRow);
    // Typed as eight digits, the dots in place; a picker would show a date where none is known.
    edBirthday = new QLineEdit(person);
    edBirthday->setObjectName(QStringLiteral("edBirthday"));
    // The underscore is the blank the mask shows, so an untouched field does not hold empty text;
    // that is why BirthdayTyped looks for digits.
    edBirthday->setInputMask(QStringLiteral("00.00.0000;_"));
    edBirthday->setPlaceholderText(QStringLiteral("ДД.ММ.ГГГГ"));
    // The width allows one digit more than the mask needs, plus 16 pixels for the frame and the
    // cursor.
    edBirthday->setMaximumWidth(edBirthday->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    pf->addRow(QStringLiteral("Дата рождения :"), edBirthday);
    layout->addWidget(person);

    auto* address = new QGroupBox(QStringLiteral(" ДОМАШНИЙ АДРЕС "), this);
    address->setObjectName(QStringLiteral("gbAddress"));
    auto* af = new QFormLayout(address);
    edCity = BookBox(address, "edCity", false);
    edStreet = BookBox(address, "edStreet", true);
    // Shown only while UpdateNewStreetNote finds a typed street that is missing from the chosen
    // city's book.
    lblNewStreet = new QLabel(QStringLiteral("новая улица: будет добавлена в справочник"), address);
    lblNewStreet->setObjectName(QStringLiteral("lblNewStreet"));
    lblNewStreet->setStyleSheet(QStringLiteral("color: #1f4e9c;"));
    lblNewStreet->setVisible(false);
    edHouse = NameEdit(address, "edHouse", 10);
    edFlat = NameEdit(address, "edFlat", 5);
    edPhone = PlainEdit(address, "edPhone", 15);
    af->addRow(QStringLiteral("Населённый пункт :"), edCity);
    af->addRow(QStringLiteral("Улица :"), edStreet);
    af->addRow(QString(), lblNewStreet);
    af->addRow(QStringLiteral("Дом :"), edHouse);
    af->addRow(QStringLiteral("Квартира :"), edFlat);
    af->addRow(QStringLiteral("Телефон :"), edPhone);
    layout->addWidget(address);

    auto* other = new QGroupBox(QStringLiteral(" ПРОЧЕЕ "), this);
    other->setObjectName(QStringLiteral("gbOther"));
    auto* of = new QFormLayout(other);
    edArea = BookBox(other, "edArea", false);
    edPost = BookBox(other, "edPost", false);
    edPaspor = PlainEdit(other, "edPaspor", 10);
    edKod = PlainEdit(other, "edKod", 10);
    of->addRow(QStringLiteral("Участок :"), edArea);
    of->addRow(QStringLiteral("Профессия :"), edPost);
    of->addRow(QStringLiteral("Номер в регистре поликлиники :"), edPaspor);
    of->addRow(QStringLiteral("Код в регистре поликлиники :"), edKod);
    auto* optional = new QLabel(QStringLiteral("номера регистра заполнять не обязательно"), other);
    optional->setEnabled(false);
    of->addRow(QString(), optional);
    layout->addWidget(other);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("[F6] - ЗАПИСАТЬ"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setFocusPolicy(Qt::NoFocus);
    btnCancel = new QPushButton(QStringLiteral("ESC - ОТМЕНА"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    auto* status = new QLabel(QStringLiteral("[Enter] - следующее поле | [F6] - записать | [ESC] - закрыть"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(status);

    // The tab order follows the form from top to bottom; the buttons take no focus and are left
    // out.
    QWidget::setTabOrder(edSurName, edName);
    QWidget::setTabOrder(edName, edSecName);
    QWidget::setTabOrder(edSecName, edMdnName);
    QWidget::setTabOrder(edMdnName, rbMale);
    QWidget::setTabOrder(rbMale, rbFemale);
    QWidget::setTabOrder(rbFemale, edBirthday);
    QWidget::setTabOrder(edBirthday, edCity);
    QWidget::setTabOrder(edCity, edStreet);
    QWidget::setTabOrder(edStreet, edHouse);
    QWidget::setTabOrder(edHouse, edFlat);
    QWidget::setTabOrder(edFlat, edPhone);
    QWidget::setTabOrder(edPhone, edArea);
    QWidget::setTabOrder(edArea, edPost);
    QWidget::setTabOrder(edPost, edPaspor);
    QWidget::setTabOrder(edPaspor, edKod);

    // The books are filled before the signals are connected, so the first street fill is the
    // explicit call below; the areas offered are only those of m_hspGID.
    Fill(edCity, m_register.Cities());
    Fill(edArea, m_register.Areas(m_hspGID));
    Fill(edPost, m_register.Posts());
    FillStreets();
    connect(edCity, &QComboBox::currentIndexChanged, this, [this] { FillStreets(); });
    connect(edStreet, &QComboBox::editTextChanged, this, [this] { UpdateNewStreetNote(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TPersonEditForm::FillStreets()
{
    // The text must be read before Fill clears the box.
    const QString typed = edStreet->currentText();
    Fill(edStreet, m_register.Streets(Chosen(edCity)));
    // Streets belong to a city, so the box stays disabled until a city is chosen.
    edStreet->setEnabled(!Chosen(edCity).isNull());
    // A street typed before the city was chosen stays, found in the new city's book if it is there.
    const int i = typed.isEmpty() ? -1 : edStreet->findText(typed, Qt::MatchFixedString);
    // Example: with "ЛЕНИНА" typed and a city chosen whose book holds it, that entry is selected;
    // otherwise the text stays as edit text and the new-street note appears.
    if (i > 0)
        edStreet->setCurrentIndex(i);
    else
        edStreet->setEditText(typed);
    UpdateNewStreetNote();
}

void TPersonEditForm::UpdateNewStreetNote()
{
    const QString text = edStreet->currentText().simplified();
    // Visible only with non-empty text, a chosen city and no matching book entry.
    lblNewStreet->setVisible(!text.isEmpty() && !Chosen(edCity).isNull() && Chosen(edStreet).isNull());
}

void TPersonEditForm::Open(int prnLID, const TPersonInput& prefill)
{
    m_prnLID = prnLID;
    // Reset, so a second Open on the same form does not report an earlier save.
    m_saved = 0;
    setWindowTitle(prnLID == 0 ? QStringLiteral("Новый пациент") : QStringLiteral("Данные пациента"));
    // The prefill is normalized, like Input's result, so a value that normalization alone would
    // change does not count as a change.
    const TPersonInput in = prnLID == 0 ? TPersonRegister::Normalized(prefill) : m_register.Load(prnLID);
    Show(in);
    // Taken from the widgets after Show, not from in, so anything the widgets cannot hold (such as
    // an id missing from its book) does not count as an edit.
    m_shown = Input();
    // A new patient starts where the search left off: the first field not yet typed.
    QWidget* first = edSurName;
    // Example: a surname "ИВАНОВ" and a name "ИВАН" with no patronymic put the focus in edSecName;
    // with all three filled it goes to rbMale. Stored patients always start at the surname.
    if (prnLID == 0 && !in.SurName.isEmpty())
        first = in.Name.isEmpty()      ? static_cast<QWidget*>(edName)
                : in.SecName.isEmpty() ? static_cast<QWidget*>(edSecName)
                                       : static_cast<QWidget*>(rbMale);
    first->setFocus(Qt::OtherFocusReason);
}

int TPersonEditForm::Edit(int prnLID, const TPersonInput& prefill)
{
    Open(prnLID, prefill);
    // The result of exec is not used; m_saved already holds the saved PrnLID or 0.
    exec();
    return m_saved;
}

void TPersonEditForm::Show(const TPersonInput& in)
{
    edSurName->setText(in.SurName);
    edName->setText(in.Name);
    edSecName->setText(in.SecName);
    edMdnName->setText(in.MdnName);
    // Exclusivity is switched off for a moment because an exclusive radio button cannot be
    // unchecked by setChecked(false); without this, an unknown sex could not clear both buttons.
    rbMale->setAutoExclusive(false);
    rbFemale->setAutoExclusive(false);
    rbMale->setChecked(!in.Sex.isNull() && in.Sex.toInt() == 1);
    rbFemale->setChecked(!in.Sex.isNull() && in.Sex.toInt() == 0);
    rbMale->setAutoExclusive(true);
    rbFemale->setAutoExclusive(true);
    edBirthday->setText(in.Birthday.isValid() ? in.Birthday.toString(QString::fromLatin1(kTypedDateFormat))
                                              : QString());
    Choose(edCity, in.CityLID);
    // Called directly because choosing the index that is already current emits no
    // currentIndexChanged, and the street must then be chosen from this city's book.
    FillStreets();
    Choose(edStreet, in.StrLID);
    // A street not yet in the book comes back as a null StrLID with NewStreet set, and is put back
    // as edit text.
    if (in.StrLID.isNull() && !in.NewStreet.isEmpty())
        edStreet->setEditText(in.NewStreet);
    UpdateNewStreetNote();
    edHouse->setText(in.House);
    edFlat->setText(in.Flat);
    edPhone->setText(in.Phone);
    Choose(edArea, in.AreaLID);
    Choose(edPost, in.PosLID);
    edPaspor->setText(in.Paspor);
    edKod->setText(in.Kod);
}

TPersonInput TPersonEditForm::Input() const
{
    TPersonInput in;
    in.SurName = edSurName->text();
    in.Name = edName->text();
    in.SecName = edSecName->text();
    in.MdnName = edMdnName->text();
    // With neither button checked, Sex stays null.
    if (rbMale->isChecked())
        in.Sex = 1;
    else if (rbFemale->isChecked())
        in.Sex = 0;
    in.Birthday = BirthdayOf(edBirthday->text());
    in.CityLID = Chosen(edCity);
    in.StrLID = Chosen(edStreet);
    if (in.StrLID.isNull())
        in.NewStreet = edStreet->currentText();
    in.House = edHouse->text();
    in.Flat = edFlat->text();
    in.Phone = edPhone->text();
    in.AreaLID = Chosen(edArea);
    in.PosLID = Chosen(edPost);
    in.Paspor = edPaspor->text();
    in.Kod = edKod->text();
    // Normalized here and in Open, so both sides of Changed are in the same form.
    return TPersonRegister::Normalized(in);
}

QWidget* TPersonEditForm::FieldOf(const QString& member) const
{
    // Maps the field names used in TPersonProblem to widgets; Sex points at rbMale, and an unknown
    // name falls back to the surname.
    const std::pair<const char*, QWidget*> fields[] = {
        {"SurName", edSurName},   {"Name", edName},    {"SecName", edSecName}, {"MdnName", edMdnName}, {"Sex", rbMale},
        {"Birthday", edBirthday}, {"CityLID", edCity}, {"StrLID", edStreet},   {"House", edHouse},     {"Flat", edFlat},
        {"Phone", edPhone},       {"AreaLID", edArea}, {"PosLID", edPost},     {"Paspor", edPaspor},   {"Kod", edKod},
    };
    for (const auto& [name, widget] : fields)
        if (member == QLatin1String(name))
            return widget;
    return edSurName;
}

bool TPersonEditForm::Changed() const
{
    return !SameInput(Input(), m_shown);
}

bool TPersonEditForm::Save()
{
    if (!CommitEditing())
        return false;
    const TPersonInput in = Input();
    // These fields are marked true before the check; only the first problem's field is marked
    // false below.
    for (QWidget* w : {static_cast<QWidget*>(edSurName), static_cast<QWidget*>(edName),
                       static_cast<QWidget*>(edSecName), static_cast<QWidget*>(edBirthday),
                       static_cast<QWidget*>(edPhone), static_cast<QWidget*>(edPaspor), static_cast<QWidget*>(edKod)})
        MarkControl(w, true);
    QList<TPersonProblem> problems = m_register.Check(in, m_prnLID);
    // When digits were typed but make no date, the register's Birthday message is replaced to say
    // that such a date does not exist.
    if (!in.Birthday.isValid() && BirthdayTyped(edBirthday->text()))
        for (TPersonProblem& p : problems)
            if (p.Field == QLatin1String("Birthday"))
                p.Text = QStringLiteral("Дата рождения: такой даты нет (ДД.ММ.ГГГГ)");
    if (!problems.isEmpty()) {
        QStringList texts;
        for (const TPersonProblem& p : problems)
            texts << p.Text;
        // All problems are listed in one box, and the focus goes to the field of the first one.
        QWidget* field = FieldOf(problems.first().Field);
        TDialogs::Error(texts.join(u'\n'));
        MarkControl(field, false);
        field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QList<TPersonMatch> twins = m_register.LikelyDuplicates(in, m_prnLID);
    if (!twins.isEmpty()) {
        QStringList lines;
        for (const TPersonMatch& m : twins) {
            // Each line reads "surname name patronymic, birth date[, address]"; simplified removes
            // the double blank left by an empty patronymic.
            QString line =
                QStringLiteral("%1 %2 %3, %4")
                    .arg(m.SurName, m.Name, m.SecName, m.Birthday.toString(QString::fromLatin1(kTypedDateFormat)));
            if (!m.Address.isEmpty())
                line += QStringLiteral(", ") + m.Address;
            lines << line.simplified();
        }
        const QString question =
            QStringLiteral("Возможно, этот пациент уже зарегистрирован:\n%1\n\nВсё равно записать?")
                .arg(lines.join(u'\n'));
        // No is the default button; any answer but Yes saves nothing and returns the focus to the
        // surname.
        if (TDialogs::Message(TBoxType::Confirmation, question, TButton::Yes | TButton::No, TButton::No)
            != TButton::Yes) {
            edSurName->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    try {
        if (m_prnLID == 0) {
            // A new patient gets its PrnLID from Insert; an edited one keeps m_prnLID.
            m_saved = m_register.Insert(in);
        } else {
            m_register.Update(m_prnLID, in);
            m_saved = m_prnLID;
        }
    } catch (const std::exception& e) {
        ShowApplicationException(e); // the form stays open with every entry
        return false;
    }
    // Set before done, so the override closes without the unsaved-changes question.
    m_closing = true;
    TCommonForm::done(QDialog::Accepted);
    return true;
}

void TPersonEditForm::done(int result)
{
    // Esc, the close button and «ОТМЕНА» alike: typed data is not dropped without a word.
    if (!m_closing && result != QDialog::Accepted && Changed()
        && !TDialogs::ConfirmDestructive(QStringLiteral("Закрыть без сохранения?")))
        return;
    // Set here too, so once the close is confirmed it does not ask again.
    m_closing = true;
    TCommonForm::done(result);
}

bool TPersonEditForm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F6) {
        Save();
        return true;
    }
    // An open completion list takes its own Enter and Esc.
    for (QComboBox* box : {edCity, edStreet, edArea, edPost})
        if (box->completer() && box->completer()->popup() && box->completer()->popup()->isVisible())
            return false;
    return TCommonForm::FormKeyDown(event);
}

void RegisterPersonEditWindow()
{
    // Each call builds a new form on the stack with the data module's database; without AppInfo
    // the polyclinic is null and the row stamps are 0. It returns the saved PrnLID, or 0 when
    // nothing was saved.
    ExplorerEntries().EditPerson = [](int prnLID, const TPersonInput& prefill) {
        TAppInfo* info = AppInfo();
        TPersonEditForm form(DM()->Database(), info ? QVariant(info->HspGID) : QVariant(), info ? info->WstGID : 0,
                             info ? info->UserGID : 0, TFocusReturn::WorkingWindow());
        return form.Edit(prnLID, prefill);
    };
}
