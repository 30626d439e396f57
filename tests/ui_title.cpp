// The title page: its layout, its picture, and when it goes.

#include "ui/common/childform.h"
#include "ui/frame/formreclama.h"
#include "ui/frame/jpegimage.h"
#include "ui/common/look.h"
#include "ui/frame/mainform.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

namespace {

// A bare child window that takes the title page's place in the frame. The flag decides whether it
// brings a menu item, so the same test can run with both kinds of child.
class TProbe : public TChildForm
{
public:
    explicit TProbe(bool withMenu) : TChildForm(QStringLiteral("Проба"), QSize(792, 554))
    {
        if (withMenu)
            SetMenuItem(QStringLiteral("Завершить просмотр"));
    }
};

// Deletions asked for with deleteLater wait for an event loop, and processEvents alone does not
// carry them out in a test function, so they are sent by type first. The second call then handles
// whatever the destruction itself has posted.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Lists the captions in bar order, so comparing the result checks the order of the menus as well
// as their texts.
QStringList BarCaptions(const TMainForm& frame)
{
    QStringList captions;
    for (const QAction* action : frame.menuBar()->actions())
        captions << action->text();
    return captions;
}

} // namespace

class TestTitle : public QObject
{
    Q_OBJECT
private slots:
    void layoutMatchesTheDesign()
    {
        TMainForm frame;
        frame.ShowChild(OpenFormReclama());
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // QVERIFY leaves the test on failure, so the reference below is not bound through a null
        // pointer.
        QVERIFY(FormReclama);
        TFormReclama& page = *FormReclama;
        QCOMPARE(page.windowTitle(), QStringLiteral("Главное окно"));
        QCOMPARE(page.DesignSize(), QSize(792, 573));
        QVERIFY(page.autoFillBackground());
        QCOMPARE(page.palette().color(QPalette::Window), QColor(244, 248, 208));
        // Maximised: positions are measured from the client area's corner.
        QCOMPARE(page.mapTo(&frame, QPoint(0, 0)), frame.Client()->geometry().topLeft());

        struct TRow {
            const char* Name;
            QRect Geometry;
        };
        // Label1 spans x 128 to 669 and y 32 to 68 (128 + 542 = 670, 32 + 37 = 69). The pixel
        // search further down repeats these bounds, so both places have to change together.
        for (const TRow& row : {TRow{"Label1", {128, 32, 542, 37}}, TRow{"Image1", {72, 96, 660, 423}}}) {
            const auto* label = page.findChild<QLabel*>(QString::fromLatin1(row.Name));
            QVERIFY2(label, row.Name);
            QCOMPARE(label->geometry(), row.Geometry);
        }
        const auto* title = page.findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(title->text(), QStringLiteral("Программа Веларин"));
        QCOMPARE(title->font().pixelSize(), 32);
        QVERIFY(title->font().bold());
        QVERIFY(title->font().italic());
        QCOMPARE(title->palette().color(QPalette::WindowText), look::Navy);
        QVERIFY(!title->autoFillBackground());

        const auto* image = page.findChild<QLabel*>(QStringLiteral("Image1"));
        QCOMPARE(image->pixmap().size(), QSize(660, 423));

        // What is on screen: navy lettering on the page's colour, the photo below.
        const QImage shot = page.grab().toImage();
        // The point (10, 10) lies outside both labels and shows the bare page.
        QCOMPARE(shot.pixelColor(10, 10), QColor(244, 248, 208));
        // The picture's pixel (330, 1) is sought at the label's origin plus that offset, (402, 97)
        // on the page. This works while the pixmap is as large as its label and one page unit is
        // one image pixel.
        QCOMPARE(shot.pixelColor(72 + 330, 96 + 1), image->pixmap().toImage().pixelColor(330, 1));
        // Where the strokes fall depends on the font in use, so the whole label is searched
        // instead of one fixed point. Blended edge pixels do not count: one pixel must be exactly
        // navy.
        bool navy = false;
        for (int x = 128; x < 670 && !navy; ++x)
            for (int y = 32; y < 69 && !navy; ++y)
                navy = shot.pixelColor(x, y) == look::Navy;
        QVERIFY(navy);

        // With the title page active, the frame's own items are in the bar.
        QCOMPARE(BarCaptions(frame), (QStringList{QStringLiteral("Работа"), QStringLiteral("Статистика"),
                                                  QStringLiteral("Дневник"), QStringLiteral("Выход из программы")}));
        // Release defers the deletion; the flush carries it out while the frame still exists.
        page.Release();
        FlushDeletes();
    }

