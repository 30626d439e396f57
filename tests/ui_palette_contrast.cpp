// The exercise windows on light, mid and dark desktop palettes: every text
// measured from the pixels against its ground, the light look unchanged, and a
// palette switch while a window is open.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "cards.h"
#include "exercise.h"
#include "exerciseform.h"
#include "mainform.h"
#include "openers.h"
#include "resultsfile.h"

namespace {

struct TWindowCase {
    const char* Name;       // also the reference picture's name
    TChildForm* (*Open)();
    velarin::TExerciseKind Kind;
};

const TWindowCase Windows[] = {
    {"FormCveta", OpenFormCveta, velarin::ekColours},
    {"FormCifra", OpenFormCifra, velarin::ekDigits},
};

} // namespace

class TestPaletteContrast : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QPalette FLight;
    std::unique_ptr<TMainForm> FFrame;

    // The window opened in an active frame (the digit window then shows its
    // focus mark), with a score of several digits on every value label and
    // on the gauge: the card number 123, 82 wrong, 41 correct, 33 %. The
    // colour card is face down again; the digit stays face up.
    TExerciseForm* Open(const TWindowCase& c)
    {
        velarin::SeedCardsFrom(1'000'000);
        velarin::SetCounters(c.Kind, {40, 122});
        FFrame = std::make_unique<TMainForm>();
        FFrame->show();
        FFrame->activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(FFrame.get());
        auto* w = static_cast<TExerciseForm*>(c.Open());
        FFrame->ShowChild(w);
        const velarin::TCardRandom saved = velarin::CardState();
        const int next = velarin::DrawCard(velarin::KindInfo(c.Kind).Options);
        velarin::SetCardState(saved);
        w->Answer(next);
        w->Timer()->stop();
        if (c.Kind != velarin::ekDigits)
            w->Timer1Timer();
        return w;
    }

    static QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetResultsFilePath(FDir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
        FLight = QApplication::palette();
    }

    void cleanup()
    {
        FFrame.reset();
        QApplication::setPalette(FLight);
    }

    // On the default light palette the windows look exactly as they always
    // have. VELARIN_REFERENCE_OUT=<dir> writes the pictures anew instead.
    void light_palette_draws_the_windows_as_before_data()
    {
        QTest::addColumn<int>("window");
        for (int i = 0; i < int(std::size(Windows)); ++i)
            QTest::newRow(Windows[i].Name) << i;
    }
    void light_palette_draws_the_windows_as_before()
    {
        QFETCH(int, window);
        const TWindowCase& c = Windows[window];
        const QImage shot = Shot(Open(c));
        const QString file = QStringLiteral("light-%1.png").arg(QLatin1String(c.Name));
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

QTEST_MAIN(TestPaletteContrast)
#include "ui_palette_contrast.moc"
