/* The floor of laying track: the least work a section needs on this machine, the stand-in for
 * how fast traxplot could be. It takes the command items traxplot's demo uses (position, then
 * 1 n straights, 2 half straight, 3 n curves, 4 half curve, 5 reversal, 6 position, 7 remember,
 * 8 return, -1 new plan, -2 end) and does only what the sections need, in the arithmetic
 * traxplot uses (long double, stored as float): one sincosl per curve and none per straight,
 * the pixels of each line or arc and of its joint tick on a 320 x 200 byte canvas, and the 8 x 8
 * glyphs of the panel characters that change. No line input and no other text.
 *
 *   sections_floor ITEMS      e.g. "0,0,0,cw,1,100000,3,100000" (gauge S: 20, 40 and 30 degrees)
 */
#define _GNU_SOURCE
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { Width = 320, Height = 200 };
static uint8_t canvas[Height][Width];
volatile unsigned checksum;

static const float StraightLength = 20, CurveRadius = 40, SectionAngle = 30, Mode = 1;
static float deg_to_rad;
static float cx, cy, heading, sign_ccw = 1, remembered_x, remembered_y;
static float counters[4];    /* FS, HS, FC, HC */
static char shown[5][12];    /* the panel's D, FS, HS, FC, HC text as last drawn */
static float shown_value[5]; /* and the values it shows */
static uint64_t spread[256]; /* a glyph row's eight bits as eight bytes of 0 or 1 */
static uint32_t turn_bits = 0xffffffffu;
static long double turn_sin, turn_cos;

/* Items, one at a time. */
static const char* items;
static const char* NextItem(char* buffer, size_t size) {
    if (*items == '\0') return NULL;
    size_t length = strcspn(items, ",");
    if (length >= size) length = size - 1;
    memcpy(buffer, items, length);
    buffer[length] = '\0';
    items += length + (items[length] == ',' ? 1 : 0);
    return buffer;
}
static float NextNumber(void) {
    char buffer[32];
    return NextItem(buffer, sizeof buffer) ? strtof(buffer, NULL) : 0;
}

static void Turn(float heading_rad) {
    uint32_t bits;
    memcpy(&bits, &heading_rad, sizeof bits);
    if (bits == turn_bits) return;
    sincosl(heading_rad, &turn_sin, &turn_cos);
    turn_bits = bits;
}

static void Pixel(long x, long y) {
    if (x >= 0 && x < Width && y >= 0 && y < Height) canvas[y][x] = 3;
}

static void Line(float x1, float y1, float x2, float y2) {
    if ((x1 < -0.5f && x2 < -0.5f) || (x1 >= Width - 0.5f && x2 >= Width - 0.5f) || (y1 < -0.5f && y2 < -0.5f) ||
        (y1 >= Height - 0.5f && y2 >= Height - 0.5f))
        return;
    long ax = lrintf(x1), ay = lrintf(y1), bx = lrintf(x2), by = lrintf(y2);
    long dx = labs(bx - ax), dy = -labs(by - ay), sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1, error = dx + dy;
    for (;;) {
        Pixel(ax, ay);
        if (ax == bx && ay == by) break;
        long twice = 2 * error;
        if (twice >= dy) { error += dy; ax += sx; }
        if (twice <= dx) { error += dx; ay += sy; }
    }
}

static float PointX(long double radius) { return (float)(cx + turn_cos * radius * Mode); }
static float PointY(long double radius) { return (float)(200.0L - (cy + turn_sin * radius)); }

static void JointTick(void) {
    Turn((float)((long double)heading * deg_to_rad));
    Line(PointX(CurveRadius - 2), PointY(CurveRadius - 2), PointX(CurveRadius + 2), PointY(CurveRadius + 2));
}

static int OctantOf(double c, double s) {
    if (s >= 0) return c >= 0 ? (s <= c ? 0 : 1) : (s >= -c ? 2 : 3);
    return c < 0 ? (-s <= -c ? 4 : 5) : (-s >= c ? 6 : 7);
}

/* The midpoint circle's points between two directions (counter-clockwise from the first), in
 * the octants the arc meets only. */
static void Arc(long double from_cos, long double from_sin, long double to_cos, long double to_sin) {
    const long x0 = lrintf(cx), y0 = lrintf(200 - cy), r = lrintf(CurveRadius * Mode);
    const double fc = (double)from_cos, fs = (double)from_sin, tc = (double)to_cos, ts = (double)to_sin;
    const int first = OctantOf(fc, fs), last = OctantOf(tc, ts);
    int active[8], count = 0;
    for (int o = first;; o = (o + 1) & 7) {
        active[count++] = o;
        if (o == last) break;
    }
    long a = r, b = 0, d = 1 - r;
    for (;;) {
        const long offsets[8][2] = {{a, b}, {b, a}, {-b, a}, {-a, b}, {-a, -b}, {-b, -a}, {b, -a}, {a, -b}};
        for (int i = 0; i < count; ++i) {
            const long* offset = offsets[active[i]];
            const double px = (double)offset[0], py = (double)offset[1];
            if (fc * py - fs * px >= 0 && px * ts - py * tc >= 0) Pixel(x0 + offset[0], y0 - offset[1]);
        }
        if (b >= a) break;
        if (d >= 0) { d += 2 - 2 * a; --a; }
        d += 2 * b + 3;
        ++b;
    }
}

