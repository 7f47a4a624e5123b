/*
 * Lets the operator pick the four storage locations and hands them back to the settings object.
 * RunSettings fills the window, marking folders proposed for unset locations through
 * ProposeLocation; after OK it copies the four edit texts back and saves them. The edits are
 * filled only by code or by Browse, which asks for a folder and shows it. On a server only the
 * exchange page is visible, and ShowLocation mirrors the import and export texts onto its edits.
 * Closing with OK runs the edit commit, a confirmation and the creation of proposed folders still
 * in use, in that order; any of them can keep the window open.
 */
#include "ui/form_SetSettings.h"
#include "ui/Unit_Dialogs.h"
#include "base/Unit_FileLocations.h"
#include "base/Unit_AppInfo.h"
#include "ui/Unit_AppContext.h"
#include "ui/kaStickingBevel.h"
#include "ui_form_SetSettings.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTabBar>

namespace {
// Fixed window size. The server window is 80 pixels lower than the workstation one.
const int kSettingsWidth = 586;
const int kWorkstationHeight = 300;
const int kServerHeight = 220;

// Title of the folder dialog for each location. The text is UTF-8 and is decoded by Browse.
const char* BrowseTitle(TSetSettingsForm::TLocation location)
{
    switch (location) {
    case TSetSettingsForm::MainDB:
        return "База данных  \"АИС VELTA\"";
    case TSetSettingsForm::PolyDB:
        return "База данных  \"ПОЛИКЛИНИКА\"";
    case TSetSettingsForm::ImportDB:
        return "Папка \"ИМПОРТ\"";
    case TSetSettingsForm::ExportDB:
        return "Папка \"ЭКСПОРТ\"";
    }
    return "";
}
} // namespace

TSetSettingsForm::TSetSettingsForm(QWidget* parent) : TCommonForm(parent), ui(std::make_unique<Ui::SetSettingsForm>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Without a settings object the window acts as a workstation.
    m_server = AppInfo() && AppInfo()->IsServer();

    // Exactly one page is shown; its tab is a caption, not something to switch to.
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->tsWorkstation), !m_server);
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->tsServer), m_server);
    ui->PageControl1->setCurrentWidget(m_server ? ui->tsServer : ui->tsWorkstation);
    ui->PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSettingsWidth, m_server ? kServerHeight : kWorkstationHeight);

    connect(ui->btnMainBrowse, &QPushButton::clicked, this, [this] { Browse(MainDB); });
    connect(ui->btnPolyBrowse, &QPushButton::clicked, this, [this] { Browse(PolyDB); });
    connect(ui->btnImportBrowse, &QPushButton::clicked, this, [this] { Browse(ImportDB); });
    connect(ui->btnExportBrowse, &QPushButton::clicked, this, [this] { Browse(ExportDB); });
    // Button2 and Button1 are the server page's browse buttons for import and export, the same
    // ones BrowseButton returns on a server.
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Browse(ImportDB); });
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Browse(ExportDB); });
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of a location text re-evaluates the OK button, including texts set by
    // SetLocation, ProposeLocation and Browse.
    for (QLineEdit* e :
         {ui->edMainDB, ui->edPolyDB, ui->edImportDB, ui->edExportDB, ui->edServerImport, ui->edServerExport})
        connect(e, &QLineEdit::textChanged, this, &TSetSettingsForm::UpdateOK);
    // Focus changes anywhere in the application reach RedirectFocus while this window lives,
    // because the connection is tied to this.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { RedirectFocus(now); });

    // The focus frame and the first focus go to the first browse button of the visible page.
    QPushButton* first = m_server ? ui->Button2 : ui->btnMainBrowse;
    FocusFrame()->SetStickTo(first);
    first->setFocus();
}

TSetSettingsForm::~TSetSettingsForm()
{
    DetachWindowHandlers(this);
}

QLineEdit* TSetSettingsForm::Edit(TLocation location) const
{
    switch (location) {
    case MainDB:
        return ui->edMainDB;
    case PolyDB:
        return ui->edPolyDB;
    case ImportDB:
        return ui->edImportDB;
    case ExportDB:
        return ui->edExportDB;
    }
    return nullptr;
}

// On a server MainDB and PolyDB give nullptr, and callers such as FormKeyDown test for it.
QPushButton* TSetSettingsForm::BrowseButton(TLocation location) const
{
    // A server has only the exchange folders, under its own buttons.
    if (m_server)
        return location == ImportDB ? ui->Button2 : location == ExportDB ? ui->Button1 : nullptr;
    switch (location) {
    case MainDB:
        return ui->btnMainBrowse;
    case PolyDB:
        return ui->btnPolyBrowse;
    case ImportDB:
        return ui->btnImportBrowse;
    case ExportDB:
        return ui->btnExportBrowse;
    }
    return nullptr;
}

void TSetSettingsForm::SetLocation(TLocation location, const QString& path)
{
    Edit(location)->setText(path);
}

void TSetSettingsForm::ProposeLocation(TLocation location, const QString& path)
{
    // The proposal is remembered so that CreateProposedFolders can tell whether the operator kept
    // it.
    m_proposed[location] = path;
    ShowLocation(location, path);
}

bool TSetSettingsForm::CreateProposedFolders()
{
    for (TLocation location : {MainDB, PolyDB, ImportDB, ExportDB}) {
        const QString path = Location(location);
        // A location is skipped when nothing was proposed, when its text no longer equals the
        // proposal, or when the folder already exists. mkpath also makes missing parents. The
        // first failure stops the loop, and folders made before it stay.
        if (m_proposed[location].isEmpty() || path != m_proposed[location] || QFileInfo(path).isDir())
            continue;
        if (!QDir().mkpath(path)) {
            TDialogs::Error(QString("Не удаётся создать папку \"%1\".").arg(path));
            return false;
        }
    }
    return true;
}
QString TSetSettingsForm::Location(TLocation location) const
{
    return Edit(location)->text();
}

