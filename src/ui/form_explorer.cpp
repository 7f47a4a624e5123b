/*
 * Runs the main window: a patient list, the current patient's details, and two tabs listing that
 * patient's primary inspection sheets and screening cards, with totals and keyboard commands. The
 * three grids show models owned by the data module. A move in the patient grid hands the row to
 * the data module, and its PersonChanged signal brings the names, details, tab counts and history
 * back into the window. m_syncingGrid keeps that return trip from re-entering, and
 * m_scrollDetached lets held arrow keys update only the names until release. Editing, imports,
 * reports and registry search call the functions installed in ExplorerEntries; database opening
 * and counting wait for the first show.
 */
#include "ui/form_explorer.h"
#include "ui_form_explorer.h"
#include "ui/form_login.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_AppInfo.h"
#include "ui/Widget_ControlUtils.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_Database.h"
#include "exchange/StrConst.h"
#include "ui/FormAbout.h"
#include "ui/Widget_PatientHistory.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/Widget_DateDelegate.h"
#include "ui/form_SetSettings.h"
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The two document kinds. Each is also the index of its tab in pcDocs and the first index of
// m_docWidths.
enum { KindSheet = 0, KindCard = 1 };
// Columns of the patient list and of the document lists as the data module selects them.
enum { PersonSurName = 1, PersonName = 2, PersonOtch = 3, PersonBirthday = 5, PersonMaidenName = 6 };
enum { DocDateColumn = 1, DocCrDateColumn = 5, DocLastUpdateColumn = 6 };
// The field names the layout keys are named after, in column order.
const char* const kDocColumnFields[] = {"DocDate", "crDate", "LastUpdate"};
// Parallel to kDocColumnFields: entry i of both arrays, and m_docWidths[kind][i], describe the
// same column.
const int kDocColumns[] = {DocDateColumn, DocCrDateColumn, DocLastUpdateColumn};
// A narrower column is not a width anyone chose: it is never kept or read back.
const int kMinColumnWidth = 10;

// Upper-cased text of a model value. A null value gives an empty string.
QString Upper(const QVariant& v)
{
    return v.toString().toUpper();
}
} // namespace

TExplorerForm::TExplorerForm(TDM& dm, TAppInfo& info, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::ExplorerForm>()),
      m_dm(dm),
      m_info(info)
{
    ui->setupUi(this);
    setObjectName("ExplorerForm");
    // The behaviour object is parented to the window and lives as long as it does.
    new TCommonFormBehaviour(this, this);
    ui->Splitter1->setSizes({284, 740});
    ui->StatusBar1->addWidget(new QLabel(QString::fromUtf8("Shift+Escape - закрыть программу"), ui->StatusBar1));
    SetUpperCaseInput(ui->edPersonSearch);
    // The filter on the patient grid drives the detached arrow-key scrolling handled in
    // eventFilter.
    ui->gridPerson->installEventFilter(this);
    ui->edPersonSearch->installEventFilter(this);
    BuildCaption();
    SetupGrids();
    ConnectActions();
    SetupPersonCommands();
    connect(&m_dm, &TDM::PersonChanged, this, &TExplorerForm::PersonChanged);
    // Every reopening of the patient list recounts the totals.
    connect(&m_dm, &TDM::PersonsOpening, this, [this] { actCalcVsegoExecute(); });
    ui->pcDocs->setCurrentIndex(0);
    UpdateEntryActions();
    // The data module moved to the first patient before this window listened: show him.
    ShowCurrentPerson();
}

TExplorerForm::~TExplorerForm()
{
    DetachWindowHandlers(this);
}

void TExplorerForm::BuildCaption()
{
    QString caption = windowTitle();
    // A missing brigade only leaves that part out. With both lookups found the caption reads
    // "title : brigade ( MU)".
    try {
        QSqlQuery q(m_dm.Database());
        TDatabase::Exec(q, "select BrgName from Brigade");
        if (q.next())
            caption += " : " + q.value(0).toString();
    } catch (const std::exception&) {
        // Without a brigade the caption simply lacks that part.
    }
    QSqlQuery q(m_dm.Database());
    TDatabase::Prepare(q, "select MU from hospital where HspGID = :HspGID");
    q.bindValue(":HspGID", m_info.HspGID);
    TDatabase::Exec(q);
    // A missing hospital for the stored HspGID is reported and marks m_terminate rather than
    // throwing; the caption then lacks that part.
    if (!q.next()) {
        TDialogs::Error(
            "ВНУТРЕННЯЯ ОШИБКА! Не обнаружена поликлиника по \r\nее первичному ключу. ОБРАТИТЕСЬ К РАЗРАБОТЧИКУ.");
        m_terminate = true;
    } else {
        caption += " ( " + q.value(0).toString() + ")";
    }
    setWindowTitle(caption);
}

