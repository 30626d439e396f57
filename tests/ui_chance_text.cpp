// The words that compare a score with guessing: numbers with a decimal comma,
// probabilities as percentages and "1 из K", and whole tooltips.

#include <QtTest>

#include "core/chance/anytime.h"
#include "core/chance/chance.h"
#include "ui/common/chancetext.h"

// Pins the exact Russian wording of chance figures, so a changed digit, unit, line break or full
// stop fails a test. Probabilities and shares are tested as bare strings first, then inside whole
// tooltips and the journal line, which have to use the same figures. Inputs are either written by
// hand or come from ScoreChance and AnytimeProbability. Most tests split the tooltip at its line
// breaks and check lines by position: 0 title, 1 score, 2 average of guessing, 3 the question, 4
// the figure, 5 a verdict if there is one. No state passes from one test to another.
class ChanceTextTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the table of a test by the suffix _data and runs the test once for each row.
    // The two names must change together, or QFETCH finds no columns to read.
    void probabilitiesReadAsPercentagesAndOneInK_data();
    void probabilitiesReadAsPercentagesAndOneInK();
    void sharesHaveOneDecimalAndNeverReadAsNoneOrAllUnlessExact_data();
    void sharesHaveOneDecimalAndNeverReadAsNoneOrAllUnlessExact();
    void tipAndJournalLineWordAShareAlike_data();
    void tipAndJournalLineWordAShareAlike();
    void verdictFollowsTheFigureShown_data();
    void verdictFollowsTheFigureShown();
    void freePlaySpeaksByTheAnytimeFigure_data();
    void freePlaySpeaksByTheAnytimeFigure();
    void approximateFiguresSayAbout_data();
    void approximateFiguresSayAbout();
    void tipsSayWhatGuessingGives_data();
    void tipsSayWhatGuessingGives();
};

namespace {
// 101 of 179 black-and-white cards, with a probability given by hand.
velarin::TChance ChanceWith(double probability, bool approximate)
{
    // The three numbers are hits, cards and options. The score lines of the tooltip stay those of
    // a consistent score, while the two assignments below replace what the figure and the verdict
    // are drawn from.
    velarin::TChance c = velarin::ScoreChance({101, 179, 2});
    c.Probability = probability;
    c.Approximate = approximate;
    return c;
}
// The verdict for a probability from 0.01 up to, but not including, 0.05. Below 0.01 the sentence
// after it takes its place, so the two are never shown together.
const QString Verdict5 = QStringLiteral("Наугад так бывает реже чем в 5 % случаев: вряд ли это везение.");
const QString Verdict1 = QStringLiteral("Наугад так бывает реже чем в 1 % случаев: вряд ли это везение.");
} // namespace

