/*
 * Shows a patient's documents as a table and a chart of blood pressure and weight over time, with
 * a note when there are none. ShowPatient reads the entries once into m_entries, and FillGrid and
 * FillChart both draw from that list. The constructor already draws an empty chart with default
 * scales, so the view looks complete before any patient is shown.
 */
#include "ui/Widget_PatientHistory.h"
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString Number(double v)
{
    // Zero or negative values mean the value was not measured and show as blank. Positive ones
    // keep four significant digits, so 172.46 shows as 172.5 with the locale's decimal separator.
    return v > 0 ? QLocale().toString(v, 'g', 4) : QString();
}

QLineSeries* Series(const QString& name, const QColor& colour)
{
    auto* s = new QLineSeries;
    s->setName(name);
    s->setColor(colour);
    s->setPointsVisible(true);
    QPen pen(colour);
    pen.setWidth(2);
    s->setPen(pen);
    return s;
}

qreal Msecs(const QDate& d)
{
    // The time axis takes milliseconds since the epoch, so each point sits at the start of its
    // day.
    return qreal(d.startOfDay().toMSecsSinceEpoch());
}
} // namespace

TPatientHistoryView::TPatientHistoryView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlHistory"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("gridHistory"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Документ"), QStringLiteral("АД"),
                                       QStringLiteral("Вес"), QStringLiteral("Рост")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    // The table is read-only and takes one whole row at a time; Tab leaves it instead of walking
    // through its cells.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setTabKeyNavigation(false);
    m_grid->setColumnWidth(0, 79);
    m_grid->setColumnWidth(1, 70);
    m_grid->setColumnWidth(2, 60);
    m_grid->setColumnWidth(3, 45);
    m_grid->setColumnWidth(4, 45);
    // The five columns fit; no sideways scrolling that could hide the dates.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumWidth(320);
    m_grid->setMaximumWidth(340);
    row->addWidget(m_grid);
    m_chart = new QChartView(this);
    m_chart->setObjectName(QStringLiteral("chartHistory"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(160);
    // The chart and the summary button take no focus, so the keyboard only ever moves between the
    // table and the other fields.
    m_chart->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_chart, 1);
    layout->addLayout(row, 1);
    auto* foot = new QHBoxLayout;
    m_empty = new QLabel(QStringLiteral("У пациента ещё нет документов"), this);
    m_empty->setObjectName(QStringLiteral("lblHistoryEmpty"));
    foot->addWidget(m_empty);
    foot->addStretch();
    m_summary = new QPushButton(QStringLiteral("[Ctrl+P] - ПАМЯТКА ДЛЯ ПАЦИЕНТА"), this);
    m_summary->setObjectName(QStringLiteral("btnSummary"));
    m_summary->setFocusPolicy(Qt::NoFocus);
    foot->addWidget(m_summary);
    layout->addLayout(foot);
    FillChart();
}

void TPatientHistoryView::ShowPatient(QSqlDatabase& db, const QVariant& prnLID)
{
    // The whole history is replaced, and the grid and chart are both drawn again from it.
    m_entries = TPatientHistory::Read(db, prnLID);
    FillGrid();
    FillChart();
}

void TPatientHistoryView::FillGrid()
{
    m_grid->setRowCount(int(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const THistoryEntry& e = m_entries[r];
        // Document type 2 reads «карта» and every other type «лист». The pressure shows as, for
        // example, "120/80" only when a systolic value is recorded.
        const QString cells[] = {
            e.Date.toString(QStringLiteral("dd.MM.yyyy")),
            e.DtpGID == 2 ? QStringLiteral("карта") : QStringLiteral("лист"),
            e.Systolic > 0 ? QStringLiteral("%1/%2").arg(e.Systolic).arg(e.Diastolic) : QString(),
            Number(e.Weight),
            Number(e.Height),
        };
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            m_grid->setItem(r, c, item);
        }
    }
    // The last entry is made current, which is the newest one when the entries are in date order.
    if (!m_entries.isEmpty())
        m_grid->setCurrentCell(int(m_entries.size()) - 1, 0);
    m_empty->setVisible(m_entries.isEmpty());
}

