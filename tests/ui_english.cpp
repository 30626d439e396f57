// The program in English: the frame's menu and every window read in English,
// with no Russian letter left in a visible text, a tooltip or an accessible
// name; and in both languages every window's texts fit their places: no text
// clipped, no two overlapping. tests/translations.cmake runs this suite again
// at scale 2.

#include <QAbstractButton>
#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStyle>
#include <QtTest>
#include <memory>

#include "ui/statistics/barchart.h"
#include "ui/exercises/exerciseform.h"
#include "ui/frame/formreclama.h"
#include "ui/statistics/formstatistica.h"
#include "ui/common/language.h"
#include "ui/common/openers.h"
#include "ui_support.h"

namespace {

using namespace velarin::uitesting;

struct TWindowCase {
    const char* Name;
    TChildForm* (*Open)();
};

TChildForm* OpenTitle() { return OpenFormReclama(); }

const TWindowCase Windows[] = {
    {"black-and-white", OpenFormTemplate}, {"grey-black-white", OpenFormSerajaCarta},
    {"colour", OpenFormCveta},             {"digits", OpenFormCifra},
    {"figures", OpenFormFigura},           {"emotions", OpenFormImocii},
    {"statistics", OpenFormStatistica},    {"journal", OpenFormDnevnik},
    {"title", OpenTitle},
};

bool HasCyrillic(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    return text.contains(cyrillic);
}

// A results file with a run of every kind, so the chart has bars, marks and tips.
void WriteVariedResults(const TScratchResults& scratch)
{
    QFile f(scratch.Results());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("1 3 5 12 2 3 9 20 1 8 4 30 7 10 7 10 2 6 10 40 3 12 20 70\n");
}

// Everything the window shows or speaks: captions, labels, button texts,
// tooltips, accessible names, values and descriptions, the menu item, and the
// chart's words.
QStringList Texts(const TChildForm* window)
{
    QStringList texts{window->windowTitle()};
    if (window->MenuItem())
        texts << window->MenuItem()->text();
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(const_cast<TChildForm*>(window));
    for (QWidget* w : widgets) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
            texts << a->text(QAccessible::Name) << a->text(QAccessible::Value)
                  << a->text(QAccessible::Description);
        if (auto* chart = qobject_cast<TBarChart*>(w)) {
            const TChartData& data = chart->Data();
            texts << data.Title << data.ChanceTitle;
            for (const TBarSeries& s : data.Series) {
                texts << s.Title;
                for (const TBarPoint& p : s.Points)
                    texts << p.Label << p.Tip;
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

// All the frame's menu items, submenus included, depth first.
void MenuTexts(const QList<QAction*>& actions, QStringList& texts)
{
    for (const QAction* a : actions) {
        if (a->isSeparator())
            continue;
        texts << a->text();
        if (a->menu())
            MenuTexts(a->menu()->actions(), texts);
    }
}

// A thing on the window that a text must not run into: its rectangle in the
// window's coordinates and, for a label, the rectangle its text takes.
struct TPlaced {
    QWidget* Widget;
    QRect Box;
    bool IsText;
};

QRect TextBox(const QLabel* l)
{
    const QRect inner = l->contentsRect();
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect text = l->style()->itemTextRect(l->fontMetrics(), inner, flags, true, l->text());
    return text.translated(l->mapTo(l->window(), QPoint(0, 0)));
}

std::vector<TPlaced> Placed(QWidget* window)
{
    std::vector<TPlaced> placed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        auto* l = qobject_cast<QLabel*>(w);
        if (l && !l->text().isEmpty())
            placed.push_back({w, TextBox(l), true});
        else if (!l || !l->pixmap().isNull())
            placed.push_back({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size()), false});
    }
    return placed;
}

bool Related(const QWidget* a, const QWidget* b) { return a->isAncestorOf(b) || b->isAncestorOf(a); }

void CheckNoOverlap(const std::vector<TPlacedText>& texts, const QRect& inside, const char* what)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QVERIFY2(inside.contains(texts[i].Box), qPrintable(QStringLiteral("%1 \"%2\" leaves the chart").arg(what, texts[i].Text)));
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!texts[i].Box.intersects(texts[j].Box),
                     qPrintable(QStringLiteral("\"%1\" overlaps \"%2\"").arg(texts[i].Text, texts[j].Text)));
    }
}

} // namespace

class EnglishTest : public QObject
{
    Q_OBJECT

    TScratchResults FScratch;

