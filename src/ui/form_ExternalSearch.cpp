/*
 * A modal dialog that searches an external registry for a patient by surname, name, patronymic and
 * birth date, typed into four value editors. Matches are listed from a TExtSearchQuery model in a
 * results grid. RunSearch prepares the dialog and executes it: mode 0 sets the patient titles and
 * columns, and the first value is prefilled in upper case. Search validates the input, opens the
 * query and sets the OK button and the comment from the number of matches; Confirm accepts only a
 * current row without a refusal. FormKeyDown replaces the common keys, and RegisterByHand rejects
 * with a flag set; afterwards the caller reads the chosen key or the typed criteria.
 */
#include "ui/form_ExternalSearch.h"
#include "ui_form_ExternalSearch.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_Exceptions.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include "ui/Widget_ControlUtils.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {
// Row titles of the criteria grid, in the order of the value editors and of the query's first
// columns.
const char* const kAttributes[] = {" Фамилия ", " Имя ", " Отчество ", " Дата рождения "};
// Must match the four titles: Search reads texts[0] to texts[3], and SetPatientMode hides query
// columns from this index on.
constexpr int kAttributeCount = 4;
constexpr int kRowHeight = 21;

QFont PixelFont(const QFont& base, int pixels, bool bold)
{
    QFont f(base);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The birth date as the system's short date format reads it.
QDate ParseDate(const QString& text)
{
    const QLocale locale;
    // The locale's short format is tried first, then "d.M.yyyy", so "5.3.1980" is still read as 5
    // March 1980 when the short format refuses it.
    QDate d = locale.toDate(text.trimmed(), QLocale::ShortFormat);
    if (!d.isValid())
        d = locale.toDate(text.trimmed(), QStringLiteral("d.M.yyyy"));
    // Search reports this exception; Criteria swallows it.
    if (!d.isValid())
        throw AppException(QString::fromUtf8("\"%1\" — неправильная дата").arg(text));
    return d;
}
} // namespace

TExternalSearchForm::TExternalSearchForm(QWidget* parent, const QString& polyFolder)
    : TCommonForm(parent),
      ui(new Ui::ExternalSearchForm),
      m_query(this),
      m_polyFolder(polyFolder)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // An empty folder argument falls back to the configured PolyDBPath, provided the application
    // info exists.
    if (m_polyFolder.isEmpty() && AppInfo())
        m_polyFolder = AppInfo()->PolyDBPath();
    ui->Label1->setFont(PixelFont(font(), 15, true));
    ui->Label1->setWordWrap(true);
    ui->lblComment->setFont(PixelFont(font(), 15, false));
    ui->lblComment->hide();
    QFont groupFont = ui->gbSearchResults->font();
    groupFont.setBold(true);
    ui->gbSearchResults->setFont(groupFont);
    QFont rows = font();
    rows.setBold(false);
    rows.setWeight(QFont::Normal); // the group box's bold title is not for the rows
    ui->DBGrid->setFont(rows);
    // The results grid shows the query model directly, so opening or closing the query refreshes
    // it.
    ui->DBGrid->setModel(&m_query);
    ui->DBGrid->verticalHeader()->hide();
    ui->DBGrid->horizontalHeader()->setHighlightSections(false);
    ui->DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->Grid->verticalHeader()->hide();
    ui->Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ui->Grid->horizontalHeader()->setStretchLastSection(true);
    ui->Grid->horizontalHeader()->setHighlightSections(false);
    ui->Grid->setHorizontalHeaderLabels({QString::fromUtf8(" АТРИБУТ"), QString::fromUtf8(" ЗНАЧЕНИЕ")});
    ui->Grid->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui->Grid->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The value cells are always being edited: each holds its own editor.
    for (int row = 0; row < kAttributeCount; ++row) {
        auto* edit = new QLineEdit(ui->Grid);
        edit->setObjectName(QString("edValue%1").arg(row + 1));
        edit->setFrame(false);
        SetUpperCaseInput(edit);
        ui->Grid->setCellWidget(row, 1, edit);
        // Each editor's index in m_values equals its grid row; ValueRow and FocusValue depend on
        // this.
        m_values << edit;
    }
    connect(ui->btnOk, &QPushButton::clicked, this, &TExternalSearchForm::Confirm);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnRegister, &QPushButton::clicked, this, &TExternalSearchForm::RegisterByHand);
    // A double-click confirms only while OK is enabled, that is, after a search that found rows.
    connect(ui->DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (ui->btnOk->isEnabled())
            Confirm();
    });
    // The criteria grid as high as its rows; the results take the rest.
    ui->Grid->setMinimumHeight(ui->Grid->horizontalHeader()->sizeHint().height() + kAttributeCount * kRowHeight + 4);
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    // The criteria grid starts at its minimum height; the results get the larger share, and the
    // splitter scales it to the space left.
    ui->Splitter1->setSizes({ui->Grid->minimumHeight(), 1000});
    resize(600, 415);
}

