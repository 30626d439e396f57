/*
 * Draws one of two kinds of plot, fixed by the constructor. Positions are worked out by Layout,
 * painted by Render into a pixmap, and copied from there at each paint event. New data or a new
 * size discards both the positions and the pixmap, and they are made again when next asked for.
 */
#include "ui/journal/journalplot.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include "ui/common/look.h"

namespace {

// The statistics chart's colours, so the two windows look of one program.
constexpr QColor GroundTop = look::Pink;
constexpr QColor GroundBottom = look::Lavender;
using look::Fuchsia;
using look::Purple;
constexpr QColor ChanceColour = look::ChanceRed;
constexpr QColor BandColour{200, 170, 235};
constexpr QColor GridColour{200, 200, 200};

QFont LabelFont() { return look::Sans(11); }
QFont TitleFont() { return look::Sans(13, true); }

// Paints from back to front, so the grid lies under the axes and the text. A negative zeroY, the
// default, means no zero line.
void DrawFrame(QPainter& p, const TPlotFrame& f, qreal zeroY = -1)
{
    QLinearGradient ground(0, 0, 0, f.Widget.height());
    ground.setColorAt(0, GroundTop);
    ground.setColorAt(1, GroundBottom);
    p.fillRect(f.Widget, ground);
    p.fillRect(f.Plot, Qt::white);

    p.setPen(QPen(GridColour, 1, Qt::DotLine));
    for (const TAxisMark& mark : f.YAxis)
        p.drawLine(f.Plot.left() + 1, mark.Y, f.Plot.right() - 1, mark.Y);
    if (zeroY >= 0) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(f.Plot.left(), zeroY), QPointF(f.Plot.right(), zeroY));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // With a pen one pixel wide drawRect covers a pixel more than the rectangle each way; the
    // adjustment keeps the border inside the plot.
    p.drawRect(f.Plot.adjusted(0, 0, -1, -1));
    for (const TAxisMark& mark : f.YAxis)
        p.drawLine(f.Plot.left() - 4, mark.Y, f.Plot.left() - 1, mark.Y);
    for (int x : f.XTicks)
        p.drawLine(x, f.Plot.bottom() + 1, x, f.Plot.bottom() + 4);

    p.setFont(LabelFont());
    for (const TAxisMark& mark : f.YAxis)
        p.drawText(mark.Label.Box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, mark.Label.Text);
    for (const TPlacedText& t : f.XLabels)
        p.drawText(t.Box, Qt::AlignCenter | Qt::TextDontClip, t.Text);
    p.setFont(TitleFont());
    p.setPen(Purple);
    p.drawText(f.Title.Box, Qt::AlignCenter | Qt::TextDontClip, f.Title.Text);
}

} // namespace

TJournalPlot::TJournalPlot(TKind kind, const QString& title, QWidget* parent)
    : QWidget(parent), FKind(kind), FTitle(title)
{
    // Tells Qt not to clear the widget before painting, which holds because the pixmap covers all
    // of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);   // a screen reader's user reaches the description by Tab
}

void TJournalPlot::SetRuns(std::vector<velarin::TRunPoint> runs)
{
    FRuns = std::move(runs);
    Changed();
}

void TJournalPlot::SetExcess(velarin::TExcessSeries series)
{
    FExcess = std::move(series);
    Changed();
}

QString TJournalPlot::DateText(std::int64_t unixMs)
{
    return QDateTime::fromMSecsSinceEpoch(unixMs).toString(QStringLiteral("dd.MM.yy"));
}

TPlotMetrics TJournalPlot::Metrics() { return MeasureText(LabelFont(), TitleFont()); }

void TJournalPlot::Layout() const
{
    const qreal ratio = devicePixelRatioF();
    // The ratio is compared too: a move to another screen can change it without a call to Changed
    // or resizeEvent.
    if (FValid && FLaidOutRatio == ratio)
        return;
    if (FKind == TKind::Runs)
        FRunsGeometry = LayoutRunsPlot(FRuns, FTitle, Metrics(), FSettings, size(), &DateText);
    else
        FExcessGeometry = LayoutExcessPlot(FExcess, FTitle, Metrics(), FSettings, size(), ratio);
    FValid = true;
    FLaidOutRatio = ratio;
}

const TRunsPlotGeometry& TJournalPlot::RunsGeometry() const
{
    Layout();
    return FRunsGeometry;
}

const TExcessPlotGeometry& TJournalPlot::ExcessGeometry() const
{
    Layout();
    return FExcessGeometry;
}

void TJournalPlot::Changed()
{
    FValid = false;
    // A null pixmap is the sign for paintEvent to compose again.
    FComposed = {};
    update();
}

void TJournalPlot::resizeEvent(QResizeEvent* event)
{
    FValid = false;
    FComposed = {};
    QWidget::resizeEvent(event);
}

void TJournalPlot::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    if (FComposed.isNull() || FComposed.devicePixelRatio() != ratio) {
        // Sized in device pixels: 400 by 300 at ratio 2 makes 800 by 600. Setting the ratio next
        // lets Render go on in the widget's own units.
        FComposed = QPixmap(size() * ratio);
        FComposed.setDevicePixelRatio(ratio);
        QPainter p(&FComposed);
        Render(p);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, FComposed);
}

void TJournalPlot::Render(QPainter& p) const
{
    p.save();
    if (FKind == TKind::Runs) {
        const TRunsPlotGeometry& g = RunsGeometry();
        DrawFrame(p, g.Frame);
        // Keeps the bands and curves off the border just drawn; restore() at the end lifts the
        // clip.
        p.setClipRect(g.Frame.Plot.adjusted(1, 1, -1, -1));
        for (const QRectF& band : g.Bands)
            p.fillRect(band, BandColour);
        p.setPen(QPen(ChanceColour, 2, Qt::CustomDashLine, Qt::FlatCap));
        QPen chance = p.pen();
        // Dashes are measured in pen widths: at width 2 this gives 4 pixels drawn and 3 left out.
        // The flat cap keeps each dash from growing at its ends.
        chance.setDashPattern({2, 1.5});
        p.setPen(chance);
        p.drawLines(g.ChanceMarks.data(), static_cast<int>(g.ChanceMarks.size()));
        // Turned on after the bands and dashes, which are drawn without smoothing.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Purple, 1.5));
        p.drawPolyline(g.Running);
        p.setPen(QPen(Purple, 1));
        // Drawn after the running line so that the points lie on top of it, hollow ones filled
        // with white to hide it.
        for (const TRunMark& m : g.Points) {
            p.setBrush(m.Hollow ? QColor(Qt::white) : Fuchsia);
            p.drawEllipse(m.Centre, g.Radius, g.Radius);
        }
    } else {
        const TExcessPlotGeometry& g = ExcessGeometry();
        DrawFrame(p, g.Frame, g.ZeroY);
        p.setClipRect(g.Frame.Plot.adjusted(1, 1, -1, -1));
        p.setRenderHint(QPainter::Antialiasing);
        QPen envelope(ChanceColour, 1.5, Qt::DashLine);
        p.setPen(envelope);
        p.drawPolyline(g.Upper);
        p.drawPolyline(g.Lower);
        p.setPen(QPen(Purple, 1.5));
        p.drawPolyline(g.Curve);
    }
    p.restore();
}