void TExplorerForm::SetupGrids()
{
    QTableView* person = ui->gridPerson;
    person->setModel(m_dm.sqlPerson());
    // Shows only the surname, name and patronymic columns, with fixed titles and width 100. With
    // seven columns, 0 and 4 to 6 are hidden. It runs again after every model reset, so a reloaded
    // list keeps this layout.
    auto personColumns = [this, person] {
        QAbstractItemModel* m = m_dm.sqlPerson();
        for (int c = 0; c < m->columnCount(); ++c)
            person->setColumnHidden(c, c < PersonSurName || c > PersonOtch);
        m->setHeaderData(PersonSurName, Qt::Horizontal, QString::fromUtf8("Фамилия"));
        m->setHeaderData(PersonName, Qt::Horizontal, QString::fromUtf8("Имя"));
        m->setHeaderData(PersonOtch, Qt::Horizontal, QString::fromUtf8("Отчество"));
        for (int c = PersonSurName; c <= PersonOtch; ++c)
            person->setColumnWidth(c, 100);
    };
    personColumns();
    connect(m_dm.sqlPerson(), &QAbstractItemModel::modelReset, this, personColumns);
    person->verticalHeader()->hide();
    person->verticalHeader()->setDefaultSectionSize(20);
    person->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // A new current row goes to PersonRowChanged, which either moves the data module or only shows
    // names.
    connect(person->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { PersonRowChanged(now.row()); });
    connect(person, &QWidget::customContextMenuRequested, this, [this, person](const QPoint& at) {
        QMenu ppmPerson(this);
        ppmPerson.setObjectName("ppmPerson");
        ppmPerson.addAction(ui->actRefreshOnePerson);
        ppmPerson.exec(person->viewport()->mapToGlobal(at));
    });

    // The sheet and card grids share one setup. Date columns 1, 5 and 6 get date delegates and
    // stay visible; every other column is hidden.
    for (int kind : {KindSheet, KindCard}) {
        QTableView* grid = Grid(kind);
        QSqlQueryModel* model = kind == KindSheet ? m_dm.sqlList() : m_dm.sqlCard();
        grid->setModel(model);
        grid->setItemDelegateForColumn(DocDateColumn, new TDateDelegate(false, grid));
        grid->setItemDelegateForColumn(DocCrDateColumn, new TDateDelegate(true, grid));
        grid->setItemDelegateForColumn(DocLastUpdateColumn, new TDateDelegate(true, grid));
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(20);
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        auto columns = [grid, model] {
            for (int c = 0; c < model->columnCount(); ++c)
                grid->setColumnHidden(c, c != DocDateColumn && c != DocCrDateColumn && c != DocLastUpdateColumn);
            model->setHeaderData(DocDateColumn, Qt::Horizontal, QString::fromUtf8("Дата"));
            model->setHeaderData(DocCrDateColumn, Qt::Horizontal, QString::fromUtf8("Создан"));
            model->setHeaderData(DocLastUpdateColumn, Qt::Horizontal, QString::fromUtf8("Изменен"));
        };
        // Widths are kept before a reset, while the old columns still exist. After the reset the
        // columns are hidden again, and only then are the widths applied: slots on one signal run
        // in connection order.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, grid, [this, kind] { KeepDocColumnWidths(kind); });
        connect(model, &QAbstractItemModel::modelReset, grid, columns);
        connect(model, &QAbstractItemModel::modelReset, grid, [this, kind] { ApplyDocColumnWidths(kind); });
        columns();
        ApplyDocColumnWidths(kind);
        // A double click opens the current document only when the list has rows and its edit
        // action is enabled.
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, kind] {
            if (Grid(kind)->model()->rowCount() > 0
                && (kind == KindSheet ? ui->actAnketaList : ui->actAnketaCard)->isEnabled())
                OpenDocument(kind, CurrentDocLID(kind));
        });
    }
}

