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
// From here up two digits would read "100 %", which only a certainty reads.
constexpr double AlmostCertain = 0.9995;
// Beyond this "1 из K" stops counting.
constexpr double LargestOneIn = 1e15;
// The levels a verdict compares a probability with, in percent: a figure
// below one of them never rounds onto it ("5,0 %" beside "реже чем в 5 %"),
// but takes the digits it needs ("4,9996 %"). 2,5 % is the lower verdict's.
constexpr double LevelPercents[] = {5, 2.5, 1};
// Past this many significant digits a figure stops growing.
constexpr int MostProbabilityDigits = 15;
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

// A count read back from its text: what the reader sees, not the double behind it.
double ReadBack(const QString& text) { return QString(text).replace(DecimalSeparator(), QLatin1Char('.')).toDouble(); }

// "1 из K"; "около 1 из K" when the probability is an approximation (a bound
// says "меньше" instead). Below 1 % K never reads as 100 ("1 из 100,04").
QString OneInText(double probability, bool approximate)
{
    const double k = probability > 0 ? 1 / probability : std::numeric_limits<double>::infinity();
    if (!(k < LargestOneIn))
        return TChanceText::tr("меньше чем 1 из 1000 трлн");
    int digits = 2;
    while (probability < 0.01 && digits < MostProbabilityDigits && ReadBack(SignificantText(k, digits)) <= 100)
        ++digits;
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
    const double rounded = ReadBack(SignificantText(k, digits));
    for (const TUnit& u : units)
        if (rounded >= u.From) {
            const QString text = TChanceText::tr("1 из %1")
                                     .arg(SignificantText(k / u.Size, digits) + (u.Name ? TChanceText::tr(u.Name) : QString()));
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
// 99,5 %, where two digits would round 99,5 … 99,9 up to 100 as well; more
// digits where two would round a figure below a verdict's level onto it.
TRounded ShownPercent(double probability)
{
    const double percent = probability * 100;
    if (percent >= 99.5)
        return {std::round(percent * 10) / 10, 1};
    const auto ontoLevel = [&](const TRounded& r) {
        const double shown = QString::number(r.Value, 'f', r.Decimals).toDouble();
        for (const double level : LevelPercents)
            if (percent < level && shown >= level)
                return true;
        return false;
    };
    TRounded r = RoundSignificant(percent, 2);
    for (int digits = 3; digits <= MostProbabilityDigits && ontoLevel(r); ++digits)
        r = RoundSignificant(percent, digits);
    return r;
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

QString ProbabilityText(double probability, bool approximate)
{
    if (probability < SmallestProbability)
        return TChanceText::tr("меньше %1").arg(PercentText(Decimal(SmallestPercent, 4))) + QStringLiteral(" (")
               + OneInText(probability, approximate) + QLatin1Char(')');
    // A certainty (0 hits or more) is one, and says so.
    if (probability >= 1)
        return PercentText(QStringLiteral("100"));
    if (probability >= AlmostCertain)
        return TChanceText::tr("больше %1").arg(PercentText(Decimal(99.9, 1)));
    const TRounded shown = ShownPercent(probability);
    QString text = PercentText(Decimal(shown.Value, shown.Decimals));
    if (probability < 0.01)
        text += QStringLiteral(" (") + OneInText(probability, false) + QLatin1Char(')');   // "около" goes in front
    return approximate ? TChanceText::tr("около %1").arg(text) : text;
}

QString AnytimeVerdict(double anytime)
{
    if (anytime < 0.01)
        return TChanceText::tr("Даже если играть сколько угодно и остановиться в самый удачный момент, угадывание "
                               "дало бы такой результат реже чем в 1 % случаев.");
    if (anytime < 0.05)
        return TChanceText::tr("Даже если играть сколько угодно и остановиться в самый удачный момент, угадывание "
                               "дало бы такой результат реже чем в 5 % случаев.");
    return {};
}

QString TestVerdict(velarin::TTestVerdict verdict)
{
    switch (verdict) {
    case velarin::TTestVerdict::Unlikely1:
        return TChanceText::tr("Наугад так бывает реже чем в 1 % случаев: вряд ли это везение.");
    case velarin::TTestVerdict::Unlikely5:
        return TChanceText::tr("Наугад так бывает реже чем в 5 % случаев: вряд ли это везение.");
    default:
        return {};
    }
}

QString ChanceTip(const QString& heading, const velarin::TChance& c, const QString& whenEmpty, TChanceWords words)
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
        switch (words) {
        case TChanceWords::FreePlay:
            // Nobody fixed how long a run would be: the figure that holds
            // whenever the player stops.
            if (c.Anytime) {
                lines << TChanceText::tr("Вероятность наугад дойти до такого результата, как бы долго ни играть:")
                      << ProbabilityText(*c.Anytime, false) + QLatin1Char('.');
                if (const QString verdict = AnytimeVerdict(*c.Anytime); !verdict.isEmpty())
                    lines << verdict;
            }
            break;
        case TChanceWords::KeptRuns:
            // The player chose which runs to end and keep: the figure says
            // so, and judging luck is left to the journal, which has them all.
            if (c.Anytime)
                lines << TChanceText::tr("Только по сохранённым упражнениям:")
                      << TChanceText::tr("вероятность наугад дойти до такого результата, как бы долго ни играть:")
                      << ProbabilityText(*c.Anytime, false) + QLatin1Char('.')
                      << TChanceText::tr("Все ответы, и сохранённые, и нет, — в дневнике: судить о везении там.");
            break;
        case TChanceWords::TestUnderway:
            lines << TChanceText::tr("Сравнение с угадыванием — в конце проверки: её длина задана заранее.");
            break;
        case TChanceWords::TestEnd:
            if (c.Probability) {
                lines << TChanceText::tr("Вероятность наугад угадать %1 или больше из %2:").arg(QString::number(c.Hits), cards)
                      << ProbabilityText(*c.Probability, c.Approximate) + QLatin1Char('.');
                const velarin::TTestVerdict level = *c.Probability < 0.01   ? velarin::TTestVerdict::Unlikely1
                                                    : *c.Probability < 0.05 ? velarin::TTestVerdict::Unlikely5
                                                                            : velarin::TTestVerdict::LikeGuessing;
                if (const QString verdict = TestVerdict(level); !verdict.isEmpty())
                    lines << verdict;
            }
            break;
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
    if (c.Anytime)
        line += TChanceText::tr("; вероятность наугад дойти до такого результата, как бы долго ни играть: ")
                + ProbabilityText(*c.Anytime, false);
    return line + QLatin1Char('.');
}
