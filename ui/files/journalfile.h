#pragma once
// The journal of answers beside "Rezult.rzt", as the windows use it: one
// writer for the whole process, made at the first answer and never at
// start-up.

#include <QString>

class QWidget;

#include <optional>
#include <string>

#include "core/journal/journal.h"

// The journal's file: beside the results file, wherever that was decided to be.
std::string JournalFilePath();
// The process's writer, made on first use for the current results place
// (and made anew should that place change).
velarin::TJournal& Journal();
// Tests: the next use makes a new writer (after the results place changed);
// whatever the old one still holds is written first.
void ResetJournal();

// How long the exit waits for another copy that holds the journal.
inline constexpr int JournalExitWaitMs = 5000;
// At exit: what still waits is written, another copy waited for up to
// `waitMs`; answers that cannot be written even then are lost, and a box
// over `parent` says how many before the program closes (JournalLossText).
void CloseJournalAtExit(QWidget* parent, int waitMs = JournalExitWaitMs);

// Every answer of each exercise in the journal, for the statistics' tooltips;
// empty when there is no journal or it cannot be read (the journal window
// says why; the chart does not).
std::optional<velarin::TJournalTotals> JournalTotalsIfAny();