QTableView* TExplorerForm::Grid(int kind) const
{
    return kind == KindSheet ? ui->gridList : ui->gridCard;
}

// Only a width the operator can see is kept: a list without columns (closed, or reset to
// nothing) has none to give.
void TExplorerForm::KeepDocColumnWidths(int kind)
{
    QTableView* grid = Grid(kind);
    for (int i = 0; i < 3; ++i) {
        const int column = kDocColumns[i];
        const int width = grid->columnWidth(column);
        // A width below kMinColumnWidth, a hidden column, or a column past the model's count
        // leaves the kept value unchanged. A list closed down to zero columns therefore overwrites
        // nothing.
        if (column < grid->model()->columnCount() && !grid->isColumnHidden(column) && width >= kMinColumnWidth)
            m_docWidths[kind][i] = width;
    }
}

void TExplorerForm::ApplyDocColumnWidths(int kind)
{
    QTableView* grid = Grid(kind);
    // Columns past the model's count are skipped, so a closed or empty-schema model takes no
    // widths.
    for (int i = 0; i < 3; ++i)
        if (kDocColumns[i] < grid->model()->columnCount())
            grid->setColumnWidth(kDocColumns[i], m_docWidths[kind][i]);
}

void TExplorerForm::ConnectActions()
{
    connect(ui->actAnketaList, &QAction::triggered, this, [this] { AnketaAction(KindSheet); });
    connect(ui->actAnketaCard, &QAction::triggered, this, [this] { AnketaAction(KindCard); });
    // The wizard runs only when its entry is installed; UpdateEntryActions also disables the
    // action otherwise.
    connect(ui->actReportAllReports, &QAction::triggered, this, [] {
        if (ExplorerEntries().RunReportWizard)
            ExplorerEntries().RunReportWizard();
    });
    connect(ui->actServiceChangePassword, &QAction::triggered, this, [this] {
        TLoginForm form(this);
        form.SetMode(1);
        form.exec();
    });
    connect(ui->actServiceSettings, &QAction::triggered, this, [] { RunSettings(); });
    connect(ui->actAdminImportLocal, &QAction::triggered, this, [this] { actAdminImportLocalExecute(); });
    connect(ui->actRefreshOnePerson, &QAction::triggered, this, [this] { actRefreshOnePersonExecute(); });
    connect(ui->actAdminExport, &QAction::triggered, this, [] { ExplorerEntries().RunExport(); });
    // After a server or script import the patient list is reopened, so new and changed patients
    // appear.
    connect(ui->actAdminImpRefFromServer, &QAction::triggered, this, [this] {
        ExplorerEntries().RunServerImport();
        m_dm.ReopenPersons();
    });
    connect(ui->actAdminReplicaExecute, &QAction::triggered, this, [this] {
        ExplorerEntries().RunScriptImport();
        m_dm.ReopenPersons();
    });
    connect(ui->actCalcVsego, &QAction::triggered, this, [this] { actCalcVsegoExecute(); });
    connect(ui->N10, &QAction::triggered, this, [this] {
        TfmAbout about(this);
        about.exec();
    });
    // Every change of the search text locates again. Clearing the text leaves the current patient
    // where it is.
    connect(ui->edPersonSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            LocatePerson(text);
    });
}

// An action whose entry function has not been installed stays disabled.
void TExplorerForm::UpdateEntryActions()
{
    const TExplorerEntries& e = ExplorerEntries();
    // UserLevel 1 is the administrator level. Registry import, export, server import and script
    // runs need it as well as an installed entry; refreshing one patient needs only the entry.
    const bool admin = m_info.UserLevel == 1;
    ui->actAnketaList->setEnabled(bool(e.EditPrimaryInspection));
    ui->actAnketaCard->setEnabled(bool(e.EditScriningCard));
    ui->actReportAllReports->setEnabled(bool(e.RunReportWizard));
    ui->actAdminImportLocal->setEnabled(admin && e.RunRegistryImport);
    ui->actRefreshOnePerson->setEnabled(bool(e.RunRegistryImport));
    ui->actAdminExport->setEnabled(admin && e.RunExport);
    ui->actAdminImpRefFromServer->setEnabled(admin && e.RunServerImport);
    ui->actAdminReplicaExecute->setEnabled(admin && e.RunScriptImport);
}