TExternalSearchForm::~TExternalSearchForm() = default;

bool TExternalSearchForm::RunSearch(int mode, const QStringList& values)
{
    Prepare(mode, values);
    return exec() == QDialog::Accepted;
}

void TExternalSearchForm::Prepare(int mode, const QStringList& values)
{
    // Other modes leave the titles and columns unchanged.
    if (mode == 0)
        SetPatientMode();
    // Only the first value is prefilled, in upper case; an empty list gives an empty string.
    m_values[0]->setText(values.value(0).toUpper());
    // Results from an earlier run are cleared before the dialog shows.
    m_query.Close();
}

void TExternalSearchForm::SetPatientMode()
{
    setWindowTitle(QString::fromUtf8("Поиск пациента во внешней базе данных"));
    QStringList titles;
    for (int row = 0; row < kAttributeCount; ++row) {
        auto* item = new QTableWidgetItem(QString::fromUtf8(kAttributes[row]));
        // Title cells are enabled but neither selectable nor editable.
        item->setFlags(Qt::ItemIsEnabled);
        ui->Grid->setItem(row, 0, item);
        titles << QString::fromUtf8(kAttributes[row]);
    }
    m_query.SetTitles(titles);
    for (int c = kAttributeCount; c < TExtSearchQuery::ColumnCount; ++c)
        ui->DBGrid->setColumnHidden(c, true);
    SizeAttributeColumn();
}

// As wide as the widest attribute with one more letter, and at least as wide as its title.
void TExternalSearchForm::SizeAttributeColumn()
{
    const QFontMetrics cells(ui->Grid->font());
    const QFontMetrics header(ui->Grid->horizontalHeader()->font());
    int width = header.horizontalAdvance(ui->Grid->horizontalHeaderItem(0)->text());
    for (int row = 0; row < ui->Grid->rowCount(); ++row)
        if (const QTableWidgetItem* item = ui->Grid->item(row, 0))
            width = std::max(width, cells.horizontalAdvance(item->text() + "W"));
    ui->Grid->setColumnWidth(0, width);
}

void TExternalSearchForm::showEvent(QShowEvent* event)
{
    TCommonForm::showEvent(event);
    // On every show, the focus goes to the first value.
    FocusValue(0);
}

int TExternalSearchForm::CurrentRow() const
{
    const QModelIndex i = ui->DBGrid->currentIndex();
    // -1 stands for "no current row"; ChosenPaspor and Confirm pass it on to the query.
    return i.isValid() ? i.row() : -1;
}

QString TExternalSearchForm::ChosenPaspor() const
{
    return m_query.Value(CurrentRow(), "xpaspor").toString();
}

int TExternalSearchForm::ValueRow() const
{
    // Returns the row of the focused value editor. When the grid itself has the focus, it returns
    // the grid's current row, clamped to at least 0; otherwise -1. For example, focus in the third
    // editor gives 2.
    QWidget* focus = QApplication::focusWidget();
    for (int row = 0; row < m_values.size(); ++row)
        if (m_values[row] == focus)
            return row;
    return focus == ui->Grid ? std::max(0, ui->Grid->currentRow()) : -1;
}

void TExternalSearchForm::FocusValue(int row)
{
    ui->Grid->setCurrentCell(row, 1);
    m_values[row]->setFocus();
    // Puts the cursor at the end of the text without selecting it.
    m_values[row]->end(false);
}

void TExternalSearchForm::SetComment(const QString& text, const char* colour)
{
    // The comment label was set to non-bold in the constructor; each shown message is bold.
    ui->lblComment->setFont(PixelFont(font(), 15, true));
    ui->lblComment->setStyleSheet(QString("color: %1;").arg(colour));
    ui->lblComment->setText(text);
    ui->lblComment->show();
}

