// The committed figure and face pictures, as the program embeds them: sizes,
// greys, transparent grounds, and the shapes that tell the cards apart.

#include <QImage>
#include <QSet>
#include <QtTest>
#include <functional>

namespace {

using TDark = std::function<bool(QRgb)>;
// Mid-grey is the dividing line: a smoothed edge pixel of 127 belongs to the figure, one of 128 to
// the ground. This suits opaque cards only, since a clear pixel may be stored as black; the
// buttons are judged by Opaque instead.
const TDark DarkGrey = [](QRgb p) { return qGray(p) < 128; };
const TDark Opaque = [](QRgb p) { return qAlpha(p) >= 128; };

// Grows a null rectangle by one pixel at a time; uniting with a null QRect gives the other one.
// With no dark pixel the result stays null, width 0.
QRect DarkBounds(const QImage& image, const TDark& dark)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (dark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A point of the figure's bounding box, u and v from 0 to 1.
bool DarkAt(const QImage& image, const TDark& dark, QRect box, double u, double v)
{
    // Scaling by width - 1 keeps u = 1 on the last column instead of one past it. In a box 163
    // wide, u = 0.5 gives round(81) = 81, the middle column.
    return dark(image.pixel(box.left() + qRound(u * (box.width() - 1)), box.top() + qRound(v * (box.height() - 1))));
}

struct TProbe {
    double U, V;
    // False means that the point must be ground, so a probe can also demand a gap, such as the
    // middle of the waves.
    bool Dark;
};

struct TFigureCase {
    const char* Name;
    double Aspect;   // height / width of the figure
    // An initializer_list only refers to its elements. They live as long as the table because it
    // is static; a list assigned to this member later would dangle.
    std::initializer_list<TProbe> Probes;
};

// In option order: figure n is the picture of card n - 1.
const TFigureCase Figures[] = {
    {"waves", 0.70, {{0.5, 0.5, false}, {0.02, 0.5, false}, {0.29, 0.02, true}, {0.71, 0.98, true}}},
    {"star", 1.155, {{0.5, 0.5, true}, {0.5, 0.01, true}, {0.5, 0.99, true}, {0.05, 0.05, false}, {0.05, 0.95, false},
                     {0.02, 0.5, false}, {0.01, 0.27, true}}},
    {"square", 1.0, {{0.5, 0.5, true}, {0.02, 0.02, true}, {0.98, 0.98, true}, {0.02, 0.98, true}}},
    {"cross", 1.0, {{0.5, 0.5, true}, {0.1, 0.1, true}, {0.9, 0.9, true}, {0.1, 0.9, true}, {0.5, 0.03, false}, {0.03, 0.5, false}}},
    {"disc", 1.0, {{0.5, 0.5, true}, {0.08, 0.08, false}, {0.92, 0.92, false}, {0.5, 0.02, true}, {0.02, 0.5, true}}},
    {"triangle", 0.866, {{0.5, 0.6, true}, {0.05, 0.05, false}, {0.95, 0.05, false}, {0.02, 0.98, true},
                         {0.98, 0.98, true}, {0.5, 0.02, true}}},
};

struct TFaceCase {
    QSize Picture;
    QSize Button;
};

// Row n - 1 belongs to face n. No button may be smaller than its picture, because the picture is
// looked up inside the button at a centring offset.
const TFaceCase Faces[] = {
    {{48, 50}, {48, 50}}, {{49, 50}, {49, 50}}, {{53, 51}, {53, 51}}, {{49, 50}, {56, 54}},
    {{49, 50}, {49, 50}}, {{48, 50}, {48, 50}}, {{48, 49}, {48, 49}}, {{49, 49}, {49, 49}},
    {{52, 49}, {52, 49}}, {{51, 48}, {51, 48}}, {{50, 49}, {50, 49}}, {{48, 48}, {48, 48}},
};

// Compared exactly, without tolerance, so the cheek points must fall on flat colour.
const QColor Skin(232, 206, 174);

QImage Load(const QString& path)
{
    QImage image(path);
    // Ends the whole run, so callers use the image without a null check.
    if (image.isNull())
        qFatal("no picture %s", qPrintable(path));
    return image;
}

// Small pictures lose the thin tips of the star to smoothing: `slack` allows for it.
void CheckShape(const QImage& image, const TDark& dark, const TFigureCase& figure, double across, QPointF centre,
                double slack)
{
    const QRect box = DarkBounds(image, dark);
    // For a card, 163 across allows 4.26 either way, so 159 to 167 pass. An empty box fails here,
    // which keeps the division below from meeting a zero width.
    QVERIFY2(qAbs(box.width() - across) <= across * 0.02 + 1,
             qPrintable(QStringLiteral("%1 across").arg(box.width())));
    // The waves at 163 wide, with a slack of 0.03, may be 110 to 118 high.
    QVERIFY2(qAbs(box.height() / double(box.width()) - figure.Aspect) < slack,
             qPrintable(QStringLiteral("%1 × %2").arg(box.width()).arg(box.height())));
    // QRectF keeps the half pixels that QRect::center() rounds away: left 38 and width 163 give
    // 119.5.
    const QPointF middle = QRectF(box).center();
    QVERIFY2(qAbs(middle.x() - centre.x()) <= 1.5 && qAbs(middle.y() - centre.y()) <= 1.5,
             qPrintable(QStringLiteral("centred at %1, %2").arg(middle.x()).arg(middle.y())));
    // Probes are placed in the box just found, not in the picture, so a small shift or size error
    // allowed above does not move them off their feature.
    for (const TProbe& p : figure.Probes)
        QVERIFY2(DarkAt(image, dark, box, p.U, p.V) == p.Dark,
                 qPrintable(QStringLiteral("at %1, %2 expected %3").arg(p.U).arg(p.V).arg(p.Dark ? "black" : "ground")));
}

} // namespace

// Pictures go by a number from 1, which forms the resource name and, less one, indexes Figures or
// Faces. The _data functions pass on just that number; the tests look up the rest.
class TestPictureFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figure_pictures_show_their_figure_in_sixteen_greys_data()
    {
        QTest::addColumn<int>("n");
        // The bound must follow the number of rows in Figures, as it indexes the table directly.
        for (int n = 1; n <= 6; ++n)
            QTest::addRow("%d %s", n, Figures[n - 1].Name) << n;
    }
    void figure_pictures_show_their_figure_in_sixteen_greys()
    {
        QFETCH(int, n);
        const QImage card = Load(QStringLiteral(":/figure%1.png").arg(n));
        QCOMPARE(card.size(), QSize(240, 300));
        QVERIFY(!card.hasAlphaChannel());
        // pixel() yields the colour itself even for a palette image, so the set counts colours
        // really used, not palette entries.
        QSet<QRgb> colours;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x)
                colours.insert(card.pixel(x, y));
        QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
        for (QRgb c : colours)
            QVERIFY(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
        QVERIFY(colours.contains(qRgb(0, 0, 0)) && colours.contains(qRgb(255, 255, 255)));
        QCOMPARE(card.pixel(0, 0), qRgb(255, 255, 255));
        // The expected centre is the middle pixel position, (240 - 1) / 2 and (300 - 1) / 2. The
        // call stands last because a failed check inside the helper returns from the helper alone.
        CheckShape(card, DarkGrey, Figures[n - 1], 163, {119.5, 149.5}, 0.03);
    }

