// The words that compare a score with guessing: numbers with a decimal comma,
// probabilities as percentages and "1 из K", and whole tooltips.

#include <QtTest>

#include "chance.h"
#include "chancetext.h"

class ChanceTextTest : public QObject
{
    Q_OBJECT
private slots:
    void probabilitiesReadAsPercentagesAndOneInK_data();
    void probabilitiesReadAsPercentagesAndOneInK();
    void sharesHaveAtMostOneDecimal_data();
    void sharesHaveAtMostOneDecimal();
    void tipsSayWhatGuessingGives_data();
    void tipsSayWhatGuessingGives();
};

void ChanceTextTest::probabilitiesReadAsPercentagesAndOneInK_data()
{
    QTest::addColumn<double>("probability");
    QTest::addColumn<bool>("approximate");
    QTest::addColumn<QString>("text");
    QTest::newRow("5 of 12 at 1/2") << 0.806152 << false << "81 %";
    QTest::newRow("3 of 20 at 1/8") << 0.464691 << false << "46 %";
    QTest::newRow("1 is still no certainty") << 1.0 << false << "больше 99,9 %";
    QTest::newRow("from 0.9995 up") << 0.9995 << false << "больше 99,9 %";
    QTest::newRow("just below 0.9995") << 0.99949 << false << "99,9 %";
    QTest::newRow("two digits would round to 100") << 0.996 << false << "99,6 %";
    QTest::newRow("approximate and nearly 1") << 0.9999 << true << "больше 99,9 %";
    QTest::newRow("just below 99.5 %") << 0.9949 << false << "99 %";
    QTest::newRow("just under 5 %") << 0.0499 << false << "5,0 %";
    QTest::newRow("2600 of 10000 at 1/4") << 0.0110165 << false << "1,1 %";
    QTest::newRow("just under 1 %") << 0.0099 << false << "0,99 % (1 из 100)";
    QTest::newRow("overall last runs of the example") << 2.157388e-4 << false << "0,022 % (1 из 4600)";
    QTest::newRow("7 of 10 digits") << 9.1216e-6 << false << "0,00091 % (1 из 110 тыс.)";
    QTest::newRow("13 of 36 emotions") << 3.421099e-6 << false << "0,00034 % (1 из 290 тыс.)";
    QTest::newRow("rounds into the next unit") << 1 / 999600.0 << false << "0,00010 % (1 из 1,0 млн)";
    QTest::newRow("exactly the smallest percentage is not below it") << 1e-6 << false << "0,00010 % (1 из 1,0 млн)";
    QTest::newRow("below the smallest percentage") << 1e-7 << false << "меньше 0,0001 % (1 из 10 млн)";
    QTest::newRow("one in billions") << 4e-10 << false << "меньше 0,0001 % (1 из 2,5 млрд)";
    QTest::newRow("one in trillions") << 2e-14 << false << "меньше 0,0001 % (1 из 50 трлн)";
    QTest::newRow("37 of 70 colours: past counting")
        << 5.370013e-16 << false << "меньше 0,0001 % (меньше чем 1 из 1000 трлн)";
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

void ChanceTextTest::sharesHaveAtMostOneDecimal_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 in 2") << 1.0 / 2 << "50 %";
    QTest::newRow("1 in 3") << 1.0 / 3 << "33,3 %";
    QTest::newRow("1 in 8") << 1.0 / 8 << "12,5 %";
    QTest::newRow("1 in 10") << 1.0 / 10 << "10 %";
    QTest::newRow("1 in 6") << 1.0 / 6 << "16,7 %";
    QTest::newRow("1 in 12") << 1.0 / 12 << "8,3 %";
    QTest::newRow("pooled 15.5 of 87") << 15.5 / 87 << "17,8 %";
}

void ChanceTextTest::sharesHaveAtMostOneDecimal()
{
    QFETCH(double, share);
    QFETCH(QString, text);
    QCOMPARE(ShareText(share), text);
}

void ChanceTextTest::tipsSayWhatGuessingGives_data()
{
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("text");
    QTest::newRow("far above chance") << 37 << 70 << 8
        << "Заголовок\n"
           "37 верных из 70 (52,9 %)\n"
           "Простое угадывание даёт в среднем 12,5 %, то есть 8,8 из 70.\n"
           "Вероятность наугад угадать 37 или больше из 70:\nменьше 0,0001 % (меньше чем 1 из 1000 трлн).\n"
           "Вряд ли такой результат — просто везение.";
    QTest::newRow("what guessing gives") << 5 << 12 << 2
        << "Заголовок\n"
           "5 верных из 12 (41,7 %)\n"
           "Простое угадывание даёт в среднем 50 %, то есть 6 из 12.\n"
           "Вероятность наугад угадать 5 или больше из 12:\n81 %.";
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
           "1999 верных из 2000 (99,9 %)\n"
           "Простое угадывание даёт в среднем 50 %, то есть 1000 из 2000.\n"
           "Вероятность наугад угадать 1999 или больше из 2000:\nменьше 0,0001 % (меньше чем 1 из 1000 трлн).\n"
           "Вряд ли такой результат — просто везение.";
    QTest::newRow("no answers") << 0 << 0 << 2 << "Заголовок\nПусто.";
    QTest::newRow("more hits than cards") << 12 << 10 << 10
        << "Заголовок\n"
           "12 верных из 10\n"
           "Числа в файле результатов противоречат друг другу:\n"
           "верных ответов больше, чем карт, или есть отрицательные.\n"
           "Сравнить их с угадыванием нельзя.";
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
    QCOMPARE(ChanceTip(QStringLiteral("Заголовок"), chance, QStringLiteral("Пусто.")), text);
}

QTEST_MAIN(ChanceTextTest)
#include "ui_chance_text.moc"