void TExplorerForm::ApplyAccessRule()
{
    // Other users do not see the admin menu at all, and the action states are recomputed.
    ui->menuAdmin->menuAction()->setVisible(m_info.UserLevel == 1);
    UpdateEntryActions();
}

void TExplorerForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Everything below runs on the first show only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    ApplyAccessRule();
    try {
        OpenMainDatabase();
        actCalcVsegoExecute();
    } catch (...) {
        if (m_onFirstShown)
            m_onFirstShown();
        throw;
    }
    if (m_onFirstShown)
        m_onFirstShown();
    ui->gridPerson->setFocus();
}

void TExplorerForm::closeEvent(QCloseEvent* event)
{
    // Shift+Escape, and Escape in the patient grid, call close() and so reach this question too.
    if (!TDialogs::ConfirmDestructive(QStringLiteral("Закрыть программу ?"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TExplorerForm::LoadSettings()
{
    TCommonFormHost::LoadSettings();
    const QString section = objectName();
    QList<int> sizes = ui->Splitter1->sizes();
    if (sizes.size() == 2) {
        // The stored left width is clamped to 50..350 and the right pane takes the difference, so
        // the total stays the same. Sizes 284 and 740 with a stored 400 become 350 and 674.
        const int width = qBound(50, m_info.ReadInteger(section, "gbPerson_width", sizes[0]), 350);
        sizes[1] += sizes[0] - width;
        sizes[0] = width;
        ui->Splitter1->setSizes(sizes);
    }
    for (int kind : {KindSheet, KindCard}) {
        QTableView* grid = Grid(kind);
        // The current widths are kept first so they serve as defaults when a key is absent. Keys
        // join the grid's object name, the field name and "_width", and a stored width below
        // kMinColumnWidth is ignored.
        KeepDocColumnWidths(kind);
        for (int i = 0; i < 3; ++i) {
            const QString key = grid->objectName() + kDocColumnFields[i] + "_width";
            const int width = m_info.ReadInteger(section, key, m_docWidths[kind][i]);
            if (width >= kMinColumnWidth)
                m_docWidths[kind][i] = width;
        }
        ApplyDocColumnWidths(kind);
    }
}

void TExplorerForm::SaveSettings()
{
    TCommonFormHost::SaveSettings();
    const QString section = objectName();
    // The width of gbPerson is written under the key that LoadSettings reads back as the
    // splitter's left size.
    m_info.WriteInteger(section, "gbPerson_width", ui->gbPerson->width());
    for (int kind : {KindSheet, KindCard}) {
        QTableView* grid = Grid(kind);
        // The visible widths are kept first. A grid with nothing visible writes the values kept
        // last.
        KeepDocColumnWidths(kind);
        for (int i = 0; i < 3; ++i)
            m_info.WriteInteger(section, grid->objectName() + kDocColumnFields[i] + "_width", m_docWidths[kind][i]);
    }
}

void TExplorerForm::actCalcVsegoExecute()
{
    // The sheet total comes from document type 1 and the card total from type 2, each counted by
    // the data module.
    m_personTotal = m_dm.CountPersons();
    ui->lblVsegoPerson->setText(QString::fromUtf8("Всего пациентов : ") + QString::number(m_personTotal));
    m_listTotal = m_dm.CountDocuments(1);
    m_cardTotal = m_dm.CountDocuments(2);
    SetTotalLabels();
}

void TExplorerForm::SetTotalLabels()
{
    ui->lblVsegoList->setText(QString::fromUtf8("Всего листов : ") + QString::number(m_listTotal));
    ui->lblVsegoCard->setText(QString::fromUtf8("Всего карт : ") + QString::number(m_cardTotal));
}

void TExplorerForm::SetTabCaptions()
{
    // The tab captions count rows in the current patient's lists, not the database totals shown in
    // the labels.
    ui->pcDocs->setTabText(
        0, QString::fromUtf8("F2 - листы первичного обследования (%1)").arg(m_dm.sqlList()->rowCount()));
    ui->pcDocs->setTabText(1, QString::fromUtf8("F3 - карты скрининга (%1)").arg(m_dm.sqlCard()->rowCount()));
}

void TExplorerForm::ShowPersonNames(int row)
{
    const TPersonListModel* m = m_dm.sqlPerson();
    ui->edFirstName->setText(Upper(m->Value(row, PersonSurName)));
    ui->edName->setText(Upper(m->Value(row, PersonName)));
    ui->edSecName->setText(Upper(m->Value(row, PersonOtch)));
    // Only the first ten characters are parsed as yyyy-MM-dd, so "1980-05-17T00:00:00" shows as
    // that date in the locale's short format. A null birthday shows empty.
    const QVariant born = m->Value(row, PersonBirthday);
    ui->edBirthday->setText(
        born.isNull()
            ? QString()
            : QLocale().toString(QDate::fromString(born.toString().left(10), "yyyy-MM-dd"), QLocale::ShortFormat));
    ui->edGerlSurname->setText(Upper(m->Value(row, PersonMaidenName)));
}

void TExplorerForm::BlankDetails()
{
    // Clears only the address and phone fields. The names keep following the rows while an arrow
    // key is held.
    for (QLineEdit* e : {ui->edCityName, ui->edStreetName, ui->edHouse, ui->edFlat, ui->edPhone, ui->edAreaCode})
        e->clear();
}

void TExplorerForm::PersonRowChanged(int row)
{
    // m_syncingGrid is set while ShowCurrentPerson moves the grid to the data module's row, and
    // that change must not be sent back to it.
    if (m_syncingGrid)
        return;
    // While an arrow key is held only the names follow. eventFilter hands the final row over on
    // release.
    if (m_scrollDetached) {
        ShowPersonNames(row);
        return;
    }
    m_dm.SetPersonRow(row);
}

void TExplorerForm::PersonChanged()
{
    ShowCurrentPerson();
    SetTabCaptions();
    RefreshHistory();
}

void TExplorerForm::ShowCurrentPerson()
{
    const TPersonRow& p = m_dm.CurrentPerson();
    const TPersonDetails& d = m_dm.Details();
    const int row = m_dm.PersonRow();
    // The grid is moved only when its row differs from the data module's, so a change started in
    // the grid is not repeated.
    if (row >= 0 && ui->gridPerson->currentIndex().row() != row) {
        m_syncingGrid = true;
        ui->gridPerson->setCurrentIndex(m_dm.sqlPerson()->index(row, PersonSurName));
        ui->gridPerson->scrollTo(ui->gridPerson->currentIndex());
        m_syncingGrid = false;
    }
    // A negative row clears the names, but the address fields are still filled from Details().
    if (row >= 0)
        ShowPersonNames(row);
    else
        for (QLineEdit* e : {ui->edFirstName, ui->edName, ui->edSecName, ui->edBirthday, ui->edGerlSurname})
            e->clear();
    ui->edAreaCode->setText(Upper(d.AreaCode));
    ui->edCityName->setText(Upper(d.City));
    ui->edStreetName->setText(Upper(d.Street));
    ui->edHouse->setText(Upper(d.House));
    ui->edFlat->setText(Upper(d.Flat));
    ui->edPhone->setText(Upper(p.Phone));
    // The maiden-name label and edit show only when the patient's maiden name is not empty.
    const bool maiden = !p.MdnName.toString().isEmpty();
    ui->lblGerlSurname->setVisible(maiden);
    ui->edGerlSurname->setVisible(maiden);
}

bool TExplorerForm::LocatePerson(const QString& text)
{
    // The text is parsed against today's date. Its colour shows the outcome: the normal palette
    // text colour for a match or a date still being typed, red for no match.
    const TPersonSearch search = ParsePersonSearch(text, TClock::Today());
    QPalette pal = ui->edPersonSearch->palette();
    if (search.Incomplete) {
        // A birth date still being typed: neither found nor missed yet.
        pal.setColor(QPalette::Text, QApplication::palette(ui->edPersonSearch).color(QPalette::Text));
        ui->edPersonSearch->setPalette(pal);
        return false;
    }
    const int row = m_dm.FindPersonRow(search);
    if (row < 0) {
        pal.setColor(QPalette::Text, Qt::red);
        ui->edPersonSearch->setPalette(pal);
        // A surname that no patient's begins with is signalled aloud; the longer searches,
        // typed word by word, only turn red.
        if (search.SurnameOnly())
            QApplication::beep();
        return false;
    }
    pal.setColor(QPalette::Text, QApplication::palette(ui->edPersonSearch).color(QPalette::Text));
    ui->edPersonSearch->setPalette(pal);
    // The found row goes to the data module the same way a grid move does.
    m_dm.SetPersonRow(row);
    // The found patient heads the visible rows, his namesakes after him in sight.
    ui->gridPerson->scrollTo(m_dm.sqlPerson()->index(row, PersonSurName), QAbstractItemView::PositionAtTop);
    return true;
}

int TExplorerForm::CurrentDocLID(int kind) const
{
    QTableView* grid = Grid(kind);
    // 0 stands for no document when the list is empty. With no current row, the first row's
    // identifier is taken from column 0.
    if (grid->model()->rowCount() == 0)
        return 0;
    const int row = qMax(0, grid->currentIndex().row());
    return grid->model()->index(row, 0).data().toInt();
}

void TExplorerForm::AnketaAction(int kind)
{
    QTableView* grid = Grid(kind);
    // When the list has rows and its grid lacks focus, F2 or F3 only brings the tab forward and
    // selects a row; the next press opens the document. An empty list opens identifier 0 at once.
    if (grid->model()->rowCount() > 0 && !grid->hasFocus()) {
        ui->pcDocs->setCurrentIndex(kind);
        grid->setFocus();
        SelectDocumentRow(kind, qMax(0, grid->currentIndex().row()));
        return;
    }
    OpenDocument(kind, CurrentDocLID(kind));
}

bool TExplorerForm::OpenDocument(int kind, int docLID)
{
    // Without an installed editor nothing opens and false is returned.
    const auto& edit = kind == KindSheet ? ExplorerEntries().EditPrimaryInspection : ExplorerEntries().EditScriningCard;
    if (!edit)
        return false;
    const QVariant prnLID = m_dm.CurrentPerson().PersonLID;
    const int result = edit(prnLID.toInt(), docLID);
    // A result of 2 leaves the lists and totals as they are and returns false. Any other result
    // reloads them.
    if (result == 2)
        return false;
    // Counted again rather than added to: a new document saved with «обновить в базе» is a
    // new row as well, and the totals must say what the database holds.
    actCalcVsegoExecute();
    ui->pcDocs->setCurrentIndex(kind);
    Grid(kind)->setFocus();
    if (kind == KindSheet)
        m_dm.LoadSheetList(prnLID);
    else
        m_dm.LoadCardList(prnLID);
    SetTabCaptions();
    // The document just saved is the one Enter or Del acts on next: a new one has the
    // highest identifier of the patient's list.
    QAbstractItemModel* model = Grid(kind)->model();
    // Result 1 picks the row with the highest identifier; any other result picks the row holding
    // docLID. Identifiers 5, 12 and 9 with result 1 select row 1. When nothing matches, row 0 is
    // selected.
    int row = -1, highest = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const int lid = model->index(r, 0).data().toInt();
        if (result == 1 ? lid > highest : lid == docLID) {
            highest = lid;
            row = r;
        }
    }
    SelectDocumentRow(kind, qMax(0, row));
    RefreshHistory();
    return true;
}

void TExplorerForm::SelectDocumentRow(int kind, int row)
{
    QTableView* grid = Grid(kind);
    const int count = grid->model()->rowCount();
    if (count == 0)
        return;
    // The row is clamped into the list, so after deleting the last of three rows, row 2 becomes
    // row 1. The current index uses the visible date column, not column 0.
    row = qBound(0, row, count - 1);
    grid->setCurrentIndex(grid->model()->index(row, DocDateColumn));
    grid->selectRow(row);
}

void TExplorerForm::DeleteDocument(int kind, int docLID)
{
    if (!TDialogs::ConfirmDestructive(QStringLiteral("Удалить документ?")))
        return;
    // The position is read before the delete, so the same position can be selected afterwards.
    const int row = Grid(kind)->currentIndex().row();
    if (kind == KindSheet)
        m_dm.DeletePrimaryInspection(docLID);
    else
        m_dm.DeleteScriningCard(docLID);
    SetTabCaptions();
    SelectDocumentRow(kind, row); // the row that took the deleted one's place
    // The totals are recounted from the database rather than decremented.
    actCalcVsegoExecute();
    RefreshHistory();
}

void TExplorerForm::ImportFromRegistry(const QString& key, bool update)
{
    if (!ExplorerEntries().RunRegistryImport)
        return;
    // The import receives the key and "1" to update existing patients or "0" to load only new
    // ones. The administrator import passes an empty key.
    ExplorerEntries().RunRegistryImport({key, update ? "1" : "0"});
    m_dm.ReopenPersons();
}

void TExplorerForm::actRefreshOnePersonExecute()
{
    const QString paspor = m_dm.CurrentPerson().sqlPersonpaspor.toString().trimmed();
    // An empty key would import the whole registry, which only administrators may start.
    if (paspor.isEmpty()) {
        TDialogs::Information("Пациент не связан с базой данных поликлиники: обновлять его данные неоткуда.");
        return;
    }
    if (TDialogs::Message(TBoxType::Confirmation, "Хотите обновить информацию о пациенте?",
                          TButton::Yes | TButton::Cancel)
        == TButton::Yes)
        ImportFromRegistry(paspor, false);
}

void TExplorerForm::actAdminImportLocalExecute()
{
    const int answer = TDialogs::Message(TBoxType::Confirmation,
                                         "Хотите обновить данные уже имеющихся пациентов?\r\rДа - обновить имеющихся и "
                                         "загрузить новых\rНет - загрузить только новых\rОтмена - отмена действия",
                                         TButton::Yes | TButton::No | TButton::Cancel);
    // Yes updates existing patients and loads new ones, No loads only new ones, and Cancel does
    // nothing. Both imports use the empty key.
    if (answer == TButton::Yes)
        ImportFromRegistry(QString(), true);
    else if (answer == TButton::No)
        ImportFromRegistry(QString(), false);
}

void TExplorerForm::SearchExternalRegistry()
{
    const TExplorerEntries& e = ExplorerEntries();
    if (!e.SearchExternalRegistry)
        return;
    const TRegistrySearchResult found = e.SearchExternalRegistry(ui->edPersonSearch->text());
    // RegisterByHand opens the patient editor for a new patient, prefilled from the search. Any
    // outcome other than Chosen ends here.
    if (found.Outcome == TRegistrySearchResult::RegisterByHand) {
        EditPerson(0, found.Prefill);
        return;
    }
    if (found.Outcome != TRegistrySearchResult::Chosen)
        return;
    const QString paspor = found.Paspor;
    // An empty key stands for the whole registry in the import: never from here.
    if (paspor.trimmed().isEmpty()) {
        TDialogs::Error(QString::fromUtf8(RplText::NoRegistryKey));
        return;
    }
    // A patient already on the list is selected, and that patient's data is refreshed only if the
    // operator agrees.
    const int row = m_dm.LocatePersonByPaspor(paspor);
    if (row >= 0) {
        m_dm.SetPersonRow(row);
        if (TDialogs::Message(TBoxType::Confirmation, "Этот пациент уже есть! Хотите обновить по нему информацию?",
                              TButton::Yes | TButton::No)
            == TButton::Yes)
            ImportFromRegistry(paspor, false);
        return;
    }
    // Otherwise the one patient is copied in, the list reopened and the new patient selected by
    // the same key. A missing ImportOnePatient counts as a failure.
    if (e.ImportOnePatient && e.ImportOnePatient(paspor)) {
        TDialogs::Information("Пациент принят успешно.");
        m_dm.ReopenPersons();
        const int found = m_dm.LocatePersonByPaspor(paspor);
        if (found >= 0)
            m_dm.SetPersonRow(found);
    } else {
        TDialogs::Error("Не удалось скопировать данные пациента.");
    }
}

bool TExplorerForm::FormKeyDown(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    // Most keys act by where the focus is; true marks a key as handled here.
    const bool inSearch = focus == ui->edPersonSearch;
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inSearch) {
            ui->gridPerson->setFocus();
            return true;
        }
        if (focus == ui->gridList || focus == ui->gridCard) {
            const int kind = focus == ui->gridList ? KindSheet : KindCard;
            if ((kind == KindSheet ? ui->actAnketaList : ui->actAnketaCard)->isEnabled())
                OpenDocument(kind, CurrentDocLID(kind));
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up or Down in the search box moves into the patient grid and repeats the key there, so
        // the first press already moves a row.
        if (inSearch) {
            ui->gridPerson->setFocus();
            QKeyEvent copy(QEvent::KeyPress, event->key(), mods);
            QApplication::sendEvent(ui->gridPerson, &copy);
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Shift+Escape anywhere, or Escape in the patient grid, asks to close the program. In the
        // document grids, the history grid or the search box, Escape returns to the patient grid.
        // The key is always taken.
        if ((mods & Qt::ShiftModifier) || focus == ui->gridPerson)
            close();
        if (focus == ui->gridList || focus == ui->gridCard || focus == ui->edPersonSearch
            || (m_history && focus == static_cast<QWidget*>(m_history->Grid())))
            ui->gridPerson->setFocus();
        return true;
    case Qt::Key_F2:
        ui->actAnketaList->trigger();
        return true;
    case Qt::Key_F3:
        ui->actAnketaCard->trigger();
        return true;
    case Qt::Key_F4:
        // Alt+F4 is not taken here, so other handlers still get it.
        if (mods & Qt::AltModifier)
            return false;
        ui->actReportAllReports->trigger();
        return true;
    case Qt::Key_F5:
        ui->actServiceChangePassword->trigger();
        return true;
    case Qt::Key_F11:
        ui->actServiceSettings->trigger();
        return true;
    case Qt::Key_F10:
        // The usual menu key: the first menu opens, the arrows and letters go on from there.
        if (mods == Qt::NoModifier && !menuBar()->actions().isEmpty()) {
            menuBar()->setActiveAction(menuBar()->actions().first());
            return true;
        }
        return false;
    case Qt::Key_F12:
        // F12 goes to the search box and selects its text. Ctrl+F12, or F12 pressed inside the
        // search box, searches the external registry instead.
        if (!(mods & Qt::ControlModifier) && !inSearch) {
            ui->edPersonSearch->setFocus();
            ui->edPersonSearch->selectAll(); // a new surname replaces the last one
        } else
            SearchExternalRegistry();
        return true;
    case Qt::Key_Insert:
        // Insert in a document grid opens a new document with identifier 0, if its action is
        // enabled. In the patient grid or the search box it adds a patient.
        if (focus == ui->gridList || focus == ui->gridCard) {
            const int kind = focus == ui->gridList ? KindSheet : KindCard;
            if ((kind == KindSheet ? ui->actAnketaList : ui->actAnketaCard)->isEnabled())
                OpenDocument(kind, 0);
            return true;
        }
        if (focus == ui->gridPerson || inSearch) {
            ui->actPersonNew->trigger();
            return true;
        }
        return false;
    case Qt::Key_F7:
        ui->actPersonHistory->trigger();
        return true;
    case Qt::Key_F8:
        ui->actPersonEdit->trigger();
        return true;
    case Qt::Key_P:
        if (mods == Qt::ControlModifier) {
            ui->actPersonSummary->trigger();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        // Delete acts only on a document grid with rows, and is taken there even when the grid is
        // empty.
        if (focus == ui->gridList || focus == ui->gridCard) {
            const int kind = focus == ui->gridList ? KindSheet : KindCard;
            if (Grid(kind)->model()->rowCount() > 0)
                DeleteDocument(kind, CurrentDocLID(kind));
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Holding an arrow key in the patient grid moves through many rows: only the names follow
// each row; the details are looked up once, for the row reached when the key is let go.
bool TExplorerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->gridPerson && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // The first press of an arrow key detaches and blanks the details. Auto-repeated
            // presses change nothing more.
            if (event->type() == QEvent::KeyPress && !m_scrollDetached) {
                m_scrollDetached = true;
                BlankDetails();
            } else if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && m_scrollDetached) {
                m_scrollDetached = false;
                m_dm.SetPersonRow(ui->gridPerson->currentIndex().row());
            }
        }
    }
    // The base filter decides the result. These keys are not stopped here, so the grid still moves
    // on each one.
    return QMainWindow::eventFilter(watched, event);
}
