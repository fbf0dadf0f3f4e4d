/*
 * Draws every icon and picture of the program with QPainter instead of loading image files. Each
 * drawing function paints in a 100 by 100 box. Render scales that box to a pixmap of a given
 * logical size and device pixel ratio, and MakeIcon collects such pixmaps at several sizes into
 * one QIcon. The Draw functions combine small helpers such as Sheet, Magnifier, Box, Folder and
 * Arrow, and the public functions choose a drawing by index or task.
 */
#include "widgets/Icons.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>
#include <initializer_list>

namespace ts::gui {

namespace {

// Every picture is drawn in a 100 by 100 box and scaled to the pixmap.
using TDraw = std::function<void(QPainter&)>;

const QColor kInk(0x2b, 0x3a, 0x4a);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kPaperBack(0xd6, 0xe4, 0xf3);
const QColor kBlue(0x2f, 0x7f, 0xd8);
const QColor kGreen(0x2e, 0x9d, 0x4a);
const QColor kRed(0xd0, 0x40, 0x2f);
const QColor kAmber(0xe8, 0xa3, 0x3a);
const QColor kFolder(0xf0, 0xb8, 0x4a);
const QColor kFolderDark(0xc9, 0x8e, 0x26);

// The pixel size is the logical size times dpr, and the device pixel ratio set on the pixmap lets
// the painter work in logical units. For example, 24 at 2.0 gives 48 by 48 pixels, drawn with a
// scale of 0.24.
QPixmap Render(int logical, qreal dpr, const TDraw& draw)
{
    QPixmap pixmap(qRound(logical * dpr), qRound(logical * dpr));
    pixmap.setDevicePixelRatio(dpr);
    // The pixmap is cleared first, since a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(logical / 100.0, logical / 100.0);
    draw(painter);
    return pixmap;
}

// Each size is rendered at ratios 1 and 2, so the icon has sharp pixmaps on both normal and
// high-density screens.
QIcon MakeIcon(std::initializer_list<int> sizes, const TDraw& draw)
{
    QIcon icon;
    for (int size : sizes) {
        icon.addPixmap(Render(size, 1.0, draw));
        icon.addPixmap(Render(size, 2.0, draw));
    }
    return icon;
}

QPen Outline(const QColor& color, qreal width)
{
    // Round caps and joins keep the thick strokes of small pictures soft at their ends.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded top-right corner and a few text lines.
void Sheet(QPainter& p, const QRectF& r, const QColor& fill, bool lines = true)
{
    // The fold is 28% of the width: a sheet 46 wide folds 12.88 units.
    const qreal fold = r.width() * 0.28;
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - fold, r.top());
    body.lineTo(r.right(), r.top() + fold);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.setPen(Outline(kInk, 4));
    p.setBrush(fill);
    p.drawPath(body);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(fill.darker(115));
    p.drawPath(corner);
    if (!lines)
        return;
    p.setPen(Outline(kInk.lighter(220), 3.5));
    const qreal left = r.left() + r.width() * 0.18;
    // Up to four lines are drawn below the fold, 12% of the height apart, with every second one
    // shorter; a line closer than 6 units to the bottom ends the loop. For Sheet(QRectF(30, 12,
    // 46, 60)) the lines fall at 32.08, 39.28, 46.48 and 53.68, all above 66.
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + fold + r.height() * 0.12 * (i + 1);
        if (y > r.bottom() - 6)
            break;
        const qreal right = r.right() - r.width() * (i % 2 ? 0.35 : 0.18);
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

// A magnifier: a ring with a tinted glass holding a sieve of dots, and a handle.
void Magnifier(QPainter& p, const QPointF& centre, qreal radius, qreal handleDegrees, bool sieve = true)
{
    const qreal angle = qDegreesToRadians(handleDegrees);
    const QPointF direction(qCos(angle), qSin(angle));
    // The handle starts on the ring and runs out to 2.1 radii; the amber grip covers its outer
    // part, from 1.45 radii.
    const QPointF handleStart = centre + direction * radius;
    const QPointF handleEnd = centre + direction * (radius * 2.1);
    p.setPen(Outline(kInk, radius * 0.55));
    p.drawLine(handleStart, handleEnd);
    p.setPen(Outline(kAmber.darker(140), radius * 0.32));
    p.drawLine(centre + direction * (radius * 1.45), handleEnd);

    // The gradient's centre is moved up and to the left, which gives a highlight on the glass.
    QRadialGradient glass(centre - QPointF(radius, radius) * 0.35, radius * 1.4);
    glass.setColorAt(0, QColor(255, 255, 255, 230));
    glass.setColorAt(1, QColor(0x9c, 0xc8, 0xf2, 200));
    p.setBrush(glass);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, radius, radius);
    if (sieve) {
        // save and restore keep the clip to the dots alone.
        p.save();
        QPainterPath clip;
        clip.addEllipse(centre, radius * 0.82, radius * 0.82);
        p.setClipPath(clip);
        p.setBrush(kBlue);
        const qreal pitch = radius * 0.42;
        const qreal dot = radius * 0.09;
        // The grid of dots covers the ring's whole square; the clip to 0.82 radii trims it to a
        // disc inside the rim.
        for (qreal y = centre.y() - radius; y <= centre.y() + radius; y += pitch)
            for (qreal x = centre.x() - radius; x <= centre.x() + radius; x += pitch)
                p.drawEllipse(QPointF(x, y), dot, dot);
        p.restore();
    }
    // The rim is drawn last, over the glass and the dots.
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(kInk, radius * 0.22));
    p.drawEllipse(centre, radius, radius);
}

void CheckMark(QPainter& p, const QRectF& r, const QColor& color = kGreen, qreal width = 9)
{
    p.setPen(Outline(color, width));
    p.setBrush(Qt::NoBrush);
    // The three points are fractions of r, so the mark fits any box.
    const QPointF points[] = {
        {r.left() + r.width() * 0.1, r.top() + r.height() * 0.55},
        {r.left() + r.width() * 0.4, r.top() + r.height() * 0.85},
        {r.left() + r.width() * 0.92, r.top() + r.height() * 0.15},
    };
    p.drawPolyline(points, 3);
}

void Box(QPainter& p, const QRectF& r, bool checked)
{
    p.setPen(Outline(kInk, 4));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, r.width() * 0.15, r.width() * 0.15);
    // The mark is inset, more at the left than at the right, and its stroke is a fifth of the box
    // width.
    if (checked)
        CheckMark(p, r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.1, -r.height() * 0.15),
                  kGreen, r.width() * 0.2);
}

