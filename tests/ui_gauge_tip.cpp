// The gauge of every exercise window tells, in its tooltip, how the run in
// progress compares with guessing among that window's options.

#include <QtTest>

#include <memory>

#include "ui/files/play.h"
#include "core/cards/cards.h"
#include "core/chance/anytime.h"
#include "ui/common/chancetext.h"
#include "ui/exercises/cgauge.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/exerciseform.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"
#include "ui_support.h"

namespace {

using TOpener = TChildForm* (*)();

// One row per exercise window. Level and Expected are kept as the finished text of the tooltip,
// decimal comma included, so the test also pins the rounding.
struct TWindowCase {
    const char* Name;
    TOpener Open;
    velarin::TExerciseKind Kind;
    // After 1 hit of 6 cards, guessing 1 in N: its share and the hits it
    // gives on average.
    const char* Level;
    const char* Expected;
};

// Expected is 6 / N with at most one decimal: 6 / 8 = 0.75 reads "0,8", and 6 / 12 reads "0,5".
// Both texts depend on the six cards reached after the first answer, so a different starting count
// needs new values here.
const TWindowCase Windows[] = {
    {"black and white", OpenFormTemplate, velarin::ekBlackWhite, "50 %", "3"},
    {"grey", OpenFormSerajaCarta, velarin::ekGreyBlackWhite, "33,3 %", "2"},
    {"colours", OpenFormCveta, velarin::ekColours, "12,5 %", "0,8"},
    {"digits", OpenFormCifra, velarin::ekDigits, "10 %", "0,6"},
    {"figures", OpenFormFigura, velarin::ekFigures, "16,7 %", "1"},
    {"emotions", OpenFormImocii, velarin::ekEmotions, "8,3 %", "0,5"},
};

} // namespace

// Qt Test pairs each _data slot with the test of the same name and runs init() before every data
// row, so no row inherits the counters of the one before.
class GaugeTipTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void gaugeTellsTheRunAgainstGuessing_data();
    void gaugeTellsTheRunAgainstGuessing();
    void blackAndWhiteInWords_data();
    void blackAndWhiteInWords();

private:
    QTemporaryDir FDir;
};

void GaugeTipTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    // Set before any window opens, so that results go to the temporary folder, which is removed
    // together with the test object.
    SetResultsFilePath(FDir.filePath("Rezult.rzt").toStdString());
}

void GaugeTipTest::init()
{
    velarin::SeedCardsFrom(0);
    // The counters live in Play(), outside the windows, and would otherwise carry over from row to
    // row.
    for (int k = 0; k < velarin::ExerciseKindCount; ++k)
        Play().SetCounters(static_cast<velarin::TExerciseKind>(k), {});
}

void GaugeTipTest::gaugeTellsTheRunAgainstGuessing_data()
{
    QTest::addColumn<int>("window");
    // The row carries only an index into Windows; a TWindowCase column would have to be known to
    // Qt's meta-type system.
    for (int i = 0; i < static_cast<int>(std::size(Windows)); ++i)
        QTest::newRow(Windows[i].Name) << i;
}

void GaugeTipTest::gaugeTellsTheRunAgainstGuessing()
{
    QFETCH(int, window);
    const TWindowCase& w = Windows[window];
    // Five cards without a hit from an earlier window of this kind: the score
    // fields start empty, and so does the tip.
    Play().SetCounters(w.Kind, {0, 5});
    std::unique_ptr<TExerciseForm> form(static_cast<TExerciseForm*>(w.Open()));
    QCOMPARE(form->Gauge()->toolTip(), QString("Текущее упражнение\nОтветов пока нет."));

    // Then the run after each answer, every third one a hit, against 1 in N.
    const int options = velarin::KindInfo(w.Kind).Options;
    // These mirror the counters set above and must advance with each answer: the run goes 1 of 6,
    // 1 of 7, 1 of 8, 2 of 9, up to 3 of 13.
    int hits = 0, cards = 5;
    for (int answer = 0; answer < 8; ++answer) {
        const bool hit = answer % 3 == 0;
        // Fixes the next card, so it must come before each Answer(0): card 0 makes a hit, card 1 a
        // miss. Card 1 exists even with two options.
        velarin::uitesting::PrepareDraw(options, hit ? 0 : 1);
        form->Answer(0);
        hits += hit;
        ++cards;
        const QString tip = form->Gauge()->toolTip();
        // Only now are there six cards, the count that Level and Expected are written for; later
        // answers check just the line with the score.
        if (answer == 0) {
            QCOMPARE(tip, QString("Текущее упражнение\n"
                                  "1 верный из 6 (16,7 %)\n"
                                  "Простое угадывание даёт в среднем %1, то есть %2 из 6.\n"
                                  "Вероятность наугад дойти до такого результата, как бы долго ни играть:\n%3.")
                              .arg(w.Level, w.Expected, ProbabilityText(velarin::AnytimeProbability({1, 6, options}), false)));
        }
        // The share with one decimal, like the chance level below it; the
        // gauge keeps the whole percentage.
        QString share = QString::number(100.0 * hits / cards, 'f', 1).replace('.', ',');
        // Whole shares are shown without a decimal: 2 of 10 gives "20,0", cut to "20".
        if (share.endsWith(",0"))
            share.chop(2);
        QCOMPARE(tip.split('\n').at(1), QString("%1 %2 из %3 (%4 %)")
                                            .arg(hits)
                                            .arg(hits == 1 ? "верный" : "верных")
                                            .arg(cards)
                                            .arg(share));
        // Integer division drops the fraction: 1 of 6 gives 16 here, while the tooltip says 16,7.
        QCOMPARE(form->Gauge()->Progress(), hits * 100 / cards);
    }
}

void GaugeTipTest::blackAndWhiteInWords_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("tip");
    // Both rows start from the 4 of 11 set in the test, and the answer is 0 each time: card 0
    // makes it 5 of 12, card 1 leaves 4 of 12. Guessing gives 6 of 12 in either case.
    QTest::newRow("a hit: 5 of 12") << 0
                                    << QString("Текущее упражнение\n"
                                               "5 верных из 12 (41,7 %)\n"
                                               "Простое угадывание даёт в среднем 50 %, то есть 6 из 12.\n"
                                               "Вероятность наугад дойти до такого результата, как бы долго ни играть:\n"
                                            + ProbabilityText(velarin::AnytimeProbability({5, 12, 2}), false) + ".");
    QTest::newRow("a miss: 4 of 12") << 1
                                     << QString("Текущее упражнение\n"
                                                "4 верных из 12 (33,3 %)\n"
                                                "Простое угадывание даёт в среднем 50 %, то есть 6 из 12.\n"
                                                "Вероятность наугад дойти до такого результата, как бы долго ни играть:\n"
                                             + ProbabilityText(velarin::AnytimeProbability({4, 12, 2}), false) + ".");
}

void GaugeTipTest::blackAndWhiteInWords()
{
    QFETCH(int, card);
    QFETCH(QString, tip);
    // Set before the window opens, as in the test above, so that its single answer continues this
    // run.
    Play().SetCounters(velarin::ekBlackWhite, {4, 11});
    std::unique_ptr<TExerciseForm> form(static_cast<TExerciseForm*>(OpenFormTemplate()));
    velarin::uitesting::PrepareDraw(2, card);
    form->Answer(0);
    QCOMPARE(form->Gauge()->toolTip(), tip);
}

QTEST_MAIN(GaugeTipTest)
#include "ui_gauge_tip.moc"
