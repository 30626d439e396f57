#include "chancetext.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// A smaller percentage would need more zeros than anyone reads; compared as a
// probability, before any rounding, so that 10⁻⁶ itself is not "less".
constexpr double SmallestPercent = 1e-4;
constexpr double SmallestProbability = 1e-6;
// From here up two digits would read "100 %", a certainty guessing never has.
constexpr double AlmostCertain = 0.9995;
// Beyond this "1 из K" stops counting.
constexpr double LargestOneIn = 1e15;
// A score less likely than this by guessing is called unlikely to be luck.
constexpr double Unlikely = 0.05;

QString Decimal(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// At most one decimal, none when it is 0: 8,8; 15,5; 35.
QString OneDecimal(double value)
{
    QString s = Decimal(value, 1);
    if (s.endsWith(QLatin1String(",0")))
        s.chop(2);
    return s;
}

// "1 верный из 21", "5 верных из 21": the adjective agrees with the number.
QString HitsOf(std::int64_t hits, std::int64_t cards)
{
    const std::int64_t n = hits < 0 ? -hits : hits;
    const bool one = n % 10 == 1 && n % 100 != 11;
    return QStringLiteral("%1 %2 из %3")
        .arg(QString::number(hits), one ? QStringLiteral("верный") : QStringLiteral("верных"), QString::number(cards));
}

// The score's share with the same one decimal as the chance level beside it, so
// that a score exactly at chance reads as equal to it ("8,3 %" and "8,3 %", not
// "8 %"). It never rounds up to "100 %" while a card was missed.
QString ScoreText(std::int64_t hits, std::int64_t cards)
{
    QString s = OneDecimal(100.0 * static_cast<double>(hits) / static_cast<double>(cards));
    if (hits < cards && s == QLatin1String("100"))
        s = QStringLiteral("99,9");
    return s + QStringLiteral(" %");
}

QString OneInText(double probability)
{
    const double k = probability > 0 ? 1 / probability : std::numeric_limits<double>::infinity();
    if (!(k < LargestOneIn))
        return QStringLiteral("меньше чем 1 из 1000 трлн");
    struct TUnit {
        double From, Size;
        const char* Name;
    };
    static const TUnit units[] = {
        {1e12, 1e12, " трлн"}, {1e9, 1e9, " млрд"}, {1e6, 1e6, " млн"}, {1e4, 1e3, " тыс."}, {0, 1, ""},
    };
    // The unit follows the rounded number, so 999 600 reads "1,0 млн".
    const double rounded = SignificantText(k, 2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    for (const TUnit& u : units)
        if (rounded >= u.From)
            return QStringLiteral("1 из ") + SignificantText(k / u.Size, 2) + QString::fromUtf8(u.Name);
    return {};
}

} // namespace

QString SignificantText(double value, int digits)
{
    if (!(value > 0) || !std::isfinite(value))
        return QStringLiteral("0");
    int exponent = static_cast<int>(std::floor(std::log10(value)));
    const double unit = std::pow(10.0, exponent - digits + 1);
    const double rounded = std::round(value / unit) * unit;
    if (rounded >= std::pow(10.0, exponent + 1))   // 99,96 became 100
        ++exponent;
    return Decimal(rounded, std::max(0, digits - 1 - exponent));
}

QString ShareText(double share) { return OneDecimal(share * 100) + QStringLiteral(" %"); }

QString ProbabilityText(double probability, bool approximate)
{
    if (probability < SmallestProbability)
        return QStringLiteral("меньше %1 %").arg(Decimal(SmallestPercent, 4)) + QStringLiteral(" (")
               + OneInText(probability) + QLatin1Char(')');
    if (probability >= AlmostCertain)
        return QStringLiteral("больше 99,9 %");
    // Two digits would round 99,5 … 99,9 up to 100 as well: one decimal there.
    QString text = (probability * 100 >= 99.5 ? Decimal(probability * 100, 1) : SignificantText(probability * 100, 2))
                   + QStringLiteral(" %");
    if (probability < 0.01)
        text += QStringLiteral(" (") + OneInText(probability) + QLatin1Char(')');
    return approximate ? QStringLiteral("около ") + text : text;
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
              << QStringLiteral("Числа в файле результатов противоречат друг другу:")
              << QStringLiteral("верных ответов больше, чем карт, или есть отрицательные.")
              << QStringLiteral("Сравнить их с угадыванием нельзя.");
        break;
    case velarin::TChanceStatus::Ok:
        lines << HitsOf(c.Hits, c.Cards) + QStringLiteral(" (%1)").arg(ScoreText(c.Hits, c.Cards));
        if (c.Level)
            lines << QStringLiteral("Простое угадывание даёт в среднем %1, то есть %2 из %3.")
                         .arg(ShareText(*c.Level), OneDecimal(c.Expected), cards);
        if (c.Probability) {
            lines << QStringLiteral("Вероятность наугад угадать %1 или больше из %2:").arg(QString::number(c.Hits), cards)
                  << ProbabilityText(*c.Probability, c.Approximate) + QLatin1Char('.');
            if (*c.Probability < Unlikely)
                lines << QStringLiteral("Вряд ли такой результат — просто везение.");
        }
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

QString JournalChanceLine(const velarin::TChance& c)
{
    if (c.Status != velarin::TChanceStatus::Ok)
        return {};
    QString line = QStringLiteral("Все ответы в дневнике: ") + HitsOf(c.Hits, c.Cards)
                   + QStringLiteral(" (%1 %)").arg(c.Hits * 100 / c.Cards);
    if (c.Probability)
        line += QStringLiteral("; вероятность наугад угадать %1 или больше из %2: ")
                    .arg(QString::number(c.Hits), QString::number(c.Cards))
                + ProbabilityText(*c.Probability, c.Approximate);
    return line + QLatin1Char('.');
}
