/*
 * Adds the parameter block that goes above a report's table to a TReportLayout as title bands,
 * with positions in millimetres. AddSummaryHeader draws a framed form whose rows start kFormLeft
 * in and span kFormWidth. AddListHeader draws the same facts without frames, with captions in a
 * 110 mm column on the left. Rows built with FramedRow or the list's row lambda call GrowToFit, so
 * a long city name or area list makes its row taller. Bands are placed in the order they are
 * added, which sets the order of rows on the page.
 */
#include "reports/Unit_ReportHeader.h"

namespace {
const double kFormLeft = 7;    // the form starts 7 mm into the printable band
const double kFormWidth = 177; // and is as wide as the table under it

// Day, month and year print as plain numbers without leading zeros; for example, day 5 prints as
// "5".
QString Day(const QDate& d)
{
    return QString::number(d.day());
}
QString Month(const QDate& d)
{
    return QString::number(d.month());
}
QString Year(const QDate& d)
{
    return QString::number(d.year());
}

// One row of framed cells, left to right, each (width, text). A long text (a city name, an
// area list) wraps inside its cell, and the row grows as tall as its lines need.
TReportBand& FramedRow(TReportLayout& layout, double height, const std::vector<std::pair<double, QString>>& cells,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    TReportBand& band = layout.AddTitleBand(height);
    double x = kFormLeft;
    for (const auto& [w, text] : cells) {
        band.Add({x, 0, w, height}, text).Framed().Align(align).Wrap();
        x += w;
    }
    // GrowToFit runs after all cells are added, so every cell of the row grows by the same amount
    // and the frames stay level.
    band.GrowToFit();
    return band;
}

void Separator(TReportLayout& layout, double height)
{
    // A separator is one empty framed cell across the whole form.
    FramedRow(layout, height, {{kFormWidth, QString()}});
}
} // namespace

// Sex 2 gives {"X","",""}, sex 1 puts the X in the middle cell and sex 0 in the last. Any other
// value marks no cell.
QStringList SexMarks(int sex)
{
    return {sex == 2 ? "X" : "", sex == 1 ? "X" : "", sex == 0 ? "X" : ""};
}

void AddTitleMemo(TReportLayout& layout, const QStringList& lines, double pointSize, bool framed)
{
    // The line height scales with the point size, so 14 pt gives 5*14/12 ≈ 5.83 mm. With two lines
    // at 12 pt, the band is 13 mm and its cell is 12 mm tall.
    const double lineHeight = kLineHeight * pointSize / 12.0;
    TReportBand& band = layout.AddTitleBand(lines.size() * lineHeight + 3);
    // A framed memo lines up with the form; an unframed one spans the full printable width from 0.
    const double left = framed ? kFormLeft : 0;
    const double width = framed ? kFormWidth : layout.PrintableWidth();
    band.Add({left, 0, width, lines.size() * lineHeight + 2}, lines.join('\n'))
        .Framed(framed)
        .Size(pointSize)
        .Center()
        .Wrap();
    band.GrowToFit();
}

void AddSummaryHeader(TReportLayout& layout, const TReportParams& p, bool shortAreaCaption, const QString& scope)
{
    // h is 6 mm: one line plus 1 mm.
    const double h = kLineHeight + 1;
    FramedRow(layout, h, {{126, ""}, {17, "День"}, {17, "Месяц"}, {17, "Год"}});
    FramedRow(layout, h,
              {{126, " Начало отчётного периода"}, {17, Day(p.Start)}, {17, Month(p.Start)}, {17, Year(p.Start)}});
    FramedRow(layout, h,
              {{126, " Окончание отчётного периода"}, {17, Day(p.Stop)}, {17, Month(p.Stop)}, {17, Year(p.Stop)}});
    Separator(layout, h);
    if (!scope.isEmpty()) {
        // A workstation's name and its polyclinic's may take a second line.
        TReportBand& b = FramedRow(layout, 2 * kLineHeight + 1, {{106, " Охват отчёта"}, {71, scope}});
        b.cells[0].Center();
        b.cells[1].Wrap().Size(10);
    }
    {
        TReportBand& b = FramedRow(layout, h, {{106, " Название населённого пункта"}, {71, p.CityCaption()}});
        b.cells[0].Center();
    }
    // The short caption uses a 16 mm row, and the newlines around AreaText put the text on the
    // cell's middle line. The long caption needs a 21 mm row.
    if (shortAreaCaption) {
        FramedRow(layout, 3 * kLineHeight + 1,
                  {{106, " Номер терапевтического участка\n (заполнение не обязательно для сельской\n  местности)"},
                   {71, "\n" + p.AreaText + "\n"}});
    } else {
        FramedRow(layout, 4 * kLineHeight + 1,
                  {{106, "Номер (номера) терапевтического участка \n(участков)\n(заполнение не обязательно для "
                         "сельской\nместности)"},
                   {71, p.AreaText}});
    }
    Separator(layout, h);
    {
        // The age block is 16 mm: a 113 mm caption and two 32 mm columns (113+32+32 = 177). The
        // headings take the upper half and the values the lower half.
        const double hh = 3 * kLineHeight + 1;
        TReportBand& b = layout.AddTitleBand(hh);
        b.Add({kFormLeft, 0, 113, hh}, "\nУказать возрастную группу\n(заполнение не обязательно)").Framed();
        b.Add({kFormLeft + 113, 0, 32, hh / 2}, "Возраст минимальный").Framed().Center().Size(9);
        b.Add({kFormLeft + 145, 0, 32, hh / 2}, "Возраст максимальный").Framed().Center().Size(9);
        b.Add({kFormLeft + 113, hh / 2, 32, hh / 2}, QString::number(p.AgeMin)).Framed().Center();
        b.Add({kFormLeft + 145, hh / 2, 32, hh / 2}, QString::number(p.AgeMax)).Framed().Center();
    }
    Separator(layout, h);
    {
        // The sex block is 12 mm: a 111 mm caption and three 22 mm columns (111+66 = 177).
        TReportBand& b = layout.AddTitleBand(2 * h);
        b.Add({kFormLeft, 0, 111, 2 * h}, "Указать пол\n(заполнение не обязательно)").Framed();
        const QStringList heads = {"Все", "   Мужской  ", "  Женский  "};
        const QStringList marks = SexMarks(p.Sex);
        for (int i = 0; i < 3; ++i) {
            b.Add({kFormLeft + 111 + 22.0 * i, 0, 22, h}, heads[i]).Framed().Center();
            b.Add({kFormLeft + 111 + 22.0 * i, h, 22, h}, marks[i]).Framed().Center();
        }
    }
    Separator(layout, 2 * h);
    // The table head's widths are 7+122+24+24 = 177, all centred.
    FramedRow(layout, h, {{7, ""}, {122, "Показатели"}, {24, "Абс."}, {24, "%"}}, Qt::AlignCenter);
}

