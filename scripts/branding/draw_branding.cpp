// Draws the brand pictures in assets/branding. Run once by hand when they
// change (see draw_branding.sh); the PNGs are committed.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// The near hill and the mark both take this colour, so changing it alters both pictures; ink is
// used just for the plane and its trail.
const QColor accent(0x4D, 0x7C, 0xF6);
const QColor accentLight(0x7C, 0x9D, 0xFF);
const QColor ink(0x23, 0x27, 0x2E);

// The mark: a rounded accent square holding a white folded letter whose flap
// forms a chevron, with a spark at its corner. 120 px, shown at 30 × 30.
QImage drawMark()
{
    const int size = 120;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, accentLight);
    // darker(115) divides the HSV value by 1.15, so the accent's 246 falls to about 214 in the
    // bottom right corner.
    fill.setColorAt(1, accent.darker(115));
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, size, size), 32, 32);
    p.fillPath(square, fill);

    QPen pen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Spans x 26 to 94 and y 36 to 84, which centres it on (60, 60), the middle of the square. The
    // flap is placed relative to it: from (30, 42) down to (60, 66) and up to (90, 42).
    const QRectF letter(26, 36, 68, 48);
    p.drawRoundedRect(letter, 8, 8);
    QPainterPath flap;
    flap.moveTo(letter.left() + 4, letter.top() + 6);
    flap.lineTo(letter.center().x(), letter.top() + 30);
    flap.lineTo(letter.right() - 4, letter.top() + 6);
    p.drawPath(flap);

    // Without this the 9 px white pen would still be active and widen the spark by 4.5 px all
    // round.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(94, 32), 9, 9);
    return image;
}

// The empty-inbox greeting: a calm horizon with a rising sun, two hills and a
// paper plane gliding home. 480 × 320, transparent around the scene.
QImage drawInboxZero()
{
    const int width = 480;
    const int height = 320;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath scene;
    // The radius is half the 280 px height, so both ends are semicircles. The clip has to be set
    // before the sky and hills, which are painted across the full image width.
    scene.addRoundedRect(QRectF(40, 20, 400, 280), 140, 140);
    p.setClipPath(scene);

    QLinearGradient sky(0, 20, 0, 300);
    sky.setColorAt(0, QColor(0xE6, 0xEC, 0xFD));
    sky.setColorAt(1, QColor(0xFB, 0xF3, 0xE8));
    p.fillRect(image.rect(), sky);

    // The gradient radius of 70 exceeds the disc's 58, so the rim gets only about 83% of the way
    // to the outer colour. The hills come later and cover the sun's lower part.
    QRadialGradient sun(QPointF(240, 190), 70);
    sun.setColorAt(0, QColor(0xF6, 0xC7, 0x7A));
    sun.setColorAt(1, QColor(0xF3, 0xA9, 0x6B));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(240, 190), 58, 58);

    QPainterPath farHill;
    farHill.moveTo(0, 230);
    farHill.cubicTo(120, 180, 220, 240, 300, 215);
    farHill.cubicTo(380, 190, 440, 205, 480, 200);
    farHill.lineTo(480, 320);
    farHill.lineTo(0, 320);
    p.fillPath(farHill, QColor(0xA9, 0xBC, 0xEF));

    QPainterPath nearHill;
    nearHill.moveTo(0, 270);
    nearHill.cubicTo(140, 235, 260, 285, 480, 245);
    nearHill.lineTo(480, 320);
    nearHill.lineTo(0, 320);
    p.fillPath(nearHill, accent);
    // The plane and trail are drawn unclipped, though they fit at present: the tip (372, 64) lies
    // 120 px from (300, 160), the centre of the right end, whose radius is 140.
    p.setClipping(false);

    QPainterPath plane;
    plane.moveTo(300, 92);
    plane.lineTo(372, 64);
    plane.lineTo(346, 128);
    plane.lineTo(330, 104);
    plane.closeSubpath();
    p.fillPath(plane, Qt::white);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(plane);
    p.drawLine(QPointF(330, 104), QPointF(372, 64));

    QPen trail(ink, 3, Qt::DashLine, Qt::RoundCap);
    // Dash lengths count in pen widths: 6 px dashes and 12 px gaps at width 3, before the round
    // caps lengthen each dash.
    trail.setDashPattern({2, 4});
    p.setPen(trail);
    QPainterPath path;
    path.moveTo(296, 100);
    // The two curves join smoothly at (190, 96) because the control points around it, (230, 80)
    // and (160, 108), lie on one line through it.
    path.cubicTo(250, 120, 230, 80, 190, 96);
    path.cubicTo(160, 108, 150, 90, 130, 92);
    p.drawPath(path);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_branding <assets/branding folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // save() does not create the folder, so it must exist. If the mark cannot be saved, && skips
    // the second picture and the exit code is 1.
    const bool saved = drawMark().save(folder + QStringLiteral("/fenro-mark.png"))
                       && drawInboxZero().save(folder + QStringLiteral("/inbox-zero.png"));
    return saved ? 0 : 1;
}
