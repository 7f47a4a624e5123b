// Page 8: the expert's conclusion, the computer's conclusion and the dispensary group.
#include "ui/Widget_Application.h"
#include "data/Unit_DataModule.h"
#include "ui/Widget_DocumentControls.h"
#include "ui/form_ScriningCard.h"
#include "ui_form_ScriningCard.h"
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

void TScrCardForm::SetupConclusion()
{
    // Each expert box carries a diagnosis code. m_expertBoxes keeps the box-to-code pairs so that
    // RefreshConclusion can tick boxes from the card's expert list.
    const std::pair<QCheckBox*, int> expert[] = {{ui->chbRes1, 9},  {ui->chbRes2, 11}, {ui->chbRes3, 12},
                                                 {ui->chbRes4, 13}, {ui->chbRes5, 14}, {ui->chbRes6, 15}};
    for (const auto& [box, code] : expert) {
        m_expertBoxes.insert(box, code);
        // Copies are needed because a C++17 lambda cannot capture structured bindings. The code
        // becomes text, for example 9 becomes "9", which is the form AddExpertDiagnosis and
        // RemoveExpertDiagnosis take.
        QCheckBox* b = box;
        const QString c = QString::number(code);
        OnLeave(b, [this, b, c] {
            if (b->isChecked())
                m_card.AddExpertDiagnosis(c);
            else
                m_card.RemoveExpertDiagnosis(c);
        });
    }
    AnswerGroup(QStringLiteral("Dispanser"), {{ui->chbDisp1, 0}, {ui->chbDisp2, 1}, {ui->chbDisp3, 2}},
                [this](double v) { m_card.SetDispanser(int(v)); });
    ui->PCDiags->setCurrentIndex(0);
    // PCDiagsEnter: coming to the inner tabs with the expert's tab shown means its first box.
    m_commits->OnEnter(ui->PCDiags->tabBar(), [this] {
        if (ui->PCDiags->currentIndex() == 0)
            ui->chbRes1->setFocus(Qt::TabFocusReason);
    });
}

void TScrCardForm::ComputeConclusion()
{
    const QDate born = ui->edBirthday->date();
    try {
        // The card notifies, and the refresh shows the new list.
        m_card.ComputeAutoDiagnoses(born == ui->edBirthday->minimumDate() ? QDate() : born);
    } catch (const std::exception& e) {
        // A failure is shown to the user and goes no further, so the key handler that calls this
        // still returns normally.
        ShowApplicationException(e);
    }
}

bool TScrCardForm::ConclusionKeyDown(QKeyEvent* event)
{
    // Combinations with Ctrl or Alt are left to the controls.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_1:
        ui->PCDiags->setCurrentIndex(0);
        ui->chbRes1->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_2:
        ui->PCDiags->setCurrentIndex(1);
        ComputeConclusion();
        return true;
    case Qt::Key_Escape:
        // On the expert tab, the first Escape only moves focus to the first dispensary box. An
        // Escape with focus already there, or on the other tab, closes the form as NotSaved.
        if (ui->PCDiags->currentIndex() == 0 && focusWidget() != ui->chbDisp1) {
            ui->chbDisp1->setFocus(Qt::OtherFocusReason);
            return true;
        }
        done(NotSaved);
        return true;
    default:
        return false; // the control has the key; the window moves no focus here
    }
}

void TScrCardForm::RefreshConclusion()
{
    m_groups.value(QStringLiteral("Dispanser"))->SetValue(m_card.Dispanser());
    QVBoxLayout* list = qobject_cast<QVBoxLayout*>(ui->sbDiagAutoContents->layout());
    // Labels from an earlier refresh are removed so that repeated refreshes do not pile up.
    for (QLabel* old : ui->sbDiagAutoContents->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        delete old;
    DM()->CheckDiagnosisTable(); // SQL() now stands on the first diagnosis
    QSqlQuery& q = DM()->SQL();
    int at = 0;
    // The do-while reads the row CheckDiagnosisTable has positioned the query on before advancing,
    // so the first diagnosis is not skipped.
    do {
        const QString id = q.value(QStringLiteral("DiagGID")).toString();
        // The id is wrapped in commas so that it matches whole codes only. For example, ",12," is
        // found in ",9,12," but not in ",112,", while a bare "12" would match both.
        const QString code = QLatin1Char(',') + id + QLatin1Char(',');
        if (m_card.AutoDiagnoses().contains(code)) {
            auto* label = new QLabel(QStringLiteral("  ") + q.value(QStringLiteral("DiagName")).toString(),
                                     ui->sbDiagAutoContents);
            label->setObjectName(QStringLiteral("lblDiagAuto") + id);
            label->setWordWrap(true);
            // at counts the labels inserted so far, so the labels keep the query's row order.
            list->insertWidget(at++, label); // above the closing stretch
        }
        // Boxes are only ever ticked here; a box whose code is absent keeps its current state.
        if (m_card.ExpertDiagnoses().contains(code))
            for (auto it = m_expertBoxes.cbegin(); it != m_expertBoxes.cend(); ++it)
                if (QString::number(it.value()) == id)
                    it.key()->setChecked(true);
    } while (q.next());
}
