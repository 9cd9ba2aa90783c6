#include "platform/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <limits>
#include <new>

#include "platform/files.h"

namespace plat {

namespace {

// Where the encoder writes, and what went wrong in it.
struct Sink {
  std::vector<uint8_t>* out = nullptr;
  char error[128] = {};
};

void OnError(png_structp png, png_const_charp message) {
  Sink* sink = static_cast<Sink*>(png_get_error_ptr(png));
  if (sink != nullptr && message != nullptr) {
    std::size_t i = 0;
    for (; message[i] != '\0' && i + 1 < sizeof sink->error; ++i) sink->error[i] = message[i];
    sink->error[i] = '\0';
  }
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t n) {
  Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    sink->out->insert(sink->out->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) png_error(png, "not enough memory for the PNG data");
}

void OnFlush(png_structp) {}

// The colours of a palette and the index of each: at most 256, found through a
// small open-addressed table.
class Palette {
 public:
  Palette() { slots_.fill(-1); }
  // The index of colour p, added when it is new; -1 when the palette is full.
  int IndexOf(Pixel p) {
    std::size_t slot = ((p * 2654435761u) >> 23) & (kSlots - 1);
    for (;;) {
      const int index = slots_[slot];
      if (index < 0) break;
      if (colours_[static_cast<std::size_t>(index)] == p) return index;
      slot = (slot + 1) & (kSlots - 1);
    }
    if (colours_.size() == 256) return -1;
    slots_[slot] = static_cast<int16_t>(colours_.size());
    colours_.push_back(p);
    return slots_[slot];
  }
  const std::vector<Pixel>& Colours() const { return colours_; }

 private:
  static constexpr std::size_t kSlots = 1024;
  std::array<int16_t, kSlots> slots_;
  std::vector<Pixel> colours_;
};

// Every pixel of the raster as its index in the palette, into indexes; false when
// the raster has more than 256 colours. A small cache of recent colours stands in
// front of the palette's table, since drawings change colour every few pixels.
bool IndexPixels(const Raster& raster, Palette* palette, std::vector<uint8_t>* indexes) {
  const std::vector<Pixel>& pixels = raster.Pixels();
  indexes->resize(pixels.size());
  std::array<Pixel, 256> cacheColour;
  std::array<uint8_t, 256> cacheIndex{};
  // Each slot starts with a colour that belongs to another slot, so it matches nothing.
  cacheColour.fill(0);
  cacheColour[0] = 1;
  uint8_t* out = indexes->data();
  const std::size_t n = pixels.size();
  for (std::size_t i = 0; i < n;) {
    const Pixel p = pixels[i];
    const std::size_t slot = (p ^ (p >> 8) ^ (p >> 16)) & 255;
    if (cacheColour[slot] != p) {
      const int index = palette->IndexOf(p);
      if (index < 0) return false;
      cacheColour[slot] = p;
      cacheIndex[slot] = static_cast<uint8_t>(index);
    }
    // A run of the same colour at once.
    const uint8_t index = cacheIndex[slot];
    out[i] = index;
    std::size_t end = i + 1;
    for (; end < n && pixels[end] == p; ++end) out[end] = index;
    i = end;
  }
  return true;
}

// The encoder's work; no object with a destructor lives in this frame after setjmp.
bool Encode(const Raster& raster, const Palette& palette, const std::vector<uint8_t>& indexes,
            std::vector<uint8_t>* row, Sink* sink) {
  const bool indexed = !indexes.empty();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, OnWrite, OnFlush);
  const auto width = static_cast<png_uint_32>(raster.Width()), height = static_cast<png_uint_32>(raster.Height());
  png_set_IHDR(png, info, width, height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    const std::vector<Pixel>& c = palette.Colours();
    png_color colours[256];
    for (std::size_t i = 0; i < c.size(); ++i)
      colours[i] = png_color{static_cast<png_byte>(c[i] >> 16), static_cast<png_byte>(c[i] >> 8),
                             static_cast<png_byte>(c[i])};
    png_set_PLTE(png, info, colours, static_cast<int>(c.size()));
  }
  // Drawings are flat colours in long runs: run-length compression is fast and
  // loses little on them.
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  // The indexes come from the palette itself: the encoder need not check each row.
  if (indexed) png_set_check_for_invalid_index(png, 0);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    if (indexed) {
      png_write_row(png, indexes.data() + static_cast<std::size_t>(y) * width);
      continue;
    }
    const Pixel* pixels = raster.Row(static_cast<int32_t>(y));
    for (png_uint_32 x = 0; x < width; ++x) {
      (*row)[3 * x] = static_cast<uint8_t>(pixels[x] >> 16);
      (*row)[3 * x + 1] = static_cast<uint8_t>(pixels[x] >> 8);
      (*row)[3 * x + 2] = static_cast<uint8_t>(pixels[x]);
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePNG(const Raster& raster, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  if (raster.Empty()) {
    *error = "the picture is empty";
    return false;
  }
  Palette palette;
  std::vector<uint8_t> indexes, row;
  Sink sink;
  sink.out = out;
  try {
    if (!IndexPixels(raster, &palette, &indexes)) {
      indexes.clear();
      indexes.shrink_to_fit();
      row.resize(static_cast<std::size_t>(raster.Width()) * 3);
    }
    out->reserve(raster.Pixels().size() / 16 + 1024);
  } catch (const std::bad_alloc&) {
    *error = "not enough memory to encode the picture";
    return false;
  }
  if (!Encode(raster, palette, indexes, &row, &sink)) {
    *error = sink.error[0] != '\0' ? std::string("PNG encoder: ") + sink.error : "the PNG encoder failed";
    out->clear();
    return false;
  }
  return true;
}

int WritePNGFile(const std::string& utf8Path, const Raster& raster, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!EncodePNG(raster, &bytes, error)) return ioErr;
  FSSpec spec;
  int err = MakeSpecFromPath(utf8Path, &spec);
  if (err != 0 && err != fnfErr) {
    *error = ErrorText(err);
    return err;
  }
  int16_t ref = -1;
  FSSpec temp;
  err = BeginReplace(spec, &ref, &temp);
  if (err != 0) {
    *error = ErrorText(err);
    return err;
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - at, std::numeric_limits<int32_t>::max());
    int32_t count = static_cast<int32_t>(chunk);
    err = FSWrite(ref, &count, bytes.data() + at);
    if (err != 0) {
      *error = ErrorText(err);
      AbandonReplace(ref);
      return err;
    }
    at += chunk;
  }
  err = FSClose(ref);
  if (err != 0) *error = ErrorText(err);
  return err;
}

}  // namespace plat
