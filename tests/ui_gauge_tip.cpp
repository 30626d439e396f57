// The gauge of every exercise window tells, in its tooltip, how the run in
// progress compares with guessing among that window's options.

#include <QtTest>

#include <memory>

#include "cards.h"
#include "cgauge.h"
#include "chance.h"
#include "chancetext.h"
#include "exercise.h"
#include "exerciseform.h"
#include "openers.h"
#include "resultsfile.h"

namespace {

using TOpener = TChildForm* (*)();

struct TWindowCase {
    const char* Name;
    TOpener Open;
    velarin::TExerciseKind Kind;
};

const TWindowCase Windows[] = {
    {"black and white", OpenFormTemplate, velarin::ekBlackWhite},
    {"grey", OpenFormSerajaCarta, velarin::ekGreyBlackWhite},
    {"colours", OpenFormCveta, velarin::ekColours},
    {"digits", OpenFormCifra, velarin::ekDigits},
    {"figures", OpenFormFigura, velarin::ekFigures},
    {"emotions", OpenFormImocii, velarin::ekEmotions},
};

} // namespace

class GaugeTipTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void gaugeTellsTheRunAgainstGuessing_data();
    void gaugeTellsTheRunAgainstGuessing();
    void blackAndWhiteInWords();

private:
    QTemporaryDir FDir;
};

void GaugeTipTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    SetResultsFilePath(FDir.filePath("Rezult.rzt").toStdString());
}

void GaugeTipTest::init()
{
    velarin::SeedCardsFrom(0);
    for (int k = 0; k < velarin::ExerciseKindCount; ++k)
        velarin::SetCounters(static_cast<velarin::TExerciseKind>(k), {});
}

void GaugeTipTest::gaugeTellsTheRunAgainstGuessing_data()
{
    QTest::addColumn<int>("window");
    for (int i = 0; i < static_cast<int>(std::size(Windows)); ++i)
        QTest::newRow(Windows[i].Name) << i;
}

void GaugeTipTest::gaugeTellsTheRunAgainstGuessing()
{
    QFETCH(int, window);
    const TWindowCase& w = Windows[window];
    // Five cards without a hit from an earlier window of this kind: the score
    // fields start empty, and so does the tip.
    velarin::SetCounters(w.Kind, {0, 5});
    std::unique_ptr<TExerciseForm> form(static_cast<TExerciseForm*>(w.Open()));
    QCOMPARE(form->Gauge()->toolTip(), QString("Текущее упражнение\nОтветов пока нет."));

    // Then the run as the counters hold it after each answer, against 1 in N.
    for (int answer = 0; answer < 8; ++answer) {
        form->Answer(0);
        const velarin::TExerciseCounters c = velarin::Counters(w.Kind);
        const velarin::TChance chance = velarin::ScoreChance({c.Hits, c.Cards, velarin::KindInfo(w.Kind).Options});
        QCOMPARE(form->Gauge()->toolTip(),
                 ChanceTip("Текущее упражнение", chance, "Ответов пока нет."));
        // The score's share with one decimal, like the chance level below it.
        QString share = QString::number(100.0 * c.Hits / c.Cards, 'f', 1).replace('.', ',');
        if (share.endsWith(",0"))
            share.chop(2);
        QVERIFY(form->Gauge()->toolTip().split('\n').at(1).endsWith(QString(" из %1 (%2 %)").arg(c.Cards).arg(share)));
        if (c.Hits > 0)
            QCOMPARE(form->Gauge()->Progress(), c.Hits * 100 / c.Cards);
    }
}

void GaugeTipTest::blackAndWhiteInWords()
{
    velarin::SetCounters(velarin::ekBlackWhite, {4, 11});
    std::unique_ptr<TExerciseForm> form(static_cast<TExerciseForm*>(OpenFormTemplate()));
    form->Answer(0);
    const int hits = velarin::Counters(velarin::ekBlackWhite).Hits;
    QCOMPARE(form->Gauge()->toolTip(),
             hits == 5 ? QString("Текущее упражнение\n"
                                 "5 верных из 12 (41,7 %)\n"
                                 "Простое угадывание даёт в среднем 50 %, то есть 6 из 12.\n"
                                 "Вероятность наугад угадать 5 или больше из 12:\n81 %.")
                       : QString("Текущее упражнение\n"
                                 "4 верных из 12 (33,3 %)\n"
                                 "Простое угадывание даёт в среднем 50 %, то есть 6 из 12.\n"
                                 "Вероятность наугад угадать 4 или больше из 12:\n93 %."));
}

QTEST_MAIN(GaugeTipTest)
#include "ui_gauge_tip.moc"