void Folder(QPainter& p, const QRectF& r)
{
    QPainterPath back;
    back.moveTo(r.left(), r.top() + r.height() * 0.15);
    back.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.15);
    back.lineTo(r.left() + r.width() * 0.46, r.top() + r.height() * 0.28);
    back.lineTo(r.right(), r.top() + r.height() * 0.28);
    back.lineTo(r.bottomRight());
    back.lineTo(r.bottomLeft());
    back.closeSubpath();
    p.setPen(Outline(kInk, 4));
    p.setBrush(kFolderDark);
    p.drawPath(back);
    // The folder's front covers the lower 62% in a gradient, leaving the back's tab visible above
    // it.
    QLinearGradient front(r.topLeft(), r.bottomLeft());
    front.setColorAt(0, kFolder.lighter(120));
    front.setColorAt(1, kFolder);
    p.setBrush(front);
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.38, r.width(), r.height() * 0.62));
}

void Envelope(QPainter& p, const QRectF& r)
{
    p.setPen(Outline(kInk, 4));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 4, 4);
    p.setBrush(kPaperBack);
    const QPointF flap[] = {r.topLeft(), {r.center().x(), r.top() + r.height() * 0.58}, r.topRight()};
    p.drawPolygon(flap, 3);
}

void Triangle(QPainter& p, const QPointF& a, const QPointF& b, const QPointF& c, const QColor& color)
{
    p.setPen(Outline(color.darker(140), 4));
    p.setBrush(color);
    const QPointF points[] = {a, b, c};
    p.drawPolygon(points, 3);
}

// A thick arrow from a to b.
void Arrow(QPainter& p, const QPointF& a, const QPointF& b, const QColor& color, qreal width)
{
    const QLineF line(a, b);
    // The head is 1.9 times the width long: an arrow 18 wide gets a head 34.2 long.
    const qreal head = width * 1.9;
    const QLineF back = QLineF(b, a);
    // The shaft ends a head length short of b; the triangle drawn after it covers the joint.
    QLineF shaft(a, back.pointAt(head / line.length()));
    p.setPen(Outline(color, width));
    p.drawLine(shaft);
    QLineF side = back;
    side.setLength(head);
    QLineF left = side;
    // The sides of the head run back from b at 35 degrees on either side of the shaft.
    left.setAngle(side.angle() + 35);
    QLineF right = side;
    right.setAngle(side.angle() - 35);
    Triangle(p, b, left.p2(), right.p2(), color);
}

