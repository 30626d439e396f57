#pragma once
// Helpers shared by the window suites: a scratch results file and a fresh run,
// windows opened alone or through the frame, the table of windows a suite
// drives, a look at the next card, and the check of one design-table row.

#include <QColor>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "ui/files/play.h"
#include "core/cards/cards.h"
#include "ui/common/childform.h"
#include "core/exercise/exercise.h"
#include "ui/common/look.h"
#include "ui/frame/mainform.h"
#include "ui/files/resultsfile.h"

namespace velarin::uitesting {

// A results file in a scratch folder, and every run starting from the same
// card draw with empty counters and no file.
class TScratchResults {
public:
    bool IsValid() const { return FDir.isValid(); }
    QString Results() const { return FDir.filePath(QStringLiteral("Rezult.rzt")); }
    QString FilePath(const QString& name) const { return FDir.filePath(name); }

    // The draw is seeded from `second`, so a suite's expected cards stay fixed.
    void StartRun(qint64 second) const
    {
        velarin::SeedCardsFrom(second);
        for (int k = 0; k < velarin::ExerciseKindCount; ++k)
            Play().SetCounters(static_cast<velarin::TExerciseKind>(k), {});
        QFile::remove(Results());
        SetResultsFilePath(Results().toStdString());
    }

private:
    QTemporaryDir FDir;
};

// The card the next answer will draw, without drawing it.
inline int NextDraw(int options)
{
    const velarin::TCardRandom saved = velarin::CardState();
    const int d = velarin::DrawCard(options);
    velarin::SetCardState(saved);
    return d;
}

// Draws and throws away cards until the next answer will draw `card`.
inline void PrepareDraw(int options, int card)
{
    for (int guard = 0; guard < 10000; ++guard) {
        if (NextDraw(options) == card)
            return;
        velarin::DrawCard(options);
    }
    qFatal("the card draw never gives %d", card);
}

// A suite's windows are a table of cases, each with a `Name`; the test data
// name the window, and the test looks its case up.
template <class TCase, std::size_t N>
const TCase& WindowCase(const TCase (&windows)[N], const QString& name)
{
    for (const TCase& w : windows)
        if (name == QLatin1String(w.Name))
            return w;
    qFatal("no such window: %s", qPrintable(name));
}

// One data row per window of the table, in a column "window".
template <class TCase, std::size_t N>
void AddWindowRows(const TCase (&windows)[N])
{
    QTest::addColumn<QString>("window");
    for (const TCase& w : windows)
        QTest::newRow(w.Name) << QString::fromLatin1(w.Name);
}

// A window made by its opener and shown on its own, outside the frame.
template <class TForm>
TForm* ShowAlone(std::unique_ptr<TForm>& holder, TChildForm* (*open)())
{
    holder.reset(static_cast<TForm*>(open()));
    holder->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(holder.get());
    return holder.get();
}

// The frame shown and active, as the program starts; its commands then open
// the windows as the user opens them.
inline std::unique_ptr<TMainForm> ShowFrame()
{
    auto frame = std::make_unique<TMainForm>();
    frame->show();
    frame->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(frame.get());
    return frame;
}

inline QString Text(const QWidget* window, const char* label)
{
    return window->findChild<QLabel*>(QLatin1String(label))->text();
}

// One row of a window's design table: the element `e` lies in the child named
// `parent` (empty: the window itself) at `geometry`'s place; a width of -1
// means sized by its text or picture, so only the place is checked.
inline void CheckPlacement(const QWidget* window, const QWidget* e, const QString& parent, const QRect& geometry)
{
    QVERIFY(e);
    QCOMPARE(e->parentWidget() == window, parent.isEmpty());
    QCOMPARE(e->parentWidget()->objectName(), parent.isEmpty() ? window->objectName() : parent);
    QCOMPARE(e->pos(), geometry.topLeft());
    if (geometry.width() >= 0)
        QCOMPARE(e->size(), geometry.size());
}

// The windows' own lettering: bold italic navy at `pixels` pixels.
inline void CheckDesignFont(const QWidget* e, int pixels)
{
    QCOMPARE(e->font().pixelSize(), pixels);
    QVERIFY(e->font().bold());
    QVERIFY(e->font().italic());
    QCOMPARE(e->palette().color(QPalette::WindowText), look::Navy);
}

} // namespace velarin::uitesting