    // The page decodes the photograph as it is built, in the version for the
    // ratio of its screen.
    void pageShowsThePhotographForItsRatio()
    {
        // The reference is decoded separately from the bytes for ratio 1, so the test expects a
        // screen of that ratio and checks it below.
        const QImage own = DecodeJpeg(TFormReclama::PictureBytes(1.0));
        // The page is not handed to a frame here, so the test owns it.
        std::unique_ptr<TFormReclama> page(OpenFormReclama());
        const auto* image = page->findChild<QLabel*>(QStringLiteral("Image1"));
        QCOMPARE(image->pixmap().devicePixelRatio(), 1.0);
        // QImage equality compares the format too, hence the conversion to Format_RGB32 before the
        // pixels are compared.
        QCOMPARE(image->pixmap().toImage().convertToFormat(QImage::Format_RGB32), own);
    }

    void damagedPictureLeavesThePageWithoutIt_data()
    {
        QTest::addColumn<QByteArray>("picture");
        const QByteArray good = TFormReclama::PictureBytes();
        QTest::newRow("empty") << QByteArray();
        // Half of the bytes still begin like a genuine JPEG, so this row fails on missing data,
        // while the last row fails on its very first bytes.
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("not a JPEG") << QByteArray("GIF89a not a jpeg at all");
    }
    void damagedPictureLeavesThePageWithoutIt()
    {
        QFETCH(QByteArray, picture);
        std::unique_ptr<TFormReclama> page(OpenFormReclama(picture));
        // A picture that cannot be decoded must not stop the page from registering itself in
        // FormReclama.
        QCOMPARE(FormReclama, page.get());
        const auto* image = page->findChild<QLabel*>(QStringLiteral("Image1"));
        // The label is still there, merely without a pixmap, so code that looks up Image1 keeps
        // finding it.
        QVERIFY(image->pixmap().isNull());
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Программа Веларин"));
        // Deleting the page directly, without Release, must clear FormReclama as well, or the
        // global would dangle.
        page.reset();
        QVERIFY(!FormReclama);
    }

    void firstOtherChildRemovesTheTitlePageForGood_data()
    {
        QTest::addColumn<bool>("withMenu");
        QTest::newRow("exercise or statistics window") << true;
        QTest::newRow("child without a menu") << false;
    }
    void firstOtherChildRemovesTheTitlePageForGood()
    {
        QFETCH(bool, withMenu);
        TMainForm frame;
        // The frame's handling leads to the page's deletion, so a QPointer is held: it turns null
        // by itself where a raw pointer would dangle.
        QPointer<TFormReclama> page = OpenFormReclama();
        frame.ShowChild(page);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QCOMPARE(frame.Client()->activeSubWindow()->widget(), page.data());

        QPointer<TProbe> child = new TProbe(withMenu);
        frame.ShowChild(child);
        // Deferred: still there while the activation is being handled.
        QVERIFY(page);
        // Releasing tells a page already marked for deletion from one that merely has not been
        // touched yet.
        QVERIFY(page->Releasing());
        FlushDeletes();
        QVERIFY(page.isNull());
        QVERIFY(!FormReclama);
        // The single remaining entry is the probe's, so the title page's subwindow has gone along
        // with its widget.
        QCOMPARE(frame.Client()->subWindowList().size(), 1);

        child->Release();
        FlushDeletes();
        // Closing the last child must not bring the title page back; the short wait gives a late
        // reopening time to show itself.
        QTest::qWait(50);
        QVERIFY(frame.Client()->subWindowList().isEmpty());
        QVERIFY(!FormReclama);
    }

    void titlePageStaysWhenTheFrameLosesTheFocusOrAMenuOpens()
    {
        TMainForm frame;
        QPointer<TFormReclama> page = OpenFormReclama();
        frame.ShowChild(page);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));

        // Another program (here: another top-level window) takes the focus.
        QWidget elsewhere;
        elsewhere.setGeometry(0, 0, 100, 100);
        elsewhere.show();
        elsewhere.activateWindow();
        // The focus must really have moved, otherwise the checks below would pass without testing
        // anything.
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // Flushing before the check carries out any pending deletion, so a page wrongly marked for
        // release would show up as a null pointer.
        FlushDeletes();
        QVERIFY(page);
        QVERIFY(!page->Releasing());

        // And gives it back.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        FlushDeletes();
        QVERIFY(page);

        // The frame's menu opens and closes.
        QMenu* work = frame.findChild<QMenu*>(QStringLiteral("N1"));
        // The click lands on the centre of the menu's own entry in the bar, taking the same route
        // as a user's click.
        QTest::mouseClick(frame.menuBar(), Qt::LeftButton, {}, frame.menuBar()->actionGeometry(work->menuAction()).center());
        QTRY_VERIFY(work->isVisible());
        QTest::keyClick(work, Qt::Key_Escape);
        QTRY_VERIFY(!work->isVisible());
        FlushDeletes();
        QVERIFY(page);
        QVERIFY(!page->Releasing());
        // The page must still be the active child, not merely alive, after the menu has closed.
        QCOMPARE(frame.Client()->activeSubWindow()->widget(), page.data());
    }
};

QTEST_MAIN(TestTitle)
#include "ui_title.moc"