/* The glyph of each panel character that changed: 64 pixel stores. */
static void ShowField(int row, int field, float value) {
    char* shown_text = shown[field];
    if (memcmp(&value, &shown_value[field], sizeof value) == 0 && shown_text[0] != '\0') return;
    shown_value[field] = value;
    char text[12] = {0}, digits[12];
    long whole = labs(lrintf(value)), length = 0;
    do {
        digits[length++] = (char)('0' + whole % 10);
        whole /= 10;
    } while (whole > 0 && length < 11);
    for (long i = 0; i < length; ++i) text[i] = digits[length - 1 - i];
    for (int i = 0; i < 11 && (text[i] != '\0' || shown_text[i] != '\0'); ++i) {
        if (text[i] == shown_text[i]) continue;
        /* A made-up pattern per character: the work is the eight 8-byte rows. */
        for (int y = 0; y < 8; ++y) {
            const uint64_t pixels = spread[(uint8_t)(text[i] * 37u + (unsigned)y)] * 3u;
            memcpy(&canvas[row * 8 + y][(33 + i) * 8 % Width], &pixels, sizeof pixels);
        }
    }
    memcpy(shown_text, text, sizeof text);
}
static void ShowPanel(void) {
    ShowField(1, 0, heading);
    for (int i = 0; i < 4; ++i) ShowField(3 + i, 1 + i, counters[i]);
}

static void Straight(float length) {
    Turn((float)((long double)heading * deg_to_rad));
    const float x1 = PointX(CurveRadius), y1 = PointY(CurveRadius);
    cx = (float)(cx - turn_sin * sign_ccw * length * Mode);
    cy = (float)(cy + turn_cos * sign_ccw * length);
    Line(x1, y1, PointX(CurveRadius), PointY(CurveRadius));
    JointTick();
}

static void Curve(float angle) {
    const long double old_cos = turn_cos, old_sin = turn_sin;
    heading = (float)(heading + sign_ccw * angle);
    Turn((float)((long double)heading * deg_to_rad));
    if (sign_ccw > 0) Arc(old_cos, old_sin, turn_cos, turn_sin);
    else Arc(turn_cos, turn_sin, old_cos, old_sin);
    JointTick();
}

static void Normalise(void) {
    if (heading >= 360) heading = (float)(heading - 360.0L);
    else if (heading < 0) heading = (float)(heading + 360.0L);
}

static void Direction(void) {
    char buffer[8];
    NextItem(buffer, sizeof buffer);
    sign_ccw = (strcmp(buffer, "cw") == 0 || strcmp(buffer, "CW") == 0) ? -1 : 1;
}

static void Position(void) {
    const float x = NextNumber(), y = NextNumber();
    heading = NextNumber();
    Direction();
    cx = (float)(((x + 0.25L) * StraightLength + CurveRadius) * Mode);
    cy = (float)(200.0L - ((y + 0.25L) * StraightLength + CurveRadius));
    JointTick();
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: sections_floor ITEMS\n");
        return 2;
    }
    items = argv[1];
    deg_to_rad = (float)(3.1415927f / 180.0L);
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned b = 0; b < 8; ++b)
            if (bits & (0x80u >> b)) spread[bits] |= (uint64_t)1 << (8 * b);
    Position();
    for (;;) {
        char buffer[32];
        if (!NextItem(buffer, sizeof buffer)) break;
        const int command = atoi(buffer);
        if (command == -2) break;
        switch (command) {
            case 1: case 3: {
                const long count = lrintf(NextNumber());
                for (long i = 0; i < count; ++i) {
                    counters[command == 1 ? 0 : 2] += 1;
                    if (command == 1) Straight(StraightLength);
                    else Curve(SectionAngle);
                    ShowPanel();
                }
                if (command == 3) Normalise();
                break;
            }
            case 2: counters[1] += 1; Straight(StraightLength / 2); ShowPanel(); break;
            case 4: counters[3] += 1; Curve(SectionAngle / 2); Normalise(); ShowPanel(); break;
            case 5:
                Turn((float)((long double)heading * deg_to_rad));
                cx = (float)(cx + turn_cos * 2 * CurveRadius * Mode);
                cy = (float)(cy + turn_sin * 2 * CurveRadius);
                sign_ccw = -sign_ccw;
                heading = (float)(heading - 180.0L);
                Normalise();
                break;
            case 6: Position(); break;
            case 7: remembered_x = cx; remembered_y = cy; break;
            case 8: cx = remembered_x; cy = remembered_y; heading = NextNumber(); Direction(); break;
            case -1:
                memset(canvas, 0, sizeof canvas);
                memset(counters, 0, sizeof counters);
                memset(shown, 0, sizeof shown);
                Position();
                break;
            default: break;
        }
    }
    /* The canvas is the result: a checksum keeps the work from being optimised away. */
    unsigned sum = 0;
    for (int y = 0; y < Height; y += 8) sum += canvas[y][y];
    checksum = sum;
    return 0;
}
