// The title photograph as committed, and the decoder on damaged input.

#include "ui/frame/jpegimage.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray TitleBytes(const QString& path = QStringLiteral(":/title.jpg"))
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The photograph and its twice-as-large version for high-density screens.
void AddTitleRows()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("scale");
    // One row of 16-pixel blocks is ceil(660 / 16) = 42 MCUs; 27 rows, so 26
    // restarts between them. At 2x: 83 MCUs a row, 53 rows.
    QTest::addColumn<int>("mcusPerRow");
    QTest::addColumn<int>("restarts");
    QTest::newRow("1x") << QStringLiteral(":/title.jpg") << 1 << 42 << 26;
    QTest::newRow("2x") << QStringLiteral(":/title@2x.jpg") << 2 << 83 << 52;
}

int Byte(const QByteArray& bytes, qsizetype at) { return static_cast<unsigned char>(bytes.at(at)); }
int Word(const QByteArray& bytes, qsizetype at) { return Byte(bytes, at) << 8 | Byte(bytes, at + 1); }

// The file's structure: markers up to the scan, then the entropy-coded data.
struct TJpegLayout {
    int FrameMarker = -1;                      // 0xC0 for baseline
    int Width = 0, Height = 0;
    QList<QPair<int, int>> Sampling;           // per component (h, v)
    int RestartInterval = 0;                   // MCUs, from the DRI segment
    QList<int> Restarts;                       // RSTn numbers met in the scan, in order
    bool EndsWithEoi = false;
};

TJpegLayout Parse(const QByteArray& b)
{
    TJpegLayout layout;
    qsizetype at = 2;   // after SOI
    while (at + 4 <= b.size() && Byte(b, at) == 0xFF) {
        const int marker = Byte(b, at + 1);
        const int length = Word(b, at + 2);
        if (marker >= 0xC0 && marker <= 0xC3) {
            layout.FrameMarker = marker;
            layout.Height = Word(b, at + 5);
            layout.Width = Word(b, at + 7);
            for (int c = 0; c < Byte(b, at + 9); ++c) {
                const int factors = Byte(b, at + 11 + 3 * c);
                layout.Sampling.append({factors >> 4, factors & 15});
            }
        } else if (marker == 0xDD) {
            layout.RestartInterval = Word(b, at + 4);
        }
        at += 2 + length;
        if (marker == 0xDA)
            break;
    }
    // In the scan, a 0xFF is either stuffed (followed by 0) or a marker.
    for (; at + 1 < b.size(); ++at) {
        if (Byte(b, at) != 0xFF)
            continue;
        const int next = Byte(b, at + 1);
        if (next >= 0xD0 && next <= 0xD7)
            layout.Restarts.append(next - 0xD0);
        else if (next == 0xD9)
            layout.EndsWithEoi = at + 2 == b.size();
    }
    return layout;
}

} // namespace

class TestJpeg : public QObject
{
    Q_OBJECT
private slots:
    void titlePictureIsBaseline420WithARestartAfterEveryBlockRow_data() { AddTitleRows(); }
    void titlePictureIsBaseline420WithARestartAfterEveryBlockRow()
    {
        QFETCH(QString, path);
        QFETCH(int, scale);
        const QByteArray bytes = TitleBytes(path);
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        const TJpegLayout layout = Parse(bytes);
        QCOMPARE(layout.FrameMarker, 0xC0);
        QCOMPARE(layout.Width, 660 * scale);
        QCOMPARE(layout.Height, 423 * scale);
        QCOMPARE(layout.Sampling, (QList<QPair<int, int>>{{2, 2}, {1, 1}, {1, 1}}));
        // A restart after every row of blocks, numbered 0..7 over and over.
        QFETCH(int, mcusPerRow);
        QFETCH(int, restarts);
        QCOMPARE(layout.RestartInterval, mcusPerRow);
        QCOMPARE(layout.Restarts.size(), restarts);
        for (int i = 0; i < layout.Restarts.size(); ++i)
            QCOMPARE(layout.Restarts[i], i % 8);
        QVERIFY(layout.EndsWithEoi);
    }

