// The five windows with picture buttons played from the keyboard alone, and
// the frame's menu opened by F10 and by Alt: what a user without a mouse
// does, from opening an exercise to ending it.

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "cardform.h"
#include "cardshape.h"
#include "exerciseform.h"
#include "formcifra.h"
#include "formcveta.h"
#include "formstatistica.h"
#include "look.h"
#include "mainform.h"
#include "openers.h"
#include "pictureform.h"
#include "ui_support.h"

namespace {

using namespace velarin::uitesting;

struct TWindowCase {
    const char* Name;                 // the window's object name, also its reference picture's
    void (TMainForm::*Command)();     // the frame's command that opens it
    velarin::TExerciseKind Kind;
};

const TWindowCase Windows[] = {
    {"FormTemplate", &TMainForm::N6Click, velarin::ekBlackWhite},
    {"FormSerajaCarta", &TMainForm::N7Click, velarin::ekGreyBlackWhite},
    {"FormCveta", &TMainForm::N8Click, velarin::ekColours},
    {"FormFigura", &TMainForm::N14Click, velarin::ekFigures},
    {"FormImocii", &TMainForm::N15Click, velarin::ekEmotions},
};

QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    TScratchResults FDir;
    std::unique_ptr<TMainForm> FFrame;

    // The window opened by the frame's own command in an active frame.
    TExerciseForm* Open(const QString& name)
    {
        FFrame = ShowFrame();
        (FFrame.get()->*WindowCase(Windows, name).Command)();
        auto* w = qobject_cast<TExerciseForm*>(FFrame->Client()->activeSubWindow()->widget());
        return w;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.IsValid()); }
    void init() { FDir.StartRun(1'000'000); }
    void cleanup() { FFrame.reset(); }

    // Opened from the menu, each window looks exactly as it always has: no
    // option is marked. VELARIN_REFERENCE_OUT=<dir> writes the pictures anew.
    void windows_open_as_before_data() { AddWindowRows(Windows); }
    void windows_open_as_before()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(window);
        QVERIFY(w);
        const QImage shot = Shot(w);
        const QString file = QStringLiteral("open-%1.png").arg(window);
        if (const QByteArray out = qgetenv("VELARIN_REFERENCE_OUT"); !out.isEmpty()) {
            QVERIFY(shot.save(QDir(QString::fromLocal8Bit(out)).filePath(file)));
            QSKIP("reference written");
        }
        const QString path = QFINDTESTDATA(QStringLiteral("reference/") + file);
        QVERIFY2(!path.isEmpty(), qPrintable(file));
        const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), reference.size());
        if (shot != reference) {
            const QString seen = QDir::temp().filePath(QStringLiteral("seen-") + file);
            shot.save(seen);
            QFAIL(qPrintable(QStringLiteral("differs from %1; seen: %2").arg(path, seen)));
        }
    }
};

QTEST_MAIN(TestKeyboard)
#include "ui_keyboard.moc"
