/*
 * Draws the bar chart, answers the mouse and keys on it, and presents its categories to screen
 * readers. Changes to the data mark the layout stale; Geometry() computes it again at the next
 * use, and painting, tool tips and category rectangles all read that one result. FCurrent is the
 * category the keys are at, shared by the focus mark and the accessible objects. Those objects
 * hold no data of their own but ask the chart each time, so SetSpokenCategories decides how many
 * there are.
 */
#include "ui/statistics/barchart.h"

#include <QAccessibleWidget>
#include <vector>
#include <algorithm>

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/common/look.h"

namespace {

// The bar chart as a screen reader sees it: a chart whose children are its
// categories, each named and described as the statistics window says
// (TBarChart::SetSpokenCategories). The category the keys are at has the
// focus while the chart has it.
// It lives here because only the chart installs it.
class TChartAccessible : public QAccessibleWidget
{
public:
    explicit TChartAccessible(TBarChart* chart);
    ~TChartAccessible() override;

    // Makes Qt's accessibility use this class for every TBarChart; safe to call again.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    TBarChart* Chart() const;

private:
    // Made when first asked for, kept until the chart goes.
    mutable std::vector<QAccessible::Id> FChildren;
};

namespace {

// Returning null leaves other classes to Qt's remaining factories.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TBarChart::staticMetaObject.className()) && object && object->isWidgetType())
        return new TChartAccessible(static_cast<TBarChart*>(object));
    return nullptr;
}

// One category: read by its name and description, found on screen round its bars.
class TCategoryAccessible : public QAccessibleInterface
{
public:
    TCategoryAccessible(TChartAccessible* chart, int index) : FChart(chart), FIndex(index) {}

    // The object stays registered when the chart is given fewer categories, so an index past the
    // end makes it invalid instead of removing it.
    bool isValid() const override { return FChart->isValid() && FIndex < FChart->childCount(); }
    // No QObject stands behind a category, which is why TChartAccessible::child registers it by
    // hand and keeps its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FChart->window(); }
    QAccessibleInterface* parent() const override { return FChart; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const auto& spoken = FChart->Chart()->SpokenCategories();
        // A client may still hold this object after the list has become shorter.
        if (FIndex >= static_cast<int>(spoken.size()))
            return {};
        switch (t) {
        case QAccessible::Name: return spoken[static_cast<std::size_t>(FIndex)].Name;
        case QAccessible::Description: return spoken[static_cast<std::size_t>(FIndex)].Description;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const TBarChart* chart = FChart->Chart();
        const QRect r = chart->CategoryRect(FIndex);
        // CategoryRect is in the chart's coordinates, while accessibility clients expect screen
        // coordinates.
        return QRect(chart->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TBarChart* chart = FChart->Chart();
        s.focusable = true;
        s.selectable = true;
        s.readOnly = true;
        // The current category stays selected when the chart loses the focus, but is no longer
        // focused.
        if (chart->Current() == FIndex) {
            s.selected = true;
            s.focused = chart->hasFocus();
        }
        if (!chart->isVisible())
            s.invisible = true;
        return s;
    }

private:
    // Not owned. The chart's object deletes its children in its destructor, so this pointer lasts
    // as long as they do.
    TChartAccessible* FChart;
    int FIndex;
};

} // namespace

TChartAccessible::TChartAccessible(TBarChart* chart) : QAccessibleWidget(chart, QAccessible::List) {}

// Qt holds registered interfaces until told to delete them; left there, they would point to a
// chart object that is gone.
TChartAccessible::~TChartAccessible()
{
    for (QAccessible::Id id : FChildren)
        QAccessible::deleteAccessibleInterface(id);
}

void TChartAccessible::Install()
{
    // The static's initialiser runs once, so the factory is installed a single time however many
    // charts are constructed.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
}

// The cast holds because Factory makes this class for a TBarChart and nothing else.
TBarChart* TChartAccessible::Chart() const { return static_cast<TBarChart*>(widget()); }

int TChartAccessible::childCount() const { return static_cast<int>(Chart()->SpokenCategories().size()); }

QAccessibleInterface* TChartAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Children are made in order up to the one asked for, so that a position in FChildren equals
    // the category index: asking an empty list for child 2 makes 0, 1 and 2.
    while (static_cast<int>(FChildren.size()) <= index)
        FChildren.push_back(QAccessible::registerAccessibleInterface(
            new TCategoryAccessible(const_cast<TChartAccessible*>(this), static_cast<int>(FChildren.size()))));
    return QAccessible::accessibleInterface(FChildren[static_cast<std::size_t>(index)]);
}

int TChartAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Only children already made can match, so none are created for the search.
    for (std::size_t i = 0; i < FChildren.size(); ++i)
        if (QAccessible::accessibleInterface(FChildren[i]) == child)
            return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* TChartAccessible::childAt(int x, int y) const
{
    // Takes screen coordinates, as the children's rect() does. Where the widened rectangles of
    // neighbours overlap, the lower index wins.
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* c = child(i); c->rect().contains(x, y))
            return c;
    return nullptr;
}