void AddListHeader(TReportLayout& layout, const TReportParams& p, const QString& scope)
{
    // Unframed rows 5 mm tall, with captions from x 0 and values starting at 110 mm.
    const double h = kLineHeight;
    const double valueLeft = 110;
    auto row = [&](double height, const QString& caption, const std::vector<std::pair<double, QString>>& values,
                   Qt::Alignment align = Qt::AlignCenter) {
        TReportBand& b = layout.AddTitleBand(height);
        b.Add({0, 0, valueLeft, height}, caption);
        double x = valueLeft;
        for (const auto& [w, text] : values) {
            b.Add({x, 0, w, height}, text).Align(align).Wrap(); // a long value wraps, the row grows
            x += w;
        }
        b.GrowToFit();
    };
    row(h, "", {{17, "День"}, {17, "Месяц"}, {17, "Год"}});
    row(h, "Начало отчётного периода", {{17, Day(p.Start)}, {17, Month(p.Start)}, {17, Year(p.Start)}});
    row(h, "Окончание отчётного периода", {{17, Day(p.Stop)}, {17, Month(p.Stop)}, {17, Year(p.Stop)}});
    if (!scope.isEmpty())
        row(h, "Охват отчёта", {{120, scope}}, Qt::AlignLeft | Qt::AlignVCenter);
    row(h, "Название населённого пункта", {{120, p.CityCaption()}}, Qt::AlignLeft | Qt::AlignVCenter);
    // The area caption has four lines, so the row is 20 mm.
    row(4 * h,
        "Номер (номера) терапевтического участка \n(участков)\n(заполнение не обязательно для сельской\nместности)",
        {{120, p.AreaText}}, Qt::AlignLeft | Qt::AlignVCenter);
    {
        // Two 45 mm age columns run from 110 mm to 200 mm.
        TReportBand& b = layout.AddTitleBand(3 * h);
        b.Add({0, 0, valueLeft, 3 * h}, "\nУказать возрастную группу\n(заполнение не обязательно)");
        b.Add({valueLeft, 0, 45, h}, "Возраст минимальный").Center();
        b.Add({valueLeft + 45, 0, 45, h}, "Возраст максимальный").Center();
        b.Add({valueLeft, h, 45, h}, QString::number(p.AgeMin)).Center();
        b.Add({valueLeft + 45, h, 45, h}, QString::number(p.AgeMax)).Center();
    }
    {
        // The band is 12 mm while its cells fill 10 mm, leaving 2 mm under the sex marks.
        TReportBand& b = layout.AddTitleBand(2 * h + 2);
        b.Add({0, 0, valueLeft, 2 * h}, "Указать пол\n(заполнение не обязательно)");
        const QStringList heads = {"Все", "   Мужской  ", "  Женский  "};
        const QStringList marks = SexMarks(p.Sex);
        for (int i = 0; i < 3; ++i) {
            b.Add({valueLeft + 22.0 * i, 0, 22, h}, heads[i]).Center();
            b.Add({valueLeft + 22.0 * i, h, 22, h}, marks[i]).Center();
        }
    }
}
