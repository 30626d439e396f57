/*
 * Translates the table's texts afresh on each call, so results follow the translator installed
 * then.
 */
#include "ui/common/exercisetable.h"

#include <QCoreApplication>

namespace {
// Must match the rows' QT_TRANSLATE_NOOP context, or the untranslated source text comes back.
const char* const Context = "TExerciseTable";
}

QString KindName(velarin::TExerciseKind kind) { return QCoreApplication::translate(Context, ExerciseRow(kind).Name); }
QString KindLabel(velarin::TExerciseKind kind) { return QCoreApplication::translate(Context, ExerciseRow(kind).Label); }
QString KindMenuText(velarin::TExerciseKind kind)
{
    return QCoreApplication::translate(Context, ExerciseRow(kind).MenuText);
}

QString WidestKindName()
{
    QString widest;
    // Compares lengths in UTF-16 units, not pixels; a tie keeps the earlier row.
    for (const TExerciseRow& row : Exercises)
        if (const QString name = KindName(row.Kind); name.size() > widest.size())
            widest = name;
    return widest;
}