void ChanceTextTest::probabilitiesReadAsPercentagesAndOneInK_data()
{
    QTest::addColumn<double>("probability");
    QTest::addColumn<bool>("approximate");
    QTest::addColumn<QString>("text");
    QTest::newRow("5 of 12 at 1/2") << 0.806152 << false << "81 %";
    QTest::newRow("3 of 20 at 1/8") << 0.464691 << false << "46 %";
    QTest::newRow("1 is a certainty: 0 hits or more") << 1.0 << false << "100 %";
    // From here one decimal would round to 100,0 %, so a bound is shown instead. 0.99949 is 99.949
    // % and still rounds down to 99,9 %.
    QTest::newRow("from 0.9995 up") << 0.9995 << false << "больше 99,9 %";
    QTest::newRow("just below 0.9995") << 0.99949 << false << "99,9 %";
    // Two significant digits are the usual length. 99.6 would become 100 that way, so a third
    // digit is kept, while 99.49 two rows below rounds to 99 and needs none.
    QTest::newRow("two digits would round to 100") << 0.996 << false << "99,6 %";
    QTest::newRow("approximate and nearly 1") << 0.9999 << true << "больше 99,9 %";
    QTest::newRow("just below 99.5 %") << 0.9949 << false << "99 %";
    QTest::newRow("just under 5 % takes the digits it needs") << 0.0499 << false << "4,99 %";
    // Digits are added until the figure no longer rounds onto the level: 4.9996 gives 5,0, then
    // 5,00, then 5,000, and with five digits 4,9996.
    QTest::newRow("a hair under 5 %") << 0.049996 << false << "4,9996 %";
    // 2.5 % is guarded like 5 % and 1 %: two digits give 2,5 and three give 2,50, so four are
    // shown.
    QTest::newRow("just under 2,5 %") << 0.02499 << false << "2,499 %";
    QTest::newRow("2600 of 10000 at 1/4") << 0.0110165 << false << "1,1 %";
    // Below 1 % the odds are added. 1 / 0.0099 is 101.01, and two digits would make it 100, which
    // would contradict a percentage under 1; hence 101.
    QTest::newRow("just under 1 %: 1 in K past 100") << 0.0099 << false << "0,99 % (1 из 101)";
    // 1 / 0.0099996 is 100.004, so both halves need extra digits here to stay on their side of the
    // 1 % level.
    QTest::newRow("a hair under 1 %") << 0.0099996 << false << "0,99996 % (1 из 100,004)";
    QTest::newRow("exactly 1 %") << 0.01 << false << "1,0 %";
    // Away from the levels two digits are enough: 1 / 2.157388e-4 is about 4635, shown as 4600.
    QTest::newRow("overall last runs of the example") << 2.157388e-4 << false << "0,022 % (1 из 4600)";
    QTest::newRow("7 of 10 digits") << 9.1216e-6 << false << "0,00091 % (1 из 110 тыс.)";
    QTest::newRow("13 of 36 emotions") << 3.421099e-6 << false << "0,00034 % (1 из 290 тыс.)";
    // The unit has to be chosen after rounding: 999 600 to two digits is 1 000 000, which must
    // read as 1,0 млн and not as 1000 тыс.
    QTest::newRow("rounds into the next unit") << 1 / 999600.0 << false << "0,00010 % (1 из 1,0 млн)";
    QTest::newRow("exactly the smallest percentage is not below it") << 1e-6 << false << "0,00010 % (1 из 1,0 млн)";
    QTest::newRow("below the smallest percentage") << 1e-7 << false << "меньше 0,0001 % (1 из 10 млн)";
    QTest::newRow("one in billions") << 4e-10 << false << "меньше 0,0001 % (1 из 2,5 млрд)";
    QTest::newRow("one in trillions") << 2e-14 << false << "меньше 0,0001 % (1 из 50 трлн)";
    // 1 / 5.370013e-16 is about 1.9e15, beyond the largest count that is written out, 1000 трлн,
    // so the odds become a bound as well.
    QTest::newRow("37 of 70 colours: past counting")
        << 5.370013e-16 << false << "меньше 0,0001 % (меньше чем 1 из 1000 трлн)";
    // Zero has no finite 1 in K. It must end in the same bound and not in an infinite number.
    QTest::newRow("underflowed to 0") << 0.0 << false << "меньше 0,0001 % (меньше чем 1 из 1000 трлн)";
    QTest::newRow("approximate") << 0.3 << true << "около 30 %";
    QTest::newRow("approximate and small") << 3.8946e-5 << true << "около 0,0039 % (1 из 26 тыс.)";
}

void ChanceTextTest::probabilitiesReadAsPercentagesAndOneInK()
{
    QFETCH(double, probability);
    QFETCH(bool, approximate);
    QFETCH(QString, text);
    QCOMPARE(ProbabilityText(probability, approximate), text);
}

