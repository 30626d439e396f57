#pragma once
// The words that compare a score with guessing, for the chart's bars and the
// exercise windows' gauge: what was scored, what guessing gives on average,
// and how likely guessing alone is to do as well. Plain words for people
// who know no statistics; numbers without grouping, with the decimal
// separator of the program's language (a comma in Russian, a point in English).

#include <QString>

#include "core/chance/chance.h"

// `value` rounded to `digits` significant digits, with a decimal comma:
// 0,00091; 1,1; 81; 100.
QString SignificantText(double value, int digits);

// A number already formatted as a percentage: "12,5 %" in Russian, "12.5%" in English.
QString PercentText(const QString& number);

// A share (0 … 1) as a percentage: every share of hits the program words
// goes through here. One decimal at most ("12,5 %", "50 %"); "0 %" and
// "100 %" only when exact, otherwise as many decimals as it takes not to read
// as either ("0,05 %" for 1 of 2001, "99,97 %" for 2999 of 3000).
QString ShareText(double share);

// Hits guessing gives on average, with one decimal at most: "3483,9", "6".
QString ExpectedHitsText(double hits);

// A probability as a percentage with two significant digits (one decimal from
// 99,5 %, "больше 99,9 %" from 0,9995 up, "100 %" for a certainty), and below
// 1 % also as "1 из K": "81 %", "0,022 % (1 из 4600)", "около 0,00091 % (1 из
// 110 тыс.)". A figure below a verdict's level (5 %, 2,5 %, 1 %) never
// rounds onto it: it takes the digits it needs, "4,9996 %", "1 из 100,04".
QString ProbabilityText(double probability, bool approximate);

// The verdict on an anytime-valid probability (free play: AnytimeProbability),
// at 1 % and 5 %, compared exactly (the figure shown never rounds onto its
// level); empty above them.
QString AnytimeVerdict(double anytime);
// A test's verdict of luck at its end (Unlikely5, Unlikely1), as its result
// and its gauge's tooltip say it; empty for the others.
QString TestVerdict(velarin::TTestVerdict verdict);

// What a tooltip says of luck, by what the score is.
enum class TChanceWords {
    FreePlay,       // a run of free play: the anytime figure and its verdict
    KeptRuns,       // the runs kept in "Rezult.rzt": the anytime figure over them, no verdict
    TestUnderway,   // a test before its end: no figure, no verdict
    TestEnd,        // a test at its end: its exact figure and verdict (its length was fixed)
};

// The whole tooltip: `heading`, then the score against chance; `whenEmpty`
// stands in for the score when nothing was answered.
QString ChanceTip(const QString& heading, const velarin::TChance& chance, const QString& whenEmpty, TChanceWords words);

// The journal's line under an all-runs tooltip: every answer it holds of that
// exercise (or of all together), runs ended or not, against guessing, by the
// anytime figure. Empty when it holds none.
QString JournalChanceLine(const velarin::TChance& chance);