    void titlePictureDecodesToItsOwnSize_data() { AddTitleRows(); }
    void titlePictureDecodesToItsOwnSize()
    {
        QFETCH(QString, path);
        QFETCH(int, scale);
        const QImage image = DecodeJpeg(TitleBytes(path));
        QCOMPARE(image.size(), QSize(660, 423) * scale);
        // Against the sun: the sun blazes near white, the rock spire is black.
        const QColor sun = image.pixelColor(QPoint(338, 92) * scale);
        QVERIFY2(sun.red() > 240 && sun.green() > 240 && sun.blue() > 220, qPrintable(sun.name()));
        const QColor spire = image.pixelColor(QPoint(90, 410) * scale);
        QVERIFY2(spire.lightness() < 40, qPrintable(spire.name()));
        // The yellow-grey haze on the right: red and blue in their places.
        const QColor haze = image.pixelColor(QPoint(600, 200) * scale);
        QVERIFY2(haze.red() - haze.blue() > 30, qPrintable(haze.name()));
        // Already in the format a pixmap keeps: showing it copies nothing.
        QCOMPARE(image.format(), QImage::Format_RGB32);
    }

    void damagedInputFailsCleanly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = TitleBytes();
        const qsizetype scan = good.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("start marker only") << good.left(2);
        QTest::newRow("headers without the scan") << good.left(scan);
        QTest::newRow("cut in the middle of the scan") << good.left(good.size() / 2);
        QTest::newRow("end marker missing") << good.left(good.size() - 2);
        QTest::newRow("zeros") << QByteArray(4096, '\0');
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1A\n and then some");

        QByteArray zeroWidth = good;
        const qsizetype sof = good.indexOf("\xFF\xC0");
        zeroWidth[sof + 7] = 0;
        zeroWidth[sof + 8] = 0;
        QTest::newRow("zero width") << zeroWidth;

        QByteArray huge = good;
        huge[sof + 5] = char(0xFF);
        huge[sof + 6] = char(0xF0);
        huge[sof + 7] = char(0xFF);
        huge[sof + 8] = char(0xF0);
        QTest::newRow("absurd size") << huge;

        QByteArray lostRestart = good;
        const qsizetype rst = good.indexOf("\xFF\xD3", scan);
        lostRestart[rst] = 0x12;
        lostRestart[rst + 1] = 0x34;
        QTest::newRow("restart marker overwritten") << lostRestart;

        QByteArray noTables = good;
        const qsizetype dqt = good.indexOf("\xFF\xDB");
        noTables[dqt + 1] = char(0xFE);   // the quantisation tables become a comment
        QTest::newRow("quantisation tables gone") << noTables;
    }
    void damagedInputFailsCleanly()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(DecodeJpeg(bytes).isNull());
    }

    // A crash check, chiefly for the sanitizer build: what a damaged scan
    // decodes to is libjpeg's business, so only its size is asserted.
    void crashCheck_scribbledScanReturnsThePictureOrNothing()
    {
        // Bytes scribbled over the scan: libjpeg may or may not notice, but the
        // call returns, and what it returns is the picture or nothing.
        const QByteArray good = TitleBytes();
        const qsizetype scan = good.indexOf("\xFF\xDA") + 20;
        for (int seed = 0; seed < 40; ++seed) {
            QByteArray bad = good;
            quint32 state = 2654435761u * (seed + 1);
            for (int i = 0; i < 8; ++i) {
                state = state * 1664525u + 1013904223u;
                bad[scan + qsizetype(state % quint32(good.size() - scan - 2))] = char(state >> 24);
            }
            const QImage image = DecodeJpeg(bad);
            QVERIFY(image.isNull() || image.size() == QSize(660, 423));
        }
    }
};

QTEST_MAIN(TestJpeg)
#include "ui_jpeg.moc"
