#include "ui/form_ScriningCard.h"
#include "ui/Widget_FocusReturn.h"
#include "base/Unit_Clock.h"
#include "ui/Unit_Dialogs.h"
#include "ui/Widget_Application.h"
#include "ui/Widget_ControlUtils.h"
#include "data/Unit_DataModule.h"
#include "data/Unit_PatientHistory.h"
#include "ui/Widget_DateInput.h"
#include "ui/Unit_ExplorerEntries.h"
#include "ui/Widget_DocumentControls.h"
#include "ui_form_ScriningCard.h"
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>

TScrCardForm::TScrCardForm(QWidget* parent)
    : TCommonForm(parent),
      ui(std::make_unique<Ui::ScrCardForm>()),
      m_currentYear(TClock::Today().year()),
      m_commits(new TFieldCommits(this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ScrCardForm"));
    m_pages = new TDocumentPages(ui->pcScrCard);
    m_pages->SetLeaveCheck([this] { return CommitFocused(); });
    m_medicines = new TMedicineBlock(this);
    // Pages change by F1..F8 and by mouse, never by walking the focus through the tabs.
    ui->pcScrCard->tabBar()->setFocusPolicy(Qt::NoFocus);
    FitPageTabs();
    SetupHeader();
    SetupAnamnesis();
    SetupHabits();
    SetupRose();
    SetupObjective();
    SetupConclusion();
    ui->pcScrCard->setCurrentIndex(0);
    connect(ui->pcScrCard, &QTabWidget::currentChanged, this, &TScrCardForm::PCChange);
    connect(ui->btnNew, &QPushButton::clicked, this, &TScrCardForm::btnNewClick);
    connect(ui->btnUpdate, &QPushButton::clicked, this, &TScrCardForm::btnUpdateClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(NotSaved); });
    m_card.SetOnChange([this] { Refresh(); });
}

void TScrCardForm::FitPageTabs()
{
    // All eight captions stay in sight, whole and apart, rather than behind scroll arrows:
    // the desktop's font when the screen is wide enough for them, else a smaller one (not
    // below 7 pt) that fits the screen's width less the window's frame and margins.
    const int padding = 5;
    QTabBar* bar = ui->pcScrCard->tabBar();
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px %1px; }").arg(padding));
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideNone);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() - 40 : width();
    QFont font = bar->font();
    for (double points = font.pointSizeF();; points -= 0.5) {
        font.setPointSizeF(points);
        const QFontMetrics fm(font);
        int needed = 0;
        for (int i = 0; i < bar->count(); ++i)
            needed += fm.horizontalAdvance(bar->tabText(i)) + 2 * padding + 2;
        if (needed <= room || points <= 7)
            break;
    }
    bar->setFont(font);
}

TScrCardForm::~TScrCardForm()
{
    DetachWindowHandlers(this);
    m_card.SetOnChange(nullptr);
}

void TScrCardForm::OpenDocument(int prnLID, int docLID)
{
    m_card.Init();
    m_card.SetDocLID(docLID);
    m_card.SetPrnLID(prnLID);
    if (docLID != 0)
        DM()->LoadScriningCard(m_card);
    else
        TakeTodaysSheet();
    FillHeader();
    UpdateNotToday(ui->edDate);
}

void TScrCardForm::TakeTodaysSheet()
{
    // Measured at the sheet an hour ago, height, weight and pressure are not asked again.
    const auto sheet = TPatientHistory::SheetOfDay(DM()->Database(), m_card.PrnLID(), TClock::Today());
    if (!sheet)
        return;
    // Each value on its own: one the card's checks refuse stays empty, the others come.
    const auto take = [](auto set) {
        try {
            set();
        } catch (const std::exception&) {
        }
    };
    if (sheet->Height > 0)
        take([&] { m_card.SetRost(sheet->Height); });
    if (sheet->Weight > 0)
        take([&] { m_card.SetMassa(sheet->Weight); });
    if (sheet->Systolic > 0) {
        take([&] { m_card.SetAD1Hi(sheet->Systolic); });
        if (sheet->Diastolic > 0)
            take([&] { m_card.SetAD1Low(sheet->Diastolic); });
    }
}

int TScrCardForm::EditDocument(int prnLID, int docLID)
{
    OpenDocument(prnLID, docLID);
    return exec();
}

void TScrCardForm::showEvent(QShowEvent* event)
{
    TCommonForm::showEvent(event);
    try {
        Refresh();
    } catch (const std::exception& e) {
        ShowApplicationException(e);
    }
}

void TScrCardForm::Refresh()
{
    const bool guard = m_guard;
    m_guard = true;
    try {
        RefreshHeader();
        RefreshAnamnesis();
        RefreshHabits();
        RefreshRose();
        RefreshObjective();
        RefreshConclusion(); // last: it reads the diagnosis table, which may fail
    } catch (...) {
        m_guard = guard;
        throw;
    }
    m_guard = guard;
}

// ---- commits ------------------------------------------------------------------------------

