#pragma once
// The user's words for what went wrong with a file: the results file's save,
// the journal's writing and reading, the journal's CSV export. Every failure
// the windows tell of is turned into text here, in one translation context,
// so a failure met by two files reads the same in both.

#include <QString>

#include <cstddef>
#include <string>

#include "core/journal/journal.h"
#include "core/files/safefile.h"

// Why a file could not be written: one sentence per error number met in
// practice, the number itself for the rest.
QString SaveErrorText(int error);
// The same for a whole failed save, including the refusals that have no error
// number (not a regular file, in use by another copy of the program).
QString SaveFailureText(const velarin::TSaveStatus& status);
// The results of an exercise were not saved in the file at `path`, and why.
QString SaveFailedText(const std::string& path, const velarin::TSaveStatus& status);
// After a save that replaced the file at `path` but whose folder's sync then
// failed: written, yet not confirmed on the disk, naming the folder and why.
QString UnconfirmedSaveText(const std::string& path, const velarin::TSaveStatus& status);
// After a save that kept a damaged file's old contents: where they are now.
QString KeptFileText(const std::string& keptAs);
// Why nothing is written into `folder`, the results' and the journal's: it is
// another user's, or others may write to it. Said once per window, whichever
// of the two meets it first.
QString SharedFolderText(const std::string& folder);

// The whole message when the journal could not be written: the file, what
// happened, and that nothing else is affected.
QString JournalMessage(const velarin::TJournalStatus& status);
// At exit: `lostAnswers` answers could not be written into the journal.
QString JournalLossText(const velarin::TJournalStatus& status, std::size_t lostAnswers);
// Why the journal at `path` could not be read, in a sentence for the user;
// empty when it was read (or is not there yet, which is no fault).
QString JournalFaultText(const velarin::TJournalStatus& status, const QString& path);
// Why the CSV file `target` was not written, from its writer's error and
// step (velarin::TExportFile).
QString CsvWriteFailureText(int error, const std::string& step, const QString& target);