void TExternalSearchForm::Search()
{
    // If the focused field refuses its value, no search runs.
    if (!CommitEditing())
        return;
    QStringList texts;
    for (const QLineEdit* e : m_values)
        texts << e->text();
    // Four empty values produce an error, and no query is opened.
    if (std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.isEmpty(); })) {
        TDialogs::Error(QString::fromUtf8("Не указано значение ни одного атрибута поиска!"));
        return;
    }
    SetComment(QString::fromUtf8("ИДЕТ ПОИСК...ЖДИТЕ"), "blue");
    // Repainting now makes the waiting text visible before the query blocks.
    ui->lblComment->repaint();
    m_query.Close();
    try {
        TExtSearchCriteria criteria;
        criteria.Fam = texts[0];
        criteria.Nam = texts[1];
        criteria.Oth = texts[2];
        // An empty date adds no date criterion; a malformed one throws into the catch below.
        if (!texts[3].isEmpty())
            criteria.Day = ParseDate(texts[3]);
        m_query.Open(m_polyFolder, criteria);
    } catch (const std::exception& e) {
        // After a failure, the old results are already closed, OK is disabled and only the error
        // message remains.
        ui->lblComment->hide();
        ui->btnOk->setEnabled(false);
        ShowExceptionMessage(e);
        return;
    }
    const int found = m_query.RecordCount();
    ui->btnOk->setEnabled(found > 0);
    ui->DBGrid->horizontalHeader()->setVisible(found > 0);
    if (found > 0)
        ui->DBGrid->setCurrentIndex(m_query.index(0, 0));
    // With exactly one row that has a refusal, the refusal is shown in gray. With none, a red hint
    // offers F8. With one clean row, the comment is hidden ("found < 2" here means 1). With two or
    // more, the focus goes to the results with a red request to pick one.
    if (found == 1 && !m_query.Refusal(0).isEmpty()) {
        SetComment(m_query.Refusal(0), "gray");
    } else if (found == 0) {
        SetComment(QString::fromUtf8("Во внешней базе пациент не найден. F8 - зарегистрировать вручную"), "red");
    } else if (found < 2) {
        ui->lblComment->hide();
    } else {
        ui->DBGrid->setFocus();
        SetComment(QString::fromUtf8("Необходимо выбрать только одного пациента"), "red");
    }
}

void TExternalSearchForm::Confirm()
{
    // A row without a key would reach the import as "the whole registry"; a row without a
    // surname is one the import refuses. Neither can be taken over.
    const QString refusal = m_query.Refusal(CurrentRow());
    // Without a current row nothing happens; a refused row shows its refusal and keeps the dialog
    // open.
    if (CurrentRow() < 0 || !refusal.isEmpty()) {
        if (!refusal.isEmpty())
            TDialogs::Error(refusal);
        return;
    }
    accept();
}

bool TExternalSearchForm::FormKeyDown(QKeyEvent* event)
{
    const bool inResults = QApplication::focusWidget() == ui->DBGrid;
    const int valueRow = ValueRow();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the last value row (3) searches, and in rows 0 to 2 it moves down; row 1 goes
        // to FocusValue(2). In non-empty results it confirms. The key is always used up, so the
        // common Enter handling never runs here.
        if (valueRow == kAttributeCount - 1)
            Search();
        else if (valueRow >= 0)
            FocusValue(valueRow + 1);
        else if (inResults && m_query.RecordCount() > 0)
            Confirm();
        return true;
    case Qt::Key_Escape:
        if (inResults) {
            // Esc from the results returns to the value at the grid's current row, or to row 0 if
            // there is none.
            FocusValue(std::max(0, ui->Grid->currentRow()));
            return true;
        }
        reject();
        return true;
    case Qt::Key_F6:
        // F6 uses the same guard as a double-click.
        if (ui->btnOk->isEnabled())
            Confirm();
        return true;
    case Qt::Key_F12:
        Search();
        return true;
    case Qt::Key_F8:
        RegisterByHand();
        return true;
    default:
        return false;
    }
}

void TExternalSearchForm::RegisterByHand()
{
    // The flag is set before rejecting, so the caller can tell manual registration apart from a
    // plain cancel.
    m_registerByHand = true;
    reject();
}

TPersonInput TExternalSearchForm::Criteria() const
{
    TPersonInput in;
    // A missing editor yields an empty string.
    in.SurName = m_values.value(0) ? m_values[0]->text() : QString();
    in.Name = m_values.value(1) ? m_values[1]->text() : QString();
    in.SecName = m_values.value(2) ? m_values[2]->text() : QString();
    // A blank date leaves Birthday unset.
    if (m_values.value(3) && !m_values[3]->text().trimmed().isEmpty()) {
        try {
            in.Birthday = ParseDate(m_values[3]->text());
        } catch (const std::exception&) {
            // A date the search would refuse is left for the form to ask again.
        }
    }
    return in;
}
