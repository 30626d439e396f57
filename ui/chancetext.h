#pragma once
// The words that compare a score with guessing, for the chart's bars and the
// exercise windows' gauge: what was scored, what guessing gives on average,
// and how likely guessing alone is to do as well. Plain Russian for people
// who know no statistics; numbers with a decimal comma and no grouping.

#include <QString>

#include "chance.h"

// `value` rounded to `digits` significant digits, with a decimal comma:
// 0,00091; 1,1; 81; 100.
QString SignificantText(double value, int digits);

// A share (0 … 1) as a percentage with at most one decimal: "12,5 %", "50 %".
QString ShareText(double share);

// A probability as a percentage with two significant digits (one decimal from
// 99,5 %, "больше 99,9 %" from 0,9995 up), and below 1 % also as "1 из K":
// "81 %", "0,022 % (1 из 4600)", "около 0,00091 % (1 из 110 тыс.)".
QString ProbabilityText(double probability, bool approximate);

// The whole tooltip: `heading`, then the score against chance; `whenEmpty`
// stands in for the score when nothing was answered.
QString ChanceTip(const QString& heading, const velarin::TChance& chance, const QString& whenEmpty);

// The journal's line under an all-runs tooltip: every answer it holds of that
// exercise (or of all together), runs ended or not, against guessing. Empty
// when it holds none.
QString JournalChanceLine(const velarin::TChance& chance);
