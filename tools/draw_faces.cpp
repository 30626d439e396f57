#include "pictures.h"

#include <QPainter>
#include <QPainterPath>

// The twelve schematic faces of the emotions exercise: a skin-coloured disc
// with dot eyes, a nose dash, brows and a mouth. Each face is a card picture on
// white and a button picture whose ground outside the disc is transparent.
//
// Features are placed on a face of radius 23 centred on the origin (x to the
// viewer's right, y down) and scaled to each picture's own disc. Every picture
// is drawn again at twice the size (@2x) for high-density screens.

namespace {

const QColor Skin(232, 206, 174);
const QColor Outline(140, 112, 88);
const QColor Ink(52, 34, 26);

constexpr double Thin = 1.2;
constexpr double Thick = 2.5;
constexpr double MouthWidth = 1.6;
constexpr double EyeRadius = 1.7;
constexpr double Design = 23.0;   // the radius the features are placed on

class TFacePen
{
public:
    explicit TFacePen(QPainter& p) : P(p) {}

    void Line(QPointF a, QPointF b, double width = Thin)
    {
        P.setPen(Stroke(width));
        P.setBrush(Qt::NoBrush);
        P.drawLine(a, b);
    }
    void Curve(QPointF a, QPointF control, QPointF b, double width = Thin)
    {
        QPainterPath path(a);
        path.quadTo(control, b);
        Path(path, width);
    }
    void Curve(QPointF a, QPointF c1, QPointF c2, QPointF b, double width = Thin)
    {
        QPainterPath path(a);
        path.cubicTo(c1, c2, b);
        Path(path, width);
    }
    void Broken(std::initializer_list<QPointF> points, double width = MouthWidth)
    {
        QPainterPath path(*points.begin());
        for (auto it = points.begin() + 1; it != points.end(); ++it)
            path.lineTo(*it);
        Path(path, width);
    }
    void Dot(QPointF centre, double radius = EyeRadius)
    {
        P.setPen(Qt::NoPen);
        P.setBrush(Ink);
        P.drawEllipse(centre, radius, radius);
    }
    // The lower half of a dot, under a lowered lid.
    void HalfDot(QPointF centre, double radius = EyeRadius + 0.3)
    {
        P.setPen(Qt::NoPen);
        P.setBrush(Ink);
        P.drawPie(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 180 * 16, 180 * 16);
    }
    // Both eyes as dots, mirrored about the nose.
    void Eyes(double y, double x = 8.0)
    {
        Dot({-x, y});
        Dot({x, y});
    }
    void Nose() { Line({0.0, 1.0}, {0.0, 5.5}, Thin); }
    // A brow given by the viewer's left one; the right one is its mirror.
    void LineBrows(QPointF outer, QPointF inner, double width)
    {
        Line(outer, inner, width);
        Line(Mirror(outer), Mirror(inner), width);
    }
    void ArchBrows(QPointF outer, QPointF top, QPointF inner, double width = Thin)
    {
        Curve(outer, top, inner, width);
        Curve(Mirror(outer), Mirror(top), Mirror(inner), width);
    }
    static QPointF Mirror(QPointF q) { return {-q.x(), q.y()}; }

private:
    QPen Stroke(double width) const { return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }
    void Path(const QPainterPath& path, double width)
    {
        P.setPen(Stroke(width));
        P.setBrush(Qt::NoBrush);
        P.drawPath(path);
    }
    QPainter& P;
};

// Index 0: calm, nothing moves.
void Indifferent(TFacePen& f)
{
    f.LineBrows({-12.0, -7.2}, {-4.0, -7.2}, Thick);
    f.Eyes(-4.2);
    f.Broken({{-7.0, 12.0}, {7.0, 12.0}});
}

// Index 1: brows pulled down to the nose with two creases between them.
void Angry(TFacePen& f)
{
    f.LineBrows({-13.0, -11.0}, {-4.0, -7.0}, 2.0);
    f.Line({-1.5, -10.5}, {-1.5, -6.0}, 1.0);
    f.Line({1.5, -10.5}, {1.5, -6.0}, 1.0);
    f.Eyes(-5.4);
    f.Broken({{-7.0, 12.0}, {7.0, 12.0}});
}

// Index 2: a small smile, its right end a little higher.
void ShyJoy(TFacePen& f)
{
    f.ArchBrows({-12.0, -7.0}, {-8.0, -11.5}, {-4.0, -7.0});
    f.Eyes(-4.0);
    f.Curve({-8.0, 10.0}, {0.0, 16.0}, {8.0, 8.5}, MouthWidth);
}

// Index 3: brows as short dashes high up, lids lowered over the pupils.
void Unwell(TFacePen& f)
{
    f.LineBrows({-10.5, -13.0}, {-5.5, -13.0}, Thick);
    for (double x : {-8.0, 8.0}) {
        f.Line({x - 3.5, -4.5}, {x + 3.5, -4.5}, Thin);
        f.HalfDot({x, -4.5});
    }
    f.Curve({-7.0, 13.5}, {0.0, 8.0}, {7.0, 13.5}, MouthWidth);
}

// Index 4: heavy brows leaning gently to the nose, sitting on the eyes.
void Cross(TFacePen& f)
{
    f.LineBrows({-12.5, -8.3}, {-3.5, -5.9}, Thick);
    f.Eyes(-4.0);
    f.Broken({{-7.0, 12.0}, {7.0, 12.0}});
}

// Index 5: high brows, cheeks pushing the lower lids up, the widest smile.
void StormyJoy(TFacePen& f)
{
    f.ArchBrows({-12.5, -10.5}, {-8.0, -17.0}, {-3.5, -10.5});
    f.Eyes(-5.2);
    f.Curve({-10.5, -2.0}, {-8.0, -4.8}, {-5.5, -2.0}, Thin);
    f.Curve({10.5, -2.0}, {8.0, -4.8}, {5.5, -2.0}, Thin);
    f.Curve({-13.5, 7.5}, {0.0, 23.0}, {13.5, 7.5}, MouthWidth);
}

// Index 6: brows slanting steeply to the nose, a wide flat frown.
void Furious(TFacePen& f)
{
    f.LineBrows({-12.5, -12.5}, {-2.5, -6.2}, 2.7);
    f.Eyes(-3.8);
    f.Curve({-11.5, 14.5}, {0.0, 9.0}, {11.5, 14.5}, MouthWidth);
}

// Index 7: calm brows, mouth turned down.
void Sad(TFacePen& f)
{
    f.LineBrows({-12.0, -7.2}, {-4.0, -7.2}, Thick);
    f.Eyes(-4.2);
    f.Curve({-7.0, 14.0}, {0.0, 7.5}, {7.0, 14.0}, MouthWidth);
}

// Index 8: arches peaking near the nose, a lopsided smile.
void Merry(TFacePen& f)
{
    f.Curve({-13.0, -5.5}, {-10.0, -7.5}, {-5.0, -14.5}, {-3.0, -9.5}, Thin);
    f.Curve({13.0, -5.5}, {10.0, -7.5}, {5.0, -14.5}, {3.0, -9.5}, Thin);
    f.Eyes(-4.0);
    f.Curve({-8.5, 11.0}, {-1.0, 17.0}, {9.5, 6.0}, MouthWidth);
}

// Index 9: brows raised at their inner ends, a short frown.
void Sorrow(TFacePen& f)
{
    f.LineBrows({-12.5, -6.6}, {-3.5, -11.0}, Thin);
    f.Eyes(-6.5);
    f.Curve({-5.0, 14.0}, {0.0, 9.5}, {5.0, 14.0}, MouthWidth);
}

// Index 10: one brow down, the other flat on its eye, a crooked hooked mouth.
void Sceptic(TFacePen& f)
{
    f.Line({-12.5, -10.5}, {-4.0, -6.8}, 2.0);
    f.Line({5.5, -6.3}, {10.5, -6.3}, 2.0);
    f.Eyes(-4.0);
    f.Broken({{-8.0, 13.0}, {4.0, 11.0}, {6.5, 9.5}, {7.5, 7.0}});
}

// Index 11: short brows steeply raised inside, running into the eyes.
void DeepSorrow(TFacePen& f)
{
    f.LineBrows({-8.5, -5.0}, {-4.0, -11.5}, 1.6);
    f.Eyes(-4.6, 8.5);
    f.Curve({-4.0, 14.0}, {0.0, 10.5}, {4.0, 14.0}, MouthWidth);
}

struct TFace {
    int Width, Height;
    void (*Features)(TFacePen&);
};

// In option order; picture n is face n - 1.
constexpr TFace Faces[] = {
    {48, 50, Indifferent}, {49, 50, Angry},     {53, 51, ShyJoy},   {49, 50, Unwell},
    {49, 50, Cross},       {48, 50, StormyJoy}, {48, 49, Furious},  {49, 49, Sad},
    {52, 49, Merry},       {51, 48, Sorrow},    {50, 49, Sceptic},  {48, 48, DeepSorrow},
};

// The one button picture that is larger than its face.
constexpr int WideButton = 3;
constexpr QSize WideButtonSize(56, 54);

// The face alone, on a transparent ground.
QImage Face(const TFace& face, int scale)
{
    QImage image(face.Width * scale, face.Height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const double radius = std::min(face.Width, face.Height) / 2.0 - 1.0;
    p.translate(face.Width / 2.0, face.Height / 2.0);
    p.setPen(QPen(Outline, 1.0));
    p.setBrush(Skin);
    p.drawEllipse(QPointF(0, 0), radius, radius);
    p.scale(radius / Design, radius / Design);
    TFacePen pen(p);
    pen.Nose();
    face.Features(pen);
    return image;
}

// `size` and the margin round the face in 1× pixels, so the @2x picture keeps
// the face at the same place.
QImage OnGround(const QImage& face, QSize size, int scale, const QColor& ground)
{
    QImage image(size * scale, QImage::Format_ARGB32);
    image.fill(ground);
    QPainter p(&image);
    p.drawImage((size.width() - face.width() / scale) / 2 * scale, (size.height() - face.height() / scale) / 2 * scale,
                face);
    return image;
}

} // namespace

void AddFacePictures(TPictureSet& set)
{
    for (int scale : {1, 2}) {
        for (int i = 0; i < 12; ++i) {
            const QImage face = Face(Faces[i], scale);
            const QSize size(Faces[i].Width, Faces[i].Height);
            const QString n = QString::number(i + 1);
            set.push_back({PictureName(QStringLiteral("face") + n, scale, "png"),
                           PngBytes(OnGround(face, size, scale, Qt::white).convertToFormat(QImage::Format_RGB32))});
            const QSize button = i == WideButton ? WideButtonSize : size;
            set.push_back({PictureName(QStringLiteral("facebutton") + n, scale, "png"),
                           PngBytes(OnGround(face, button, scale, Qt::transparent))});
        }
    }
}
