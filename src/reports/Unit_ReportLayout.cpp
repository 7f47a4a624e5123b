#include "reports/Unit_ReportLayout.h"
#include "base/Unit_Exceptions.h"
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <map>
#include <vector>
#include <tuple>

namespace {
const double kA4Width = 210;
const double kA4Height = 297;
const double kPadding = 0.6; // millimetres between a frame and its text
const double kLineWidth = 0.2;
const double kVerticalPadding = 0.5; // millimetres above and below the lines of a grown cell
const double kFooterHeight = 5;      // the strip of the page footer
const double kFooterPointSize = 8;
// Text is measured at the PDF writer's and the printer's resolution, in whole pixels of a
// font set by pixel size, so that the lines measured are the lines painted.
const double kMeasureDpi = 1200;

QFont CellFont(const TReportCell& c)
{
    QFont font(c.fontFamily);
    font.setPointSizeF(c.pointSize);
    font.setBold(c.bold);
    return font;
}

// Long lists measure many cells in a few fonts: the metrics are kept per font. The store is
// never destroyed, so no font outlives the application's font database at exit.
//
// Shaping a text to measure it costs far more than anything else a list does with a row, and
// most of a list's texts (names, a city, a street) fit their cells with room to spare: the
// advances of the single characters, kept per font, add up to an upper bound of the shaped
// width (kerning and ligatures only narrow a run of these scripts), and a text well inside
// the width by that bound needs no shaping. Only the rest is measured as painted.
class TMeasure {
public:
    explicit TMeasure(const TReportCell& c);
    const QFontMetricsF& Metrics() const { return m_font->metrics; }
    // True when the text is surely no wider than width pixels, from its characters alone.
    bool SurelyFits(const QString& text, double width) const;

private:
    struct TFont {
        QFontMetricsF metrics;
        std::vector<double> advances; // per UTF-16 code unit; negative until measured
    };
    static QMutex& Lock()
    {
        static QMutex lock;
        return lock;
    }
    TFont* m_font;
};

TMeasure::TMeasure(const TReportCell& c) : m_font(nullptr)
{
    static auto* fonts = new std::map<std::tuple<QString, int, bool>, TFont>;
    const int pixels = qRound(c.pointSize * kMeasureDpi / 72.0);
    auto key = std::make_tuple(c.fontFamily, pixels, c.bold);
    // A list's row measures its cells in one or two fonts: the last one is kept at hand.
    thread_local std::tuple<QString, int, bool> lastKey;
    thread_local TFont* last = nullptr;
    if (last && key == lastKey) {
        m_font = last;
        return;
    }
    QMutexLocker locked(&Lock());
    auto it = fonts->find(key);
    if (it == fonts->end()) {
        QFont font = CellFont(c);
        font.setPixelSize(pixels);
        it = fonts->emplace(key, TFont{QFontMetricsF(font), std::vector<double>(0x10000, -1.0)}).first;
    }
    m_font = &it->second;
    last = m_font;
    lastKey = std::move(key);
}

bool TMeasure::SurelyFits(const QString& text, double width) const
{
    // A margin for the rare kerning pair that widens a run.
    const double limit = width * 0.95;
    double sum = 0;
    QMutexLocker locked(&Lock());
    for (const QChar ch : text) {
        // Pairs of surrogates, marks, tabs and other controls and formats are left to the shaper.
        const QChar::Category kind = ch.category();
        if (ch.isSurrogate() || kind == QChar::Mark_NonSpacing || kind == QChar::Mark_Enclosing
            || kind == QChar::Mark_SpacingCombining || kind == QChar::Other_Control || kind == QChar::Other_Format)
            return false;
        double& known = m_font->advances[ch.unicode()];
        if (known < 0)
            known = m_font->metrics.horizontalAdvance(ch);
        sum += known;
        if (sum > limit)
            return false;
    }
    return true;
}

double PixelsToMm(double px)
{
    return px * 25.4 / kMeasureDpi;
}

// A break may follow a blank, a comma, a semicolon, a dash or a slash: an area list such as
// "1,2,3-9" breaks between its items, a sentence between its words.
bool BreaksAfter(QChar ch)
{
    return ch.isSpace() || QStringLiteral(",;-/").contains(ch);
}

// One paragraph broken greedily into lines no wider than width pixels; a piece wider than a
// whole line is broken between characters.
QStringList BreakParagraph(const QString& text, const TMeasure& fm, double width)
{
    QStringList pieces;
    QString piece;
    for (QChar ch : text) {
        piece += ch;
        if (BreaksAfter(ch)) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    QStringList lines;
    QString line;
    auto fits = [&](const QString& s) {
        QString t = s;
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        return fm.SurelyFits(t, width) || fm.Metrics().horizontalAdvance(t) <= width;
    };
    auto flush = [&] {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines << line;
        line.clear();
    };
    for (const QString& p : pieces) {
        if (fits(line + p)) {
            line += p;
            continue;
        }
        if (!line.isEmpty())
            flush();
        if (fits(p)) {
            line = p;
            continue;
        }
        for (QChar ch : p) {
            if (!line.isEmpty() && !fits(line + ch))
                flush();
            line += ch;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        flush();
    return lines;
}
} // namespace

QString TReportCell::Resolve(const QSqlRecord& row, int rowNumber) const
{
    if (expression)
        return expression(row, rowNumber);
    if (!field.isEmpty())
        return row.value(field).toString();
    return text;
}

namespace {
// Pixels a line of the cell may take: a hair narrower than the cell, so that rounding on
// another device never cuts a line.
double LineWidth(const TReportCell& c)
{
    return (c.rect.width() - 2 * kPadding) * kMeasureDpi / 25.4 * 0.98;
}

QStringList WrappedLines(const TReportCell& c, const TMeasure& fm)
{
    const QStringList paragraphs = c.text.split('\n');
    const double width = LineWidth(c);
    QStringList lines;
    for (const QString& p : paragraphs)
        if (fm.SurelyFits(p, width) || fm.Metrics().horizontalAdvance(p) <= width)
            lines << p; // the usual case: the line fits as it is
        else
            lines << BreakParagraph(p, fm, width);
    return lines;
}
} // namespace

QStringList TReportCell::Lines() const
{
    if (!wordWrap)
        return text.split('\n');
    return WrappedLines(*this, TMeasure(*this));
}

double TReportCell::TextHeight() const
{
    const TMeasure fm(*this);
    return PixelsToMm(WrappedLines(*this, fm).size() * fm.Metrics().lineSpacing()) + 2 * kVerticalPadding;
}

TReportCell& TReportBand::Add(const QRectF& rect, const QString& text)
{
    TReportCell c;
    c.rect = rect;
    c.text = text;
    cells.push_back(std::move(c));
    return cells.back();
}

TReportCell* TReportBand::Find(const QString& text)
{
    for (TReportCell& c : cells)
        if (c.text == text)
            return &c;
    return nullptr;
}

void TReportBand::GrowToFit()
{
    std::vector<double> need(cells.size(), 0);
    double grow = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].wordWrap && !cells[i].text.isEmpty()) {
            need[i] = cells[i].TextHeight();
            grow = qMax(grow, need[i] - cells[i].rect.height());
        }
    if (grow <= 0)
        return;
    const double bottom = height;
    for (size_t i = 0; i < cells.size(); ++i) {
        TReportCell& c = cells[i];
        if (c.rect.bottom() >= bottom - 0.01 || need[i] > c.rect.height())
            c.rect.setHeight(c.rect.height() + grow);
    }
    height += grow;
}

QString TReportLayout::PageFooter(int page, int pages)
{
    return QString::fromUtf8("Лист %1 из %2").arg(page).arg(pages);
}

TReportLayout::TReportLayout(Orientation orientation, TReportMargins margins)
    : m_orientation(orientation),
      m_margins(margins)
{}

QSizeF TReportLayout::PageSize() const
{
    return m_orientation == Portrait ? QSizeF(kA4Width, kA4Height) : QSizeF(kA4Height, kA4Width);
}

double TReportLayout::PrintableWidth() const
{
    return PageSize().width() - m_margins.left - m_margins.right;
}

TReportBand& TReportLayout::AddTitleBand(double height)
{
    m_title_bands.push_back(TReportBand{height, {}});
    return m_title_bands.back();
}

void TReportLayout::AddDetail(const TReportBand& band)
{
    m_details.push_back(band);
}

void TReportLayout::AddDetail(const TReportBand& templateBand, const QSqlRecord& row, int rowNumber)
{
    TReportBand band{templateBand.height, {}};
    band.cells.reserve(templateBand.cells.size());
    for (const TReportCell& t : templateBand.cells) {
        // Everything but the template's field and expression, which a list would otherwise
        // copy for each of its rows and keep.
        TReportCell c;
        c.rect = t.rect;
        c.text = t.Resolve(row, rowNumber);
        c.frame = t.frame;
        c.fontFamily = t.fontFamily;
        c.pointSize = t.pointSize;
        c.bold = t.bold;
        c.alignment = t.alignment;
        c.wordWrap = t.wordWrap;
        if (t.shrinkToFit) {
            // A row number of a list of 100,000 rows and more would otherwise break in two.
            const double kSmallest = 6;
            while (c.pointSize > kSmallest) {
                const TMeasure fm(c);
                if (fm.SurelyFits(c.text, LineWidth(c)) || fm.Metrics().horizontalAdvance(c.text) <= LineWidth(c))
                    break;
                c.pointSize = qMax(kSmallest, c.pointSize - 0.5);
            }
        }
        band.cells.push_back(std::move(c));
    }
    band.GrowToFit();
    m_details.push_back(std::move(band));
}

std::vector<std::vector<TReportLayout::TPlacedBand>> TReportLayout::Pages() const
{
    const double usable = PageSize().height() - m_margins.top - m_margins.bottom - (m_pageNumbers ? kFooterHeight : 0);
    std::vector<std::vector<TPlacedBand>> pages(1);
    double y = 0;
    auto place = [&](const TReportBand& b) {
        pages.back().push_back({&b, y});
        y += b.height;
    };
    auto newPage = [&] {
        pages.emplace_back();
        y = 0;
        if (!m_columnHeader.cells.empty())
            place(m_columnHeader);
    };
    for (const TReportBand& b : m_title_bands) {
        if (y + b.height > usable && !pages.back().empty()) {
            pages.emplace_back();
            y = 0;
        }
        place(b);
    }
    if (!m_columnHeader.cells.empty()) {
        // A header with no room for a single row under it starts the next page instead.
        const double first = m_details.empty() ? 0 : m_details.front().height;
        if (y + m_columnHeader.height + first > usable && !pages.back().empty()) {
            pages.emplace_back();
            y = 0;
        }
        place(m_columnHeader);
    }
    const double headerHeight = m_columnHeader.cells.empty() ? 0 : m_columnHeader.height;
    for (const TReportBand& b : m_details) {
        // A band taller than a page would never fit: it is printed cut rather than looping.
        if (y + b.height > usable && y > headerHeight)
            newPage();
        place(b);
    }
    return pages;
}

void TReportLayout::Paint(QPainter& painter, QPagedPaintDevice& device) const
{
    const double dpmmX = device.logicalDpiX() / 25.4;
    const double dpmmY = device.logicalDpiY() / 25.4;
    auto toDevice = [&](double xMm, double yMm, double wMm, double hMm) {
        return QRectF(xMm * dpmmX, yMm * dpmmY, wMm * dpmmX, hMm * dpmmY);
    };
    QPen pen(Qt::black);
    pen.setWidthF(kLineWidth * dpmmX);
    const auto pages = Pages();
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        for (const TPlacedBand& placed : pages[p]) {
            for (const TReportCell& c : placed.band->cells) {
                const double x = m_margins.left + c.rect.x();
                const double y = m_margins.top + placed.top + c.rect.y();
                const QRectF r = toDevice(x, y, c.rect.width(), c.rect.height());
                if (c.frame) {
                    painter.setPen(pen);
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(r);
                }
                if (c.text.isEmpty())
                    continue;
                painter.setFont(CellFont(c));
                painter.setPen(Qt::black);
                const QRectF inner = r.adjusted(kPadding * dpmmX, 0, -kPadding * dpmmX, 0);
                // A wrapping cell paints the lines it was measured with.
                const QString text = c.wordWrap ? c.Lines().join('\n') : c.text;
                painter.save();
                painter.setClipRect(r);
                painter.drawText(inner, int(c.alignment), text);
                painter.restore();
            }
        }
        if (m_pageNumbers) {
            QFont font(QStringLiteral("Times New Roman"));
            font.setPointSizeF(kFooterPointSize);
            painter.setFont(font);
            painter.setPen(Qt::black);
            const double top = PageSize().height() - m_margins.bottom - kFooterHeight;
            painter.drawText(toDevice(m_margins.left, top, PrintableWidth(), kFooterHeight),
                             int(Qt::AlignRight | Qt::AlignBottom), PageFooter(int(p) + 1, int(pages.size())));
        }
    }
}

void TReportLayout::SaveToPdf(const QString& fileName) const
{
    QPdfWriter writer(fileName);
    if (!QFileInfo(fileName).absoluteDir().exists())
        throw EFileError(QString::fromUtf8("Не удаётся записать файл \"%1\".").arg(fileName));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(m_orientation == Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("VELTA"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EFileError(QString::fromUtf8("Не удаётся записать файл \"%1\".").arg(fileName));
    Paint(painter, writer);
    painter.end();
}