QAccessibleInterface* TChartAccessible::focusChild() const
{
    return Chart()->hasFocus() && childCount() > 0 ? child(Chart()->Current()) : nullptr;
}

constexpr QColor GradientTop = look::Pink;
constexpr QColor GradientBottom = look::Lavender;
constexpr QColor LeftWallColour{64, 0, 128};
constexpr QColor FloorColour = look::Pink;
constexpr QColor TitleColour = look::Purple;
constexpr int MaxBands = 256;

QFont LabelFont() { return look::Sans(11); }             // Arial 8
QFont TitleFont() { return look::Sans(16, true, true); }

// Step i of n on the way from a to b, with both ends hit exactly: from 0 to 100 in 5 steps, i = 1
// gives 25 and i = 4 gives 100. A single step gives a and avoids dividing by zero.
int Mix(int a, int b, int i, int n) { return n > 1 ? a + (b - a) * i / (n - 1) : a; }

void DrawGradient(QPainter& p, const QRect& r)
{
    // One band per pixel row up to MaxBands; the lower limit keeps the divisor below from being
    // zero.
    const int bands = std::clamp(r.height(), 1, MaxBands);
    for (int i = 0; i < bands; ++i) {
        // Each band ends where the next begins, so rounding leaves no gaps. At height 600 with 256
        // bands the first three are 2, 2 and 3 pixels high.
        const int y0 = r.top() + r.height() * i / bands, y1 = r.top() + r.height() * (i + 1) / bands;
        const QColor c(Mix(GradientTop.red(), GradientBottom.red(), i, bands),
                       Mix(GradientTop.green(), GradientBottom.green(), i, bands),
                       Mix(GradientTop.blue(), GradientBottom.blue(), i, bands));
        p.fillRect(QRect(r.left(), y0, r.width(), y1 - y0), c);
    }
}