    void figure_buttons_are_the_figures_at_a_third_on_a_clear_ground_data()
    {
        figure_pictures_show_their_figure_in_sixteen_greys_data();
    }
    void figure_buttons_are_the_figures_at_a_third_on_a_clear_ground()
    {
        QFETCH(int, n);
        const QImage button = Load(QStringLiteral(":/figurebutton%1.png").arg(n));
        QCOMPARE(button.size(), QSize(72, 90));
        QVERIFY(button.hasAlphaChannel());
        for (QPoint corner : {QPoint(0, 0), QPoint(71, 0), QPoint(0, 89), QPoint(71, 89)})
            QCOMPARE(qAlpha(button.pixel(corner)), 0);
        // Where the figure is, it is black, not grey.
        const QRect box = DarkBounds(button, Opaque);
        // Pixels that are only partly opaque, as on a smoothed edge, are passed over; just those
        // with full alpha must be pure black.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (qAlpha(button.pixel(x, y)) == 255)
                    QCOMPARE(qGray(button.pixel(x, y)), 0);
        // The scale is 0.3, as 72 / 240 and 90 / 300 show, so the figure should be 48.9 across: 47
        // to 50 pass.
        CheckShape(button, Opaque, Figures[n - 1], 163 * 0.3, {35.5, 44.5}, 0.06);
    }

