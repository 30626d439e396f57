#include "ui/common/chancetext.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <limits>

#include "ui/common/language.h"

// The context of these words in the translation.
class TChanceText
{
    Q_DECLARE_TR_FUNCTIONS(TChanceText)
};

namespace {

// A smaller percentage would need more zeros than anyone reads; compared as a
// probability, before any rounding, so that 10⁻⁶ itself is not "less".
constexpr double SmallestPercent = 1e-4;
constexpr double SmallestProbability = 1e-6;
// From here up two digits would read "100 %", a certainty guessing never has.
constexpr double AlmostCertain = 0.9995;
// Beyond this "1 из K" stops counting.
constexpr double LargestOneIn = 1e15;
// A score whose probability by guessing reads below this percentage is
// called unlikely to be luck. The figure read decides, not the one before
// rounding: "5,0 %" never carries the verdict, "4,9 %" always does.
constexpr double UnlikelyPercent = 5;
// A share's digits stop here, whatever the counts (a hit among 10¹⁵ cards).
constexpr int MostShareDecimals = 15;

QString Decimal(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), DecimalSeparator());
}

// At most one decimal, none when it is 0: 8,8; 15,5; 35.
QString OneDecimal(double value)
{
    QString s = Decimal(value, 1);
    if (s.endsWith(QString(DecimalSeparator()) + QLatin1Char('0')))
        s.chop(2);
    return s;
}

// "1 верный из 21", "5 верных из 21": the adjective agrees with the number.
QString HitsOf(std::int64_t hits, std::int64_t cards)
{
    const std::int64_t n = hits < 0 ? -hits : hits;
    const bool one = n % 10 == 1 && n % 100 != 11;
    return (one ? TChanceText::tr("%1 верный из %2") : TChanceText::tr("%1 верных из %2"))
        .arg(QString::number(hits), QString::number(cards));
}

// The score's share, as every share is shown: with the same one decimal as
// the chance level beside it, so that a score exactly at chance reads as equal
// to it ("8,3 %" and "8,3 %", not "8 %").
QString ScoreText(std::int64_t hits, std::int64_t cards)
{
    return ShareText(static_cast<double>(hits) / static_cast<double>(cards));
}

// "1 из K"; "около 1 из K" when the probability is an approximation (a bound
// says "меньше" instead).
QString OneInText(double probability, bool approximate)
{
    const double k = probability > 0 ? 1 / probability : std::numeric_limits<double>::infinity();
    if (!(k < LargestOneIn))
        return TChanceText::tr("меньше чем 1 из 1000 трлн");
    struct TUnit {
        double From, Size;
        const char* Name;
    };
    static const TUnit units[] = {
        {1e12, 1e12, QT_TRANSLATE_NOOP("TChanceText", " трлн")},
        {1e9, 1e9, QT_TRANSLATE_NOOP("TChanceText", " млрд")},
        {1e6, 1e6, QT_TRANSLATE_NOOP("TChanceText", " млн")},
        {1e4, 1e3, QT_TRANSLATE_NOOP("TChanceText", " тыс.")},
        {0, 1, nullptr},
    };
    // The unit follows the rounded number, so 999 600 reads "1,0 млн".
    const double rounded = SignificantText(k, 2).replace(DecimalSeparator(), QLatin1Char('.')).toDouble();
    for (const TUnit& u : units)
        if (rounded >= u.From) {
            const QString text = TChanceText::tr("1 из %1")
                                     .arg(SignificantText(k / u.Size, 2) + (u.Name ? TChanceText::tr(u.Name) : QString()));
            return approximate ? TChanceText::tr("около %1").arg(text) : text;
        }
    return {};
}

} // namespace

namespace {

// `value` rounded to `digits` significant digits, and the decimals that shows.
struct TRounded {
    double Value = 0;
    int Decimals = 0;
};
TRounded RoundSignificant(double value, int digits)
{
    if (!(value > 0) || !std::isfinite(value))
        return {};
    int exponent = static_cast<int>(std::floor(std::log10(value)));
    const double unit = std::pow(10.0, exponent - digits + 1);
    const double rounded = std::round(value / unit) * unit;
    if (rounded >= std::pow(10.0, exponent + 1))   // 99,96 became 100
        ++exponent;
    return {rounded, std::max(0, digits - 1 - exponent)};
}

// The percentage a probability from SmallestProbability up to AlmostCertain
// reads as, and its decimals: two significant digits, and one decimal from
// 99,5 %, where two digits would round 99,5 … 99,9 up to 100 as well.
TRounded ShownPercent(double probability)
{
    const double percent = probability * 100;
    if (percent >= 99.5)
        return {std::round(percent * 10) / 10, 1};
    return RoundSignificant(percent, 2);
}

} // namespace