void DrawRaisedBevel(QPainter& p, const QRect& r)
{
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Grey is drawn after white and so takes the two corner pixels that the light and dark edges
    // share.
    p.setPen(look::Grey);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A filled rectangle whose 1-pixel frame lies on its outer pixels.
void DrawFramed(QPainter& p, const QRect& r, const QColor& fill)
{
    p.fillRect(r, fill);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // With a 1-pixel pen drawRect covers one pixel more than the rectangle's width and height, so
    // both are reduced by one to stay inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void DrawTexts(QPainter& p, const std::vector<TPlacedText>& texts, int flags)
{
    for (const TPlacedText& t : texts)
        p.drawText(t.Box, flags | Qt::TextDontClip, t.Text);
}

} // namespace

TBarChart::TBarChart(QWidget* parent) : QWidget(parent)
{
    TChartAccessible::Install();
    // Qt does not clear the background before a paint, so Render has to fill the area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void TBarChart::SetSpokenCategories(std::vector<TSpokenCategory> categories)
{
    FSpoken = std::move(categories);
    // Keeps the current category inside the new list: at 4 with three categories left it becomes
    // 2, and with none it is 0.
    FCurrent = std::clamp(FCurrent, 0, std::max(0, CategoryCount() - 1));
}

int TBarChart::CategoryCount() const { return static_cast<int>(FSpoken.size()); }

// An index out of range or equal to the current one changes nothing and announces nothing;
// keyPressEvent allows for the latter.
void TBarChart::SetCurrent(int category)
{
    if (category < 0 || category >= CategoryCount() || category == FCurrent)
        return;
    FCurrent = category;
    update();
    AnnounceCurrent();
}

// Sends a focus event that names the category as the chart's child, so a screen reader reads the
// category and not the whole chart. Without the keyboard focus it stays silent, as the event would
// claim a focus the chart does not have.
void TBarChart::AnnounceCurrent()
{
    if (!hasFocus() || CategoryCount() == 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(FCurrent);
    QAccessible::updateAccessibility(&event);
}

// Joins the cap, sides and value mark of the category's bars in all series, then adds 3 pixels
// round them. toAlignedRect rounds outwards, so no part of a slanted shape is cut off. The focus
// mark and the accessible rectangle both use the result.
QRect TBarChart::CategoryRect(int category) const
{
    QRect r;
    for (const TBarGeometry& bar : Geometry().Bars) {
        if (bar.Index != category)
            continue;
        r |= bar.Cap.Shape.boundingRect().toAlignedRect();
        for (const TFacet& side : bar.Sides)
            r |= side.Shape.boundingRect().toAlignedRect();
        r |= bar.Mark.Box;
    }
    return r.adjusted(-3, -3, 3, 3);
}

void TBarChart::keyPressEvent(QKeyEvent* event)
{
    const int n = CategoryCount();
    // Combinations with Ctrl, Alt or Meta are left to the base class, so shortcuts elsewhere in
    // the window still work.
    if (n == 0 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QWidget::keyPressEvent(event);
        return;
    }
    int next = FCurrent;
    switch (event->key()) {
    case Qt::Key_Right:
    // Wraps round at both ends. With five categories, right from 4 gives 5 % 5 = 0, and left from
    // 0 gives (0 + 5 - 1) % 5 = 4; adding n keeps the remainder from going negative.
    case Qt::Key_Down: next = (FCurrent + 1) % n; break;
    case Qt::Key_Left:
    case Qt::Key_Up: next = (FCurrent + n - 1) % n; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = n - 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    // A key shows the mark even if the focus came by some way other than Tab.
    if (!FMark) {
        FMark = true;
        update();
    }
    // SetCurrent returns early for an unchanged category, as with Home on the first one, so the
    // announcement is made here for the key to get an answer.
    if (next == FCurrent)
        AnnounceCurrent();
    SetCurrent(next);
}

void TBarChart::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus that comes from elsewhere, such as the window being activated, does not show the mark
    // until a key is used.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        FMark = true;
        update();
    }
    // After the chart's own focus: the category is where the keys are.
    AnnounceCurrent();
}

void TBarChart::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (FMark) {
        FMark = false;
        update();
    }
}

void TBarChart::SetTitle(const QStringList& lines)
{
    FData.Title = lines;
    Changed();
}

// Returns the index that AddPoint takes as `series`.
int TBarChart::AddSeries(const QString& title, const QColor& colour, bool shaded)
{
    FData.Series.push_back({title, colour, shaded, {}});
    Changed();
    return static_cast<int>(FData.Series.size()) - 1;
}

void TBarChart::AddPoint(int series, double value, const QString& label, const QColor& colour,
                         std::optional<double> chance, const QString& tip)
{
    FData.Series.at(series).Points.push_back({label, value, colour, chance, tip});
    Changed();
}

void TBarChart::SetChanceTitle(const QString& title)
{
    FData.ChanceTitle = title;
    Changed();
}

// The layout finds the bar, and its Series and Index lead back to the point that holds the tip.
// Empty when no bar is there.
QString TBarChart::TipAt(QPoint pos) const
{
    const TChartGeometry& g = Geometry();
    const int i = BarAt(g, QPointF(pos) + QPointF(0.5, 0.5)); // the pixel's centre
    if (i < 0)
        return {};
    const TBarGeometry& bar = g.Bars[static_cast<std::size_t>(i)];
    return FData.Series.at(static_cast<std::size_t>(bar.Series)).Points.at(static_cast<std::size_t>(bar.Index)).Tip;
}

bool TBarChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = TipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // Over a place without a tip the old one is hidden and the event is marked as not
            // used, though it still counts as handled here.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

TChartMetrics TBarChart::Metrics() { return MeasureText(LabelFont(), TitleFont()); }

// Laid out on demand, so adding many points in a row costs one layout at the next use instead of
// one for each point. Whatever changes the data or the size must clear FGeometryValid first.
const TChartGeometry& TBarChart::Geometry() const
{
    if (!FGeometryValid) {
        FGeometry = LayoutChart(FData, FSettings, Metrics(), size());
        FGeometryValid = true;
    }
    return FGeometry;
}

void TBarChart::Changed()
{
    FGeometryValid = false;
    update();
}

void TBarChart::resizeEvent(QResizeEvent* event)
{
    // No update() is needed, as Qt repaints a widget after a resize.
    FGeometryValid = false;
    QWidget::resizeEvent(event);
}

void TBarChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Render(p);
    // Drawn here and not in Render, so that Render gives the chart without a trace of the keyboard
    // focus.
    if (MarkShown() && CategoryCount() > 0)
        look::DrawFocusMark(p, CategoryRect(FCurrent), Qt::black);
}

