#pragma once
// Drawing: ports, pens, patterns and transfer modes, colours, rectangles, lines,
// polygons, clipping by rectangles and text in the built-in bitmap font, in the
// manner of the classic toolbox the system was written for.
//
// Every call draws into the current port (SetPort). A port has its own coordinates
// (portRect); its drawing lands on the raster attached to it, if any, and is
// recorded into the picture open on it, if any (platform/pictures.h). A window's
// port has no raster: what a window shows is the pictures it holds, replayed into a
// raster of their size whenever someone looks (a test, a PNG, a front end).
//
// The pen hangs below and to the right of its location: a line from A to B paints
// every pixel the pen's rectangle covers on its way. A pattern is 8 x 8 bits aligned
// on the port's coordinates; in the pattern modes a set bit takes the foreground
// colour (patCopy, patOr), inverts the pixel (patXor) or takes the background colour
// (patBic); a clear bit takes the background colour in patCopy and leaves the pixel
// alone otherwise. Text draws its dots in the foreground colour (srcOr), and with
// srcCopy the rest of each character's cell in the background colour. While the pen
// is hidden (HidePen; OpenPicture hides it) nothing reaches the raster, but the
// picture still records.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/raster.h"

namespace plat {

struct WindowRecord;
struct Picture;
using PicHandle = Picture*;

// Transfer modes.
inline constexpr int16_t srcCopy = 0;
inline constexpr int16_t srcOr = 1;
inline constexpr int16_t srcXor = 2;
inline constexpr int16_t srcBic = 3;
inline constexpr int16_t patCopy = 8;
inline constexpr int16_t patOr = 9;
inline constexpr int16_t patXor = 10;
inline constexpr int16_t patBic = 11;

struct Pattern {
  uint8_t rows[8] = {};
  bool Bit(int32_t h, int32_t v) const { return (rows[v & 7] >> (7 - (h & 7))) & 1; }
  bool operator==(const Pattern&) const = default;
};
inline constexpr Pattern kBlackPattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
inline constexpr Pattern kWhitePattern{{0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr Pattern kGrayPattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
inline constexpr Pattern kLightGrayPattern{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
inline constexpr Pattern kDarkGrayPattern{{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};

inline constexpr RGBColor kBlackColor{0, 0, 0};
inline constexpr RGBColor kWhiteColor{0xFFFF, 0xFFFF, 0xFFFF};

struct PenState {
  LongPoint location;
  int16_t width = 1, height = 1;
  int16_t mode = patCopy;
  Pattern pattern = kBlackPattern;
};

// A clip that lets everything through.
inline constexpr LongRect kWideOpen{-(1 << 30), -(1 << 30), (1 << 30) - 1, (1 << 30) - 1};

struct GrafPort {
  LongRect portRect;            // the port's coordinates
  Raster* raster = nullptr;     // pixel (x, y) is the point (portRect.left + x, portRect.top + y); null: none
  LongRect clip = kWideOpen;
  PenState pen;
  int penLevel = 0;             // drawing reaches the raster while it is 0 or more
  RGBColor fore = kBlackColor, back = kWhiteColor;
  int16_t textFont = 0, textSize = 12, textFace = 0, textMode = srcOr;
  PicHandle recording = nullptr;   // the picture open on this port
};
using GrafPtr = GrafPort*;

// A polygon: its vertices in order. Framing draws the lines between consecutive
// vertices (repeat the first to close it); painting fills its inside (even-odd).
struct Polygon {
  std::vector<LongPoint> points;
  LongRect Bounds() const;
};
using PolyHandle = Polygon*;

// Ports. The screen port, which has no raster, is current at first.
GrafPtr GetPort();
void SetPort(GrafPtr port);
GrafPtr ScreenPort();
// The port of a window, made on first use; its portRect follows the window's size.
GrafPtr GetWindowPort(WindowRecord* w);
// A window going away: its port is no longer current nor recording.
void ForgetWindowPort(WindowRecord* w);
// A port that draws onto raster, whose pixel (0, 0) is the point topLeft of the port.
GrafPort RasterPort(Raster* raster, LongPoint topLeft = {});
// The current port, restored when it goes out of scope.
class SavedPort {
 public:
  SavedPort() : port_(GetPort()) {}
  ~SavedPort() { SetPort(port_); }
  SavedPort(const SavedPort&) = delete;
  SavedPort& operator=(const SavedPort&) = delete;

 private:
  GrafPtr port_;
};

// The pen.
void MoveTo(int32_t h, int32_t v);
void Move(int32_t dh, int32_t dv);
void LineTo(int32_t h, int32_t v);
void Line(int32_t dh, int32_t dv);
LongPoint GetPen();
void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern& pattern);
void PenNormal();                 // 1 x 1, patCopy, black pattern
void HidePen();
void ShowPen();
PenState GetPenState();
void SetPenState(const PenState& state);

// Colours.
void RGBForeColor(const RGBColor& c);
void RGBBackColor(const RGBColor& c);
RGBColor GetForeColor();
RGBColor GetBackColor();

// Rectangles, with the pen (its size, pattern and mode) or as said.
void FrameRect(const LongRect& r);        // the outline inside r, pen-sized
void PaintRect(const LongRect& r);
void EraseRect(const LongRect& r);        // the background colour
void FillRect(const LongRect& r, const Pattern& pattern);   // the pattern in patCopy

// Polygons, with the pen.
void FramePoly(const Polygon& poly);
void PaintPoly(const Polygon& poly);
void OffsetPoly(Polygon* poly, int32_t dh, int32_t dv);

// Clipping: drawing is limited to the clip rectangle.
void ClipRect(const LongRect& r);
LongRect GetClip();

// Text, in the built-in bitmap font (platform/bitmap_font.h), Mac Roman bytes, the
// pen's location being the baseline's left end; the pen moves to the text's end.
void TextFont(int16_t font);
void TextSize(int16_t size);
void TextFace(int16_t face);
void TextMode(int16_t mode);
void DrawString(std::string_view text);
int32_t StringWidth(std::string_view text);   // in the current port's size
struct FontInfo {
  int16_t ascent, descent, widMax, leading;
};
FontInfo GetFontInfo();

// The last error of drawing: kPictureTooLarge when the picture open on the current
// port outgrew what the system allows; 0 otherwise.
inline constexpr int kPictureTooLarge = -149;
int QDError();

// ---------------------------------------------------------------------------
// The operations as ports carry them out and pictures keep them. Callers use the
// functions above; pictures.cpp replays through Perform.

enum class DrawKind : uint8_t { Line, Frame, Paint, Text, FramePoly, PaintPoly };

// What the port's state gives an operation.
struct DrawState {
  int16_t penWidth = 1, penHeight = 1, mode = patCopy;
  Pattern pattern = kBlackPattern;
  RGBColor fore = kBlackColor, back = kWhiteColor;
  LongRect clip = kWideOpen;
  int16_t textSize = 12, textMode = srcOr;
  bool operator==(const DrawState&) const = default;
};

// One operation in port coordinates: a line from (r.left, r.top) to (r.right,
// r.bottom), a rectangle r, text at (r.left, r.top), or a polygon's vertices.
struct DrawOp {
  DrawKind kind = DrawKind::Paint;
  LongRect r;
  std::string_view text;
  const LongPoint* points = nullptr;
  std::size_t count = 0;
};

DrawState CurrentDrawState();
// Records op into the current port's open picture and draws it on its raster, both
// as the port's state allows, with state in place of the port's.
void Perform(const DrawState& state, const DrawOp& op);
// The pixels op may touch, clipped by state (empty when it touches none).
LongRect OpBounds(const DrawState& state, const DrawOp& op);

}  // namespace plat