    void faces_are_skin_discs_of_their_sizes_data()
    {
        QTest::addColumn<int>("n");
        for (int n = 1; n <= 12; ++n)
            QTest::addRow("%d", n) << n;
    }
    void faces_are_skin_discs_of_their_sizes()
    {
        QFETCH(int, n);
        const TFaceCase& face = Faces[n - 1];
        const QImage card = Load(QStringLiteral(":/face%1.png").arg(n));
        const QImage button = Load(QStringLiteral(":/facebutton%1.png").arg(n));
        QCOMPARE(card.size(), face.Picture);
        QCOMPARE(button.size(), face.Button);

        const int w = card.width(), h = card.height();
        for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            QCOMPARE(QColor(card.pixel(corner)), QColor(Qt::white));
        // A cheek, clear of every feature, is skin; the rim is darker than skin.
        const QPointF centre(w / 2.0, h / 2.0);
        // Face 1 is 48 × 50: its radius is 24 - 1 = 23 about (24, 25), which puts the left cheek
        // point at (9, 26) and the rim point at (24, 2).
        const double radius = std::min(w, h) / 2.0 - 1.0;
        QCOMPARE(QColor(card.pixel((centre + QPointF(-0.65 * radius, 0.05 * radius)).toPoint())), Skin);
        QCOMPARE(QColor(card.pixel((centre + QPointF(0.65 * radius, 0.05 * radius)).toPoint())), Skin);
        const QRgb rim = card.pixel(int(centre.x()), int(centre.y() - radius));
        // Skin has a grey of 209, so the rim must be below 189.
        QVERIFY2(qGray(rim) < qGray(Skin.rgb()) - 20, qPrintable(QColor(rim).name()));
        // Features are drawn: something dark where the eyes and the mouth are.
        int dark = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dark += qGray(card.pixel(x, y)) < 100;
        QVERIFY2(dark > 20, qPrintable(QString::number(dark)));

        // The button: the same face, centred, on a clear ground.
        const QPoint offset((button.width() - w) / 2, (button.height() - h) / 2);
        const int bw = button.width(), bh = button.height();
        for (QPoint corner : {QPoint(0, 0), QPoint(bw - 1, 0), QPoint(0, bh - 1), QPoint(bw - 1, bh - 1)})
            QCOMPARE(qAlpha(button.pixel(corner)), 0);
        // Picture pixel (x, y) lies at offset + (x, y) in the button. Face 4, 49 × 50 in 56 × 54,
        // has the offset (3, 2); the other faces have (0, 0).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb b = button.pixel(offset + QPoint(x, y));
                // The comparison includes alpha, so a partly clear button pixel could never equal
                // an opaque card pixel.
                if (qAlpha(b) == 255)
                    QCOMPARE(b, card.pixel(x, y));
            }
        QCOMPARE(QColor(button.pixel(offset + QPoint(int(centre.x()), int(centre.y() + radius / 2)))).alpha(), 255);
    }

    // Every face differs from every other in its features, not only in size.
    void no_two_faces_look_alike()
    {
        QList<QImage> features;
        for (int n = 1; n <= 12; ++n) {
            // The middle 40 × 40 of each face, where the features are.
            const QImage card = Load(QStringLiteral(":/face%1.png").arg(n));
            // Cropping about the centre lines up faces of different sizes. For 48 × 50 the centre
            // is (23, 24) and the crop starts at (4, 5). It must stay inside the picture, since
            // copy() fills anything outside with blank pixels.
            features << card.copy(QRect(0, 0, 40, 40).translated(card.rect().center() - QPoint(19, 19)));
        }
        for (int a = 0; a < 12; ++a)
            for (int b = a + 1; b < 12; ++b) {
                int differing = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 40; ++x)
                        differing += qAbs(qGray(features[a].pixel(x, y)) - qGray(features[b].pixel(x, y))) > 60;
                QVERIFY2(differing >= 15, qPrintable(QStringLiteral("faces %1 and %2: %3 pixels differ")
                                                         .arg(a + 1).arg(b + 1).arg(differing)));
            }
    }
};

// The class is defined in a .cpp, so its moc output has to be included after it; otherwise the
// Q_OBJECT members have no definition to link.
QTEST_MAIN(TestPictureFiles)
#include "ui_picture_files.moc"