void Floppy(QPainter& p, const QRectF& r)
{
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - r.width() * 0.15, r.top());
    body.lineTo(r.right(), r.top() + r.height() * 0.15);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.setPen(Outline(kInk, 4));
    p.setBrush(kBlue);
    p.drawPath(body);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5, r.width() * 0.6, r.height() * 0.5));
    p.setBrush(kPaperBack);
    p.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.45, r.height() * 0.3));
}

void Lightning(QPainter& p, const QPointF& at, qreal size)
{
    const QPointF points[] = {
        at + QPointF(size * 0.15, 0),       at + QPointF(size * 0.6, 0),
        at + QPointF(size * 0.4, size * 0.4), at + QPointF(size * 0.75, size * 0.4),
        at + QPointF(size * 0.2, size),      at + QPointF(size * 0.35, size * 0.55),
        at + QPointF(0, size * 0.55),
    };
    p.setPen(Outline(kAmber.darker(150), 3));
    p.setBrush(kAmber);
    // Seven points outline the bolt within a square of size by size, starting at at.
    p.drawPolygon(points, 7);
}

void DrawApplication(QPainter& p)
{
    p.save();
    // The back sheet is tilted by -10 degrees about (30, 40); save and restore keep the front
    // sheet and the magnifier upright.
    p.translate(30, 40);
    p.rotate(-10);
    Sheet(p, QRectF(-22, -32, 46, 60), kPaperBack);
    p.restore();
    Sheet(p, QRectF(30, 12, 46, 60), kPaper);
    Magnifier(p, QPointF(58, 58), 20, 45);
}

// The frames sweep the magnifier once round a sheet.
void DrawAnimationFrame(QPainter& p, int frame, int frames)
{
    Sheet(p, QRectF(26, 10, 48, 66), kPaper, false);
    // Frame 0 is at -π/2, which points straight up because y grows downward. The magnifier
    // therefore starts at (46, 28) and moves clockwise by 2π/frames each frame.
    const qreal angle = 2 * M_PI * frame / frames - M_PI / 2;
    const QPointF centre(46 + 16 * qCos(angle), 44 + 16 * qSin(angle));
    Magnifier(p, centre, 26, 45, false);
}

void DrawNextBack(QPainter& p, int index)
{
    // Indices 0 and 1 are green arrows pointing left and right; 2 to 4 are a red square, two blue
    // bars and a green triangle. Other indices draw nothing, but NextBackGlyph passes only 0 to 4.
    switch (index) {
    case 0:
        Arrow(p, QPointF(88, 50), QPointF(12, 50), kGreen, 18);
        break;
    case 1:
        Arrow(p, QPointF(12, 50), QPointF(88, 50), kGreen, 18);
        break;
    case 2:
        p.setPen(Outline(kRed.darker(140), 5));
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(16, 16, 68, 68), 10, 10);
        break;
    case 3:
        p.setPen(Outline(kBlue.darker(140), 5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(20, 14, 22, 72), 5, 5);
        p.drawRoundedRect(QRectF(58, 14, 22, 72), 5, 5);
        break;
    case 4:
        Triangle(p, QPointF(22, 12), QPointF(88, 50), QPointF(22, 88), kGreen);
        break;
    }
}

void DrawToolbar(QPainter& p, int index)
{
    switch (index) {
    case 0: // run
        p.setPen(Outline(kGreen.darker(140), 5));
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(50, 50), 42, 42);
        Triangle(p, QPointF(38, 28), QPointF(72, 50), QPointF(38, 72), kPaper);
        break;
    case 1: // select
        Box(p, QRectF(18, 18, 64, 64), true);
        break;
    case 2: // select copies
        Sheet(p, QRectF(8, 6, 44, 58), kPaperBack);
        Sheet(p, QRectF(30, 20, 44, 58), kPaper);
        CheckMark(p, QRectF(48, 52, 46, 42), kGreen, 11);
        break;
    case 3: // select automatically
        Box(p, QRectF(10, 26, 60, 60), true);
        Lightning(p, QPointF(60, 6), 36);
        break;
    case 4: // select all
    case 5: // select none
        for (int row = 0; row < 3; ++row) {
            const qreal y = 8 + row * 30;
            // Index 4 draws the boxes checked; index 5 draws them empty.
            Box(p, QRectF(8, y, 24, 24), index == 4);
            p.setPen(Outline(kInk.lighter(200), 6));
            p.drawLine(QPointF(42, y + 12), QPointF(92, y + 12));
        }
        break;
    case 6: // invert
        Box(p, QRectF(6, 10, 38, 38), true);
        Box(p, QRectF(56, 52, 38, 38), false);
        Arrow(p, QPointF(54, 22), QPointF(86, 40), kBlue, 8);
        Arrow(p, QPointF(46, 78), QPointF(14, 60), kBlue, 8);
        break;
    case 7: // save result
        Floppy(p, QRectF(12, 12, 76, 76));
        break;
    case 8: // restore-select
        Folder(p, QRectF(6, 14, 80, 66));
        CheckMark(p, QRectF(42, 46, 52, 46), kGreen, 12);
        break;
    case 9: // mail show
        Envelope(p, QRectF(8, 22, 84, 58));
        break;
    }
}