// Paints from back to front: background, walls, axis and labels, bars, chance dashes, value marks,
// legend, title. Later parts cover earlier ones, so the order matters. The painter's state is
// saved and restored round it for the caller.
void TBarChart::Render(QPainter& p) const
{
    const TChartGeometry& g = Geometry();
    const int d = g.Depth;
    p.save();

    DrawGradient(p, g.Chart.adjusted(1, 1, -1, -1)); // the bevel covers the outermost pixels
    DrawRaisedBevel(p, g.Chart);

    // Walls: the back one only outlined, so the gradient shows through it.
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    p.drawRect(g.Back.adjusted(0, 0, -1, -1));
    p.setPen(QPen(look::Grey, 1, Qt::DotLine));
    // Grid lines lie on the back wall, which is shifted up by the depth: a mark at Y 200 with
    // depth 10 has its line at 190. The one-pixel insets keep the dots off the wall's outline.
    for (const TAxisMark& mark : g.LeftAxis)
        p.drawLine(g.Back.left() + 1, mark.Y - d, g.Back.right() - 1, mark.Y - d);
    p.setPen(Qt::black);
    p.setBrush(LeftWallColour);
    p.drawPolygon(g.LeftWall);
    p.setBrush(FloorColour);
    p.drawPolygon(g.Floor);

    // Left axis: line, ticks, labels.
    const TChartSettings& s = FSettings;
    // The axis line ends just before the front plane: with the front at 50 and a width of 2 it
    // fills columns 48 and 49, and the ticks end at 47.
    const int axisLeft = g.Front.left() - s.AxisLineWidth;
    p.fillRect(QRect(axisLeft, g.Front.top(), s.AxisLineWidth, g.Front.height()), Qt::black);
    p.setPen(look::Grey);
    for (const TAxisMark& mark : g.LeftAxis)
        p.drawLine(axisLeft - s.TickLength, mark.Y, axisLeft - 1, mark.Y);
    p.setFont(LabelFont());
    p.setPen(Qt::black);
    std::vector<TPlacedText> left;
    for (const TAxisMark& mark : g.LeftAxis)
        left.push_back(mark.Label);
    DrawTexts(p, left, Qt::AlignRight | Qt::AlignVCenter);
    DrawTexts(p, g.BottomLabels, Qt::AlignCenter);
    DrawTexts(p, g.TopLabels, Qt::AlignCenter);

    // Bars, left to right so that each covers the hidden part of the one before.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    for (const TBarGeometry& bar : g.Bars) {
        // Sides come before the cap, so the cap's outline lies over the edges they share.
        for (const TFacet& side : bar.Sides) {
            p.setBrush(side.Colour);
            p.drawPolygon(side.Shape);
        }
        p.setBrush(bar.Cap.Colour);
        p.drawPolygon(bar.Cap.Shape);
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    // Chance marks on the bars, under the value marks.
    for (const TBarGeometry& bar : g.Bars)
        for (const QRect& dash : bar.ChanceDashes)
            p.fillRect(dash, s.ChanceColour);

    // Marks over everything in the plot, unclipped.
    for (const TBarGeometry& bar : g.Bars) {
        // Set again for each bar, because DrawFramed leaves a black pen behind, which the mark's
        // text then uses.
        p.setPen(Qt::white);
        p.drawLine(bar.MarkFrom, bar.MarkTo);
        DrawFramed(p, bar.Mark.Box, Qt::white);
        p.drawText(bar.Mark.Box, Qt::AlignCenter | Qt::TextDontClip, bar.Mark.Text);
    }

    // Legend with its shadow.
    p.fillRect(g.LegendShadow, Qt::black);
    DrawFramed(p, g.Legend, Qt::white);
    for (const TLegendRow& row : g.LegendRows) {
        // A row with dashes shows them in place of the colour box, the way they look on the bars.
        if (row.Dashes.empty())
            DrawFramed(p, row.ColourBox, row.Colour);
        for (const QRect& dash : row.Dashes)
            p.fillRect(dash, row.Colour);
        // Black from the legend's DrawFramed above, even when a row draws no box of its own.
        p.drawText(row.Text.Box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, row.Text.Text);
    }

    p.setFont(TitleFont());
    p.setPen(TitleColour);
    DrawTexts(p, g.Title, Qt::AlignCenter);
    p.restore();
}