void ChanceTextTest::sharesHaveOneDecimalAndNeverReadAsNoneOrAllUnlessExact_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << "0 %";
    QTest::newRow("all") << 1.0 << "100 %";
    QTest::newRow("5 of 21 rounds, not cut") << 5.0 / 21 << "23,8 %";
    QTest::newRow("1 of 201") << 1.0 / 201 << "0,5 %";
    // The share is exactly 0.05 %, which rounds up to 0,1 and so needs no second decimal.
    QTest::newRow("1 of 2000 rounds up to a decimal") << 1.0 / 2000 << "0,1 %";
    // 0.04998 % would read 0,0 with one decimal, so decimals are added until a digit other than
    // zero appears: 0,05.
    QTest::newRow("1 of 2001 is not none") << 1.0 / 2001 << "0,05 %";
    QTest::newRow("1 of 3000") << 1.0 / 3000 << "0,03 %";
    QTest::newRow("1 of 20001") << 1.0 / 20001 << "0,005 %";
    // The same rule at the upper end: 99.95 would round to 100,0, so a second decimal is kept.
    // 19999 of 20000 needs three, because 99.995 rounds to 100,00 with two.
    QTest::newRow("1999 of 2000 is not all") << 1999.0 / 2000 << "99,95 %";
    QTest::newRow("2999 of 3000") << 2999.0 / 3000 << "99,97 %";
    QTest::newRow("19999 of 20000") << 19999.0 / 20000 << "99,995 %";
    QTest::newRow("999999 of 1000000") << 999999.0 / 1000000 << "99,9999 %";
    // The share is about 0.0000000466 %, so eight decimals are needed. It must be printed in plain
    // notation, without an exponent.
    QTest::newRow("1 of 2^31 − 1") << 1.0 / 2147483647 << "0,00000005 %";
    // A decimal that would be zero is dropped, as in 50 % and 10 %.
    QTest::newRow("1 in 2") << 1.0 / 2 << "50 %";
    QTest::newRow("1 in 3") << 1.0 / 3 << "33,3 %";
    QTest::newRow("1 in 8") << 1.0 / 8 << "12,5 %";
    QTest::newRow("1 in 10") << 1.0 / 10 << "10 %";
    QTest::newRow("1 in 6") << 1.0 / 6 << "16,7 %";
    QTest::newRow("1 in 12") << 1.0 / 12 << "8,3 %";
    // The numerator need not be whole: the average number of hits by guessing, pooled over
    // exercises with different numbers of options, can end in a half.
    QTest::newRow("pooled 15.5 of 87") << 15.5 / 87 << "17,8 %";
}

void ChanceTextTest::sharesHaveOneDecimalAndNeverReadAsNoneOrAllUnlessExact()
{
    QFETCH(double, share);
    QFETCH(QString, text);
    QCOMPARE(ShareText(share), text);
}

// The tooltip's score and the journal's line under the all-runs tooltips
// word the same share with the same digits.
void ChanceTextTest::tipAndJournalLineWordAShareAlike_data()
{
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("share");
    QTest::newRow("5 of 21 digits") << 5 << 21 << 10 << "23,8 %";
    QTest::newRow("1 of 201 digits") << 1 << 201 << 10 << "0,5 %";
    QTest::newRow("1 of 2001 black-and-white") << 1 << 2001 << 2 << "0,05 %";
    QTest::newRow("2999 of 3000 black-and-white") << 2999 << 3000 << 2 << "99,97 %";
    QTest::newRow("8 of 29 colours") << 8 << 29 << 8 << "27,6 %";
    QTest::newRow("none of 7 colours") << 0 << 7 << 8 << "0 %";
    QTest::newRow("all of 7 colours") << 7 << 7 << 8 << "100 %";
}

void ChanceTextTest::tipAndJournalLineWordAShareAlike()
{
    QFETCH(int, hits);
    QFETCH(int, cards);
    QFETCH(int, options);
    QFETCH(QString, share);
    const velarin::TChance chance = velarin::ScoreChance({hits, cards, options});
    const QStringList tip = ChanceTip(QStringLiteral("Заголовок"), chance, {}, TChanceWords::FreePlay).split(QLatin1Char('\n'));
    QVERIFY2(tip.at(1).endsWith(QStringLiteral(" (") + share + QLatin1Char(')')), qPrintable(tip.at(1)));
    const QString line = JournalChanceLine(chance);
    // The semicolon closes the score part of the journal line; the probability comes after it.
    QVERIFY2(line.contains(QStringLiteral(" из %1 (%2);").arg(cards).arg(share)), qPrintable(line));
}