void TSetSettingsForm::Browse(TLocation location)
{
    const QString current = Location(location);
    // A text of exactly "/" starts from the home folder, just as a text that is not an existing
    // folder does. RunSettings reads the same "/" as unset.
    const QString start = current != "/" && QFileInfo(current).isDir() ? current : QDir::homePath();
    const QString folder = TDialogs::BrowseFolder(QString::fromUtf8(BrowseTitle(location)), start);
    // An empty result leaves the location as it was.
    if (folder.isEmpty())
        return;
    QString path = folder;
    // All trailing slashes are cut, keeping a lone "/", and then one is added back.
    // "/data/velta//" becomes "/data/velta" and is shown as "/data/velta/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    path = TAppInfo::IncludeTrailingSlash(path);
    // m_proposed is left alone, so a browsed folder is created on OK only if it equals the
    // proposal.
    ShowLocation(location, path);
}

// The import and export folders show on both pages of the window.
void TSetSettingsForm::ShowLocation(TLocation location, const QString& path)
{
    Edit(location)->setText(path);
    if (location == ImportDB)
        ui->edServerImport->setText(path);
    else if (location == ExportDB)
        ui->edServerExport->setText(path);
}

void TSetSettingsForm::UpdateOK()
{
    // OK needs all four workstation texts. The server edits are not read; they only mirror the
    // import and export texts.
    ui->btnOK->setEnabled(!ui->edMainDB->text().isEmpty() && !ui->edPolyDB->text().isEmpty()
                          && !ui->edImportDB->text().isEmpty() && !ui->edExportDB->text().isEmpty());
}

void TSetSettingsForm::RedirectFocus(QWidget* focused)
{
    // The edits only show the locations: entering one lands on its browse button.
    if (focused == ui->edMainDB)
        ui->btnMainBrowse->setFocus();
    else if (focused == ui->edExportDB || focused == ui->edServerExport)
        BrowseButton(ExportDB)->setFocus();
}

bool TSetSettingsForm::FormKeyDown(QKeyEvent* event)
{
    // F6 without modifiers confirms like OK, but only while OK is enabled. The key is taken either
    // way.
    if (event->key() == Qt::Key_F6 && event->modifiers() == Qt::NoModifier) {
        if (ui->btnOK->isEnabled())
            accept();
        return true;
    }
    const QString text = event->text();
    // On a workstation the digit follows TLocation order, so 3 gives ImportDB. On a server 1 and 2
    // give import and export, while 3 or 4 fall to MainDB, which has no button there; the key is
    // then swallowed and nothing else happens.
    if (text.size() == 1 && text[0] >= u'1' && text[0] <= u'4') {
        const int digit = text[0].unicode() - u'0';
        // A server labels its own two buttons [1] (import) and [2] (export).
        const auto location = m_server ? (digit == 1   ? ImportDB
                                          : digit == 2 ? ExportDB
                                                       : MainDB)
                                       : TLocation(digit - 1);
        if (QPushButton* button = BrowseButton(location)) {
            button->setFocus();
            Browse(location);
        }
        return true;
    }
    return TCommonForm::FormKeyDown(event);
}

void TSetSettingsForm::done(int result)
{
    // Only closing with OK is checked, by commit, then confirmation, then folder creation. Any
    // other result closes at once.
    if (result == QDialog::Accepted && !CommitEditing())
        return;
    if (result == QDialog::Accepted
        && TDialogs::Message(TBoxType::Confirmation, QStringLiteral("Подтверждаете сохранение настроек?"),
                             TButton::OK | TButton::Cancel)
               != TButton::OK)
        return;
    // A proposed folder that cannot be made keeps the window open with the message.
    if (result == QDialog::Accepted && !CreateProposedFolders())
        return;
    TCommonForm::done(result);
}

bool RunSettings()
{
    // Without a settings object nothing is shown and false is returned.
    TAppInfo* info = AppInfo();
    if (!info)
        return false;
    TSetSettingsForm form;
    const auto show = [&](TSetSettingsForm::TLocation location, const QString& path, const char* proposal) {
        // A stored path of exactly "/" is replaced by the proposed folder of that name when a name
        // is given. Any other text, or no name, is shown as stored.
        if (path == "/" && proposal)
            form.ProposeLocation(location, TFileLocations::ProposedFolder(QString::fromLatin1(proposal)));
        else
            form.SetLocation(location, path);
    };
    // The registry folder holds the polyclinic's own files: there is nothing to propose. A
    // server keeps no workstation database.
    show(TSetSettingsForm::MainDB, info->MainDBPath(), info->IsServer() ? nullptr : "main");
    show(TSetSettingsForm::PolyDB, info->PolyDBPath(), nullptr);
    show(TSetSettingsForm::ImportDB, info->ImportDBPath(), "import");
    show(TSetSettingsForm::ExportDB, info->ExportDBPath(), "export");
    // Cancel leaves the stored paths untouched. After OK all four texts are stored, changed or
    // not, and then saved together.
    if (form.exec() != QDialog::Accepted)
        return false;
    info->SetMainDBPath(form.Location(TSetSettingsForm::MainDB));
    info->SetPolyDBPath(form.Location(TSetSettingsForm::PolyDB));
    info->SetImportDBPath(form.Location(TSetSettingsForm::ImportDB));
    info->SetExportDBPath(form.Location(TSetSettingsForm::ExportDB));
    info->SaveLocations();
    return true;
}