void TPatientHistoryView::FillChart()
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Давление и вес"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // The units are on the scales; the legend stays short enough to be read whole.
    QLineSeries* systolic = Series(QStringLiteral("систолическое"), QColor(0xc0, 0x20, 0x20));
    QLineSeries* diastolic = Series(QStringLiteral("диастолическое"), QColor(0x20, 0x40, 0xc0));
    QLineSeries* weight = Series(QStringLiteral("вес"), QColor(0x20, 0x90, 0x40));
    // The scales start at 60–180 mm Hg and 50–100 kg and only grow to fit the data. A systolic of
    // 195 raises pMax to 205, a diastolic of 45 lowers pMin to 35, and a weight of 120 raises wMax
    // to 125.
    int pMin = 60, pMax = 180;
    double wMin = 50, wMax = 100;
    for (const THistoryEntry& e : m_entries) {
        if (e.Systolic > 0) {
            systolic->append(Msecs(e.Date), e.Systolic);
            pMax = std::max(pMax, e.Systolic + 10);
        }
        if (e.Diastolic > 0) {
            diastolic->append(Msecs(e.Date), e.Diastolic);
            pMin = std::min(pMin, e.Diastolic - 10);
        }
        if (e.Weight > 0) {
            weight->append(Msecs(e.Date), e.Weight);
            wMin = std::min(wMin, e.Weight - 5);
            wMax = std::max(wMax, e.Weight + 5);
        }
    }
    for (QLineSeries* s : {systolic, diastolic, weight})
        chart->addSeries(s);
    auto* time = new QDateTimeAxis;
    // The time range runs from the first entry to the last, so the entries are expected in date
    // order. Without any entries it covers the past year up to today.
    QDate first = m_entries.isEmpty() ? QDate::currentDate().addYears(-1) : m_entries.first().Date;
    QDate last = m_entries.isEmpty() ? QDate::currentDate() : m_entries.last().Date;
    // One document is a point in the middle of a month either side.
    first = first.addDays(-15);
    // One document on 10.03 gives a range of 24.02 to 25.03, 30 days, which is under 200 and so
    // shows day labels. The empty year with its padding is 395 days and shows months.
    last = last.addDays(15);
    // Days on a scale of months, months on a scale of years: no two ticks read the same.
    time->setFormat(first.daysTo(last) < 200 ? QStringLiteral("dd.MM.yy") : QStringLiteral("MM.yyyy"));
    time->setTickCount(5);
    time->setRange(first.startOfDay(), last.startOfDay());
    chart->addAxis(time, Qt::AlignBottom);
    auto* pressure = new QValueAxis;
    // The lower ends are kept at zero or above, in case a small diastolic or weight value would
    // push the scale below zero.
    pressure->setRange(std::max(0, pMin), pMax);
    pressure->setLabelFormat(QStringLiteral("%d"));
    pressure->setTitleText(QStringLiteral("мм рт. ст."));
    chart->addAxis(pressure, Qt::AlignLeft);
    auto* kilos = new QValueAxis;
    kilos->setRange(std::max(0.0, wMin), wMax);
    kilos->setLabelFormat(QStringLiteral("%d"));
    kilos->setTitleText(QStringLiteral("кг"));
    chart->addAxis(kilos, Qt::AlignRight);
    // Series are attached to axes only after both the series and the axes belong to the chart.
    // Pressure goes on the left scale and weight on the right, and all three share the time scale.
    for (QLineSeries* s : {systolic, diastolic}) {
        s->attachAxis(time);
        s->attachAxis(pressure);
    }
    weight->attachAxis(time);
    weight->attachAxis(kilos);
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    // The view owns the chart it shows, not one it was given before.
    if (old && old != chart)
        delete old;
}