// A test's verdict at its end goes with a figure below its level, compared
// exactly, and the figure never rounds onto the level beside it.
void ChanceTextTest::verdictFollowsTheFigureShown_data()
{
    QTest::addColumn<double>("probability");
    QTest::addColumn<bool>("approximate");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("4,9 % just under the rounding") << 0.04949 << false << "4,9 %" << Verdict5;
    // 4.951 % to two digits would be 5,0 beside a verdict of less than 5 %, so a third digit is
    // shown. 4.949 % in the row above rounds to 4,9 and needs none.
    QTest::newRow("would round up to 5,0 %") << 0.04951 << false << "4,95 %" << Verdict5;
    QTest::newRow("101 of 179 black-and-white") << 0.0499165 << false << "4,99 %" << Verdict5;
    QTest::newRow("exactly 5 %") << 0.05 << false << "5,0 %" << QString();
    // 5.03 % and exactly 5 % both read 5,0 %, and neither gets a verdict, because the probability
    // itself is compared and not the rounded text.
    QTest::newRow("44 of 73 black-and-white") << 0.0503218 << false << "5,0 %" << QString();
    QTest::newRow("5,1 %") << 0.0506 << false << "5,1 %" << QString();
    QTest::newRow("about 4,9 %") << 0.0494 << true << "около 4,9 %" << Verdict5;
    QTest::newRow("about, would round to 5,0 %") << 0.0497 << true << "около 4,97 %" << Verdict5;
    // Exactly 1 % is not below 1 %, but it is below 5 %, so it gets the weaker verdict.
    QTest::newRow("1 %") << 0.01 << false << "1,0 %" << Verdict5;
    QTest::newRow("would round to 1,0 %") << 0.00996 << false << "0,996 % (1 из 100,4)" << Verdict1;
    QTest::newRow("below the smallest percentage") << 1e-7 << false << "меньше 0,0001 % (1 из 10 млн)" << Verdict1;
    QTest::newRow("nearly certain") << 0.9999 << false << "больше 99,9 %" << QString();
}

void ChanceTextTest::verdictFollowsTheFigureShown()
{
    QFETCH(double, probability);
    QFETCH(bool, approximate);
    QFETCH(QString, figure);
    QFETCH(QString, verdict);
    const QStringList tip = ChanceTip(QStringLiteral("Заголовок"), ChanceWith(probability, approximate), {},
                                      TChanceWords::TestEnd)
                                .split(QLatin1Char('\n'));
    QCOMPARE(tip.at(4), figure + QLatin1Char('.'));
    QCOMPARE(tip.size() > 5 ? tip.at(5) : QString(), verdict);
    // The exact number of lines also catches an empty or unexpected line at the end, which the
    // comparisons above would miss.
    QCOMPARE(tip.size(), verdict.isEmpty() ? 5 : 6);
}

// Free play, whose length nobody fixed, is judged by the anytime figure
// alone: a fixed-length 2,7 % (272 of 500 black-and-white) gets no verdict,
// and none is the figure of a fixed length. The statistics window's kept runs
// get the same figure, said to be of them only, and never a verdict.
void ChanceTextTest::freePlaySpeaksByTheAnytimeFigure_data()
{
    // The table holds no expected figures: the test works them out from AnytimeProbability, so it
    // checks wording and choice of figure, not the arithmetic.
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("options");
    QTest::newRow("272 of 500 black-and-white") << 272 << 500 << 2;
    QTest::newRow("5 of 12 black-and-white") << 5 << 12 << 2;
    QTest::newRow("none of 7 colours") << 0 << 7 << 8;
    QTest::newRow("70 of 100 black-and-white") << 70 << 100 << 2;
    QTest::newRow("7 of 10 digits") << 7 << 10 << 10;
    QTest::newRow("37 of 70 colours") << 37 << 70 << 8;
    QTest::newRow("300 of 500 black-and-white") << 300 << 500 << 2;
}