void TScrCardForm::OnLeave(QWidget* control, std::function<void()> commit)
{
    m_commit.insert(control, std::move(commit));
    m_commits->OnLeave(control, [this, control] {
        if (m_skipLeave)
            return;
        try {
            RunCommit(control);
        } catch (const std::exception&) {
            // already shown by RunCommit; the event goes on
        }
    });
}

TOneOfGroup* TScrCardForm::AnswerGroup(const QString& member,
                                       std::initializer_list<std::pair<QCheckBox*, double>> boxes,
                                       std::function<void(double)> store)
{
    auto* g = new TOneOfGroup(this);
    m_groups.insert(member, g);
    for (const auto& [box, value] : boxes) {
        g->Add(box, value);
        QCheckBox* b = box;
        OnLeave(b, [g, b, store] {
            if (const auto v = g->ValueOfTicked(b))
                store(*v);
        });
    }
    return g;
}

void TScrCardForm::RunCommit(QWidget* control)
{
    const auto it = m_commit.constFind(control);
    if (it == m_commit.constEnd())
        return;
    const std::function<void()> commit = it.value();
    try {
        CommitField(control, commit);
    } catch (const std::exception& e) {
        // The red field has the focus back; a second leaving while the box is up would
        // only report the same error again.
        const bool skip = m_skipLeave;
        m_skipLeave = true;
        ShowApplicationException(e);
        m_skipLeave = skip;
        throw;
    }
}

bool TScrCardForm::TryCommit(QWidget* control, const std::function<void()>& commit)
{
    try {
        CommitField(control, commit);
    } catch (const std::exception& e) {
        ShowApplicationException(e);
        return false;
    }
    return true;
}

bool TScrCardForm::CommitFocused()
{
    QWidget* focused = focusWidget();
    if (!focused || !m_commit.contains(focused))
        return true;
    try {
        RunCommit(focused);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// ---- keys and pages -----------------------------------------------------------------------

void TScrCardForm::ShowPage(int index)
{
    // The page switch commits the focused field first (its leave check); the field's own
    // leaving as its page goes away would only commit it again.
    m_skipLeave = true;
    m_pages->SwitchTo(index);
    m_skipLeave = false;
}

void TScrCardForm::PCChange(int index)
{
    if (index == ui->pcScrCard->indexOf(ui->tsConclusion))
        ComputeConclusion();
}

bool TScrCardForm::FormKeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (ctrl && key == Qt::Key_F5) {
        btnUpdateClick();
        return true;
    }
    if (ctrl && key == Qt::Key_F6) {
        btnNewClick();
        return true;
    }
    const int page = TDocumentPages::PageOfKey(event);
    if (page >= 0 && !ctrl) {
        const bool again = page == ui->pcScrCard->currentIndex();
        ShowPage(page);
        if (again && ui->pcScrCard->currentWidget() == ui->tsConclusion)
            ComputeConclusion();
        return true;
    }
    QWidget* focused = focusWidget();
    if (key == Qt::Key_F10 && focused == ui->edPost) {
        edPostKeyDown();
        return true;
    }
    if (const int row = m_medicines->RowOf(focused)) {
        if (key == Qt::Key_F10) {
            PickMedicine(row);
            return true;
        }
        if (key == Qt::Key_Delete && ctrl) {
            ClearMedicine(row);
            return true;
        }
    }
    if (DecimalKey(event))
        return true;
    if (ui->pcScrCard->currentWidget() == ui->tsConclusion)
        return ConclusionKeyDown(event);
    return TCommonForm::FormKeyDown(event);
}

// ---- saving and closing -------------------------------------------------------------------

bool TScrCardForm::CommitEditing()
{
    return TCommonForm::CommitEditing() && CommitFocused();
}

void TScrCardForm::Save(TResult result)
{
    // The field being edited first; it keeps the focus, so after «Нет» the operator goes on
    // where he was.
    if (!CommitEditing())
        return;
    if (!ValidateCard())
        return;
    const QString question = result == SavedAsNew ? QStringLiteral("Записать как НОВЫЙ ДОКУМЕНТ ?")
                                                  : QStringLiteral("Обновить информацию в Базе Данных ?");
    if (!AskSave(question))
        return;
    try {
        if (result == Updated && m_card.DocLID() != 0)
            DM()->UpdateScriningCard(m_card);
        else
            DM()->InsertScriningCard(m_card);
    } catch (const std::exception& e) {
        ShowApplicationException(e); // the window stays open with every entry
        return;
    }
    m_saved = true;
    done(result);
}

void TScrCardForm::btnNewClick()
{
    Save(SavedAsNew);
}
void TScrCardForm::btnUpdateClick()
{
    Save(Updated);
}

void TScrCardForm::done(int result)
{
    if (m_saved) {
        TCommonForm::done(result);
        return;
    }
    if (!AskClose(QStringLiteral("Закрыть КАРТУ СКРИНИНГА?")))
        return;
    TCommonForm::done(NotSaved);
}

void RegisterScriningCardWindow()
{
    ExplorerEntries().EditScriningCard = [](int prnLID, int docLID) {
        TScrCardForm form(TFocusReturn::WorkingWindow());
        return form.EditDocument(prnLID, docLID);
    };
}