void DrawPageTop(QPainter& p, int task)
{
    // Tasks 1 to 5 have their own pictures; any other number gets the default: a sheet, a slanted
    // stroke and an amber star.
    switch (task) {
    case 1: // search
        DrawApplication(p);
        break;
    case 2: // results
        Sheet(p, QRectF(14, 8, 60, 80), kPaper, false);
        for (int row = 0; row < 4; ++row) {
            const qreal y = 34 + row * 13;
            p.setPen(Outline(row < 2 ? kBlue : kGreen, 6));
            p.drawLine(QPointF(26, y), QPointF(60, y));
        }
        Box(p, QRectF(58, 58, 34, 34), true);
        break;
    case 3: // action
        Sheet(p, QRectF(6, 10, 44, 58), kPaper);
        Folder(p, QRectF(52, 44, 44, 40));
        Arrow(p, QPointF(30, 80), QPointF(62, 56), kBlue, 9);
        break;
    case 4: // restore
        Folder(p, QRectF(6, 36, 66, 56));
        Sheet(p, QRectF(62, 6, 32, 42), kPaper, false);
        Arrow(p, QPointF(70, 58), QPointF(36, 62), kGreen, 10);
        break;
    case 5: // mail
        Envelope(p, QRectF(6, 12, 66, 46));
        Envelope(p, QRectF(26, 42, 66, 46));
        break;
    default: // generic and wizard
        Sheet(p, QRectF(12, 18, 54, 72), kPaper);
        p.setPen(Outline(kInk, 8));
        p.drawLine(QPointF(44, 66), QPointF(82, 28));
        p.setPen(Outline(kAmber, 6));
        for (int ray = 0; ray < 4; ++ray) {
            // Four lines through the centre, 45 degrees apart, make an eight-pointed star.
            const qreal a = ray * M_PI / 4;
            p.drawLine(QPointF(84 + 6 * qCos(a), 22 + 6 * qSin(a)), QPointF(84 - 6 * qCos(a), 22 - 6 * qSin(a)));
        }
        break;
    }
}

} // namespace

QIcon ApplicationIcon()
{
    return MakeIcon({16, 24, 32, 48, 64, 128, 256}, DrawApplication);
}

QIcon NextBackGlyph(int index)
{
    // Any index outside 0 to 4 gives a null icon.
    if (index < 0 || index > 4)
        return {};
    return MakeIcon({16, 24, 32}, [index](QPainter& p) { DrawNextBack(p, index); });
}

QIcon ToolbarIcon(int index)
{
    // Any index outside 0 to 9, the cases of DrawToolbar, gives a null icon.
    if (index < 0 || index > 9)
        return {};
    return MakeIcon({16, 24, 32, 38, 48}, [index](QPainter& p) { DrawToolbar(p, index); });
}

QPixmap PageTopPicture(int task)
{
    // This makes a single pixmap at the highest ratio among the system's screens, never below 1;
    // without a QGuiApplication the ratio is 1.
    const qreal dpr = qGuiApp ? qMax<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0;
    return Render(48, dpr, [task](QPainter& p) { DrawPageTop(p, task); });
}

QList<QIcon> AnimationFrames()
{
    // Thirteen frames, each at 16 and 32 pixels, make one turn of the magnifier.
    constexpr int kFrames = 13;
    QList<QIcon> frames;
    for (int frame = 0; frame < kFrames; ++frame)
        frames.append(MakeIcon({16, 32}, [frame](QPainter& p) { DrawAnimationFrame(p, frame, kFrames); }));
    return frames;
}

} // namespace ts::gui