QString SignificantText(double value, int digits)
{
    const TRounded r = RoundSignificant(value, digits);
    return r.Value > 0 ? Decimal(r.Value, r.Decimals) : QStringLiteral("0");
}

QString PercentText(const QString& number) { return TChanceText::tr("%1 %").arg(number); }

QString ShareText(double share)
{
    const double percent = share * 100;
    // 0 and 100 only when they are exact: one hit among thousands of cards,
    // or one miss, takes the decimals it needs not to read as none or all.
    const auto misleads = [&](int decimals) {
        const double shown = QString::number(percent, 'f', decimals).toDouble();
        return (shown == 0 && share > 0) || (shown == 100 && share < 1);
    };
    int decimals = 1;
    while (decimals < MostShareDecimals && misleads(decimals))
        ++decimals;
    return PercentText(decimals == 1 ? OneDecimal(percent) : Decimal(percent, decimals));
}

QString ExpectedHitsText(double hits) { return OneDecimal(hits); }

bool ReadsUnlikely(double probability)
{
    if (probability < SmallestProbability)
        return true;
    if (probability >= AlmostCertain)
        return false;
    return ShownPercent(probability).Value < UnlikelyPercent - 1e-9;
}

QString ProbabilityText(double probability, bool approximate)
{
    if (probability < SmallestProbability)
        return TChanceText::tr("меньше %1").arg(PercentText(Decimal(SmallestPercent, 4))) + QStringLiteral(" (")
               + OneInText(probability, approximate) + QLatin1Char(')');
    if (probability >= AlmostCertain)
        return TChanceText::tr("больше %1").arg(PercentText(Decimal(99.9, 1)));
    const TRounded shown = ShownPercent(probability);
    QString text = PercentText(Decimal(shown.Value, shown.Decimals));
    if (probability < 0.01)
        text += QStringLiteral(" (") + OneInText(probability, false) + QLatin1Char(')');   // "около" goes in front
    return approximate ? TChanceText::tr("около %1").arg(text) : text;
}

QString ChanceTip(const QString& heading, const velarin::TChance& c, const QString& whenEmpty)
{
    QStringList lines{heading};
    const QString cards = QString::number(c.Cards);
    switch (c.Status) {
    case velarin::TChanceStatus::NoCards:
        lines << whenEmpty;
        break;
    case velarin::TChanceStatus::Contradictory:
        lines << HitsOf(c.Hits, c.Cards)
              << TChanceText::tr("Числа в файле результатов противоречат друг другу:")
              << TChanceText::tr("верных ответов больше, чем карт, или есть отрицательные.")
              << TChanceText::tr("Сравнить их с угадыванием нельзя.");
        break;
    case velarin::TChanceStatus::Ok:
        lines << HitsOf(c.Hits, c.Cards) + QStringLiteral(" (") + ScoreText(c.Hits, c.Cards) + QLatin1Char(')');
        if (c.Level)
            lines << TChanceText::tr("Простое угадывание даёт в среднем %1, то есть %2 из %3.")
                         .arg(ShareText(*c.Level), ExpectedHitsText(c.Expected), cards);
        if (c.Probability) {
            lines << TChanceText::tr("Вероятность наугад угадать %1 или больше из %2:").arg(QString::number(c.Hits), cards)
                  << ProbabilityText(*c.Probability, c.Approximate) + QLatin1Char('.');
            if (ReadsUnlikely(*c.Probability))
                lines << TChanceText::tr("Вряд ли такой результат — просто везение.");
        }
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

QString JournalChanceLine(const velarin::TChance& c)
{
    if (c.Status != velarin::TChanceStatus::Ok)
        return {};
    QString line = TChanceText::tr("Все ответы в дневнике: %1").arg(HitsOf(c.Hits, c.Cards))
                   + QStringLiteral(" (") + ScoreText(c.Hits, c.Cards) + QLatin1Char(')');
    if (c.Probability)
        line += TChanceText::tr("; вероятность наугад угадать %1 или больше из %2: ")
                    .arg(QString::number(c.Hits), QString::number(c.Cards))
                + ProbabilityText(*c.Probability, c.Approximate);
    return line + QLatin1Char('.');
}