void ChanceTextTest::freePlaySpeaksByTheAnytimeFigure()
{
    QFETCH(int, hits);
    QFETCH(int, cards);
    QFETCH(int, options);
    const velarin::TGuessScore score{hits, cards, options};
    const velarin::TChance chance = velarin::ScoreChance(score);
    const double anytime = velarin::AnytimeProbability(score);
    const QString figure = ProbabilityText(anytime, false) + QLatin1Char('.');
    // The 1 % level has to be tried first, since a value such as 0.004 is below both levels and
    // must get the stronger sentence.
    const QString verdict = anytime < 0.01 ? QStringLiteral("Даже если играть сколько угодно и остановиться в самый удачный "
                                                            "момент, угадывание дало бы такой результат реже чем в 1 % случаев.")
                            : anytime < 0.05 ? QStringLiteral("Даже если играть сколько угодно и остановиться в самый удачный "
                                                              "момент, угадывание дало бы такой результат реже чем в 5 % случаев.")
                                             : QString();
    QStringList free = ChanceTip(QStringLiteral("Заголовок"), chance, {}, TChanceWords::FreePlay).split(QLatin1Char('\n'));
    QCOMPARE(free.mid(3, 2), (QStringList{QStringLiteral("Вероятность наугад дойти до такого результата, как бы долго ни играть:"), figure}));
    QCOMPARE(free.size() > 5 ? free.at(5) : QString(), verdict);
    QCOMPARE(free.size(), verdict.isEmpty() ? 5 : 6);
    const QStringList kept = ChanceTip(QStringLiteral("Заголовок"), chance, {}, TChanceWords::KeptRuns).split(QLatin1Char('\n'));
    // mid(3) takes everything up to the end, so a verdict slipped in anywhere after the score
    // lines fails the comparison.
    QCOMPARE(kept.mid(3), (QStringList{QStringLiteral("Только по сохранённым упражнениям:"),
                                       QStringLiteral("вероятность наугад дойти до такого результата, как бы долго ни играть:"),
                                       figure,
                                       QStringLiteral("Все ответы, и сохранённые, и нет, — в дневнике: судить о везении там.")}));
    QVERIFY2(JournalChanceLine(chance).endsWith(QStringLiteral("; вероятность наугад дойти до такого результата, как бы долго "
                                                               "ни играть: ")
                                                + figure),
             qPrintable(JournalChanceLine(chance)));
    // The fixed-length figure is nowhere in free play.
    const QString fixed = ProbabilityText(*chance.Probability, false);
    // If both probabilities read alike, the text is rightly present and its absence cannot be
    // checked. Joining with a bar, which no figure contains, keeps a match from running across two
    // lines.
    if (fixed != ProbabilityText(anytime, false))
        QVERIFY2(!free.join(u'|').contains(fixed) && !kept.join(u'|').contains(fixed), qPrintable(fixed));
    // A test under way says nothing of luck yet.
    const QStringList underway = ChanceTip(QStringLiteral("Проверка"), chance, {}, TChanceWords::TestUnderway).split(QLatin1Char('\n'));
    // Comparing the whole rest with one line shows that neither a figure nor a verdict follows it.
    QCOMPARE(underway.mid(3), QStringList{QStringLiteral("Сравнение с угадыванием — в конце проверки: её длина задана заранее.")});
}

// Above two thousand pooled cards the probability is approximated, and may
// round the other way from the exact one in its last digit: every figure
// drawn from it says "около"; a bound ("меньше", "больше") needs no word.
void ChanceTextTest::approximateFiguresSayAbout_data()
{
    QTest::addColumn<double>("probability");
    QTest::addColumn<QString>("text");
    QTest::newRow("a percentage") << 0.634992 << "около 63 %";
    QTest::newRow("a percentage and 1 in K") << 3.8946e-5 << "около 0,0039 % (1 из 26 тыс.)";
    // The word moves to the odds here: the percentage is already a bound, but 1 in 100 млн is
    // still an approximated number. In the row above, one word before the percentage covers both.
    QTest::newRow("below the smallest percentage, 1 in K") << 1e-8 << "меньше 0,0001 % (около 1 из 100 млн)";
    QTest::newRow("past counting") << 1e-16 << "меньше 0,0001 % (меньше чем 1 из 1000 трлн)";
    QTest::newRow("nearly certain") << 0.99991 << "больше 99,9 %";
}

void ChanceTextTest::approximateFiguresSayAbout()
{
    QFETCH(double, probability);
    QFETCH(QString, text);
    QCOMPARE(ProbabilityText(probability, true), text);
    // And so do the pools that get one: 1500 digits and 1500 figures with 394
    // hits (exactly 0,634992, "63 %"; approximated a hair above 0,635).
    const velarin::TGuessScore pool[] = {{200, 1500, 10}, {194, 1500, 6}};
    // The pools hold 3000 cards together, enough for the approximation. Guessing gives 1500 / 10 +
    // 1500 / 6 = 400 hits on average, so 394 is slightly below it.
    const velarin::TChance c = velarin::ScoreChance(pool);
    QVERIFY(c.Approximate);
    // Either rounding is accepted, 63 or 64, because the approximated value lies next to the
    // border at 63.5 %. The anchors still rule out extra digits or added odds.
    QVERIFY2(ProbabilityText(*c.Probability, c.Approximate).contains(
                 QRegularExpression(QStringLiteral("^около 6[34] %$"))),
             qPrintable(ProbabilityText(*c.Probability, c.Approximate)));
}