    TChildForm* ShowWindow(std::unique_ptr<TChildForm>& holder, const QString& name)
    {
        FScratch.StartRun(1000);
        WriteVariedResults(FScratch);
        return ShowAlone(holder, WindowCase(Windows, name).Open);
    }

private slots:
    void initTestCase() { QVERIFY(FScratch.IsValid()); }
    void init() { QVERIFY(UseLanguage(TLanguage::English)); }
    void cleanup() { UseLanguage(TLanguage::Russian); }

    // Every item of the frame's menu, submenus too, and its caption.
    void menuReadsInEnglish()
    {
        TMainForm frame;
        QStringList texts{frame.windowTitle()};
        MenuTexts(frame.menuBar()->actions(), texts);
        QCOMPARE(texts.size(), 14);   // the caption and thirteen items
        for (const QString& t : texts)
            QVERIFY2(!t.isEmpty() && !HasCyrillic(t), qPrintable(t));
        QCOMPARE(texts.first(), QStringLiteral("Velarin"));
        QCOMPARE(texts.mid(1, 3), (QStringList{"Exercises", "- cards", "black and white"}));
    }

    // A window as the user meets it, after one answer in an exercise window
    // (the values, the card's name face up, the gauge's tip), reads in English.
    void windowReadsInEnglish_data() { AddWindowRows(Windows); }
    void windowReadsInEnglish()
    {
        QFETCH(QString, window);
        std::unique_ptr<TChildForm> holder;
        TChildForm* w = ShowWindow(holder, window);
        auto* exercise = qobject_cast<TExerciseForm*>(w);
        if (exercise)
            exercise->Answer(0);
        const QStringList texts = Texts(w);
        QVERIFY(texts.size() > 3);
        for (const QString& t : texts)
            QVERIFY2(!HasCyrillic(t), qPrintable(QStringLiteral("%1: %2").arg(window, t)));
        if (exercise) {
            QCOMPARE(Text(w, "Label5"), QStringLiteral("wrong answers:"));
            QVERIFY(texts.contains(QStringLiteral("percentage of right answers")));
        }
    }

    // In both languages, at this run's scale: every label's text lies inside
    // the label, and no text runs into another text or into a control.
    void textsFit_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("english");
        for (const TWindowCase& w : Windows)
            for (bool english : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(w.Name, english ? "en" : "ru")))
                    << QString::fromLatin1(w.Name) << english;
    }
    void textsFit()
    {
        QFETCH(QString, window);
        QFETCH(bool, english);
        UseLanguage(english ? TLanguage::English : TLanguage::Russian);
        std::unique_ptr<TChildForm> holder;
        TChildForm* w = ShowWindow(holder, window);
        if (auto* exercise = qobject_cast<TExerciseForm*>(w))
            for (int i = 0; i < 12; ++i)   // values of two digits
                exercise->Answer(0);

        const std::vector<TPlaced> placed = Placed(w);
        for (const TPlaced& p : placed) {
            if (!p.IsText)
                continue;
            const auto* l = static_cast<const QLabel*>(p.Widget);
            const QRect own(l->mapTo(w, l->contentsRect().topLeft()), l->contentsRect().size());
            QVERIFY2(own.contains(p.Box), qPrintable(QStringLiteral("%1 \"%2\" is clipped").arg(l->objectName(), l->text())));
            for (const TPlaced& q : placed)
                if (q.Widget != p.Widget && !Related(p.Widget, q.Widget))
                    QVERIFY2(!p.Box.intersects(q.Box),
                             qPrintable(QStringLiteral("%1 \"%2\" runs into %3").arg(l->objectName(), l->text(),
                                                                                      q.Widget->objectName())));
        }

        if (auto* chart = w->findChild<TBarChart*>()) {
            const TChartGeometry& g = chart->Geometry();
            QCOMPARE(g.BottomLabels.size(), std::size_t(7));   // none skipped for want of room
            std::vector<TPlacedText> texts = g.Title;
            texts.insert(texts.end(), g.BottomLabels.begin(), g.BottomLabels.end());
            for (const TLegendRow& r : g.LegendRows)
                texts.push_back(r.Text);
            CheckNoOverlap(texts, g.Chart, "text");
            for (const TPlacedText& t : g.Title)
                QVERIFY2(!t.Box.intersects(g.Legend), qPrintable(t.Text));
            for (const TLegendRow& r : g.LegendRows)
                QVERIFY2(g.Legend.contains(r.Text.Box), qPrintable(r.Text.Text));
        }
    }
};

QTEST_MAIN(EnglishTest)
#include "ui_english.moc"