void ChanceTextTest::tipsSayWhatGuessingGives_data()
{
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("text");
    // 70 / 8 is 8.75 hits, shown as 8,8, and 37 / 70 is 52.86 %, shown as 52,9 %.
    QTest::newRow("far above chance") << 37 << 70 << 8
        << "Заголовок\n"
           "37 верных из 70 (52,9 %)\n"
           "Простое угадывание даёт в среднем 12,5 %, то есть 8,8 из 70.\n"
           "Вероятность наугад угадать 37 или больше из 70:\nменьше 0,0001 % (меньше чем 1 из 1000 трлн).\n"
           "Наугад так бывает реже чем в 1 % случаев: вряд ли это везение.";
    QTest::newRow("what guessing gives") << 5 << 12 << 2
        << "Заголовок\n"
           "5 верных из 12 (41,7 %)\n"
           "Простое угадывание даёт в среднем 50 %, то есть 6 из 12.\n"
           "Вероятность наугад угадать 5 или больше из 12:\n81 %.";
    // At least one hit in three tries at 1/3 has the probability 1 − (2/3)³ = 19/27, about 0.704,
    // hence 70 %.
    QTest::newRow("one hit agrees: верный") << 1 << 3 << 3
        << "Заголовок\n"
           "1 верный из 3 (33,3 %)\n"
           "Простое угадывание даёт в среднем 33,3 %, то есть 1 из 3.\n"
           "Вероятность наугад угадать 1 или больше из 3:\n70 %.";
    QTest::newRow("exactly at chance reads as the chance level") << 1 << 12 << 12
        << "Заголовок\n"
           "1 верный из 12 (8,3 %)\n"
           "Простое угадывание даёт в среднем 8,3 %, то есть 1 из 12.\n"
           "Вероятность наугад угадать 1 или больше из 12:\n65 %.";
    QTest::newRow("one missed never reads as all") << 1999 << 2000 << 2
        << "Заголовок\n"
           "1999 верных из 2000 (99,95 %)\n"
           "Простое угадывание даёт в среднем 50 %, то есть 1000 из 2000.\n"
           "Вероятность наугад угадать 1999 или больше из 2000:\nменьше 0,0001 % (меньше чем 1 из 1000 трлн).\n"
           "Наугад так бывает реже чем в 1 % случаев: вряд ли это везение.";
    // With no cards there is nothing to divide by: the text passed by the caller follows the title
    // and replaces all the other lines.
    QTest::newRow("no answers") << 0 << 0 << 2 << "Заголовок\nПусто.";
    // For a contradictory score the share is left out, since 12 of 10 would read as 120 %, and an
    // explanation takes the place of the probability.
    QTest::newRow("more hits than cards") << 12 << 10 << 10
        << "Заголовок\n"
           "12 верных из 10\n"
           "Числа в файле результатов противоречат друг другу:\n"
           "верных ответов больше, чем карт, или есть отрицательные.\n"
           "Сравнить их с угадыванием нельзя.";
    // The word form follows Russian number agreement: 21 takes the singular верный, while 12 above
    // takes верных.
    QTest::newRow("negative cards") << 21 << -30 << 6
        << "Заголовок\n"
           "21 верный из -30\n"
           "Числа в файле результатов противоречат друг другу:\n"
           "верных ответов больше, чем карт, или есть отрицательные.\n"
           "Сравнить их с угадыванием нельзя.";
}

void ChanceTextTest::tipsSayWhatGuessingGives()
{
    QFETCH(int, hits);
    QFETCH(int, cards);
    QFETCH(int, options);
    QFETCH(QString, text);
    const velarin::TChance chance = velarin::ScoreChance({hits, cards, options});
    QCOMPARE(ChanceTip(QStringLiteral("Заголовок"), chance, QStringLiteral("Пусто."), TChanceWords::TestEnd), text);
}

// The generated moc code is included after this line because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(ChanceTextTest)
#include "ui_chance_text.moc"
