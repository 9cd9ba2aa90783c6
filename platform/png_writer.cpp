#include "platform/png_writer.h"

#include <png.h>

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

// The raster's colours, when there are 256 or fewer: the palette and each pixel's
// index into it.
bool PaletteOf(const Raster& raster, std::vector<Pixel>* palette, std::vector<uint8_t>* indexes) {
  palette->clear();
  indexes->resize(raster.Pixels().size());
  // A small cache of recent colours in front of the search of the palette.
  std::array<Pixel, 64> cacheColour{};
  std::array<int, 64> cacheIndex;
  cacheIndex.fill(-1);
  const std::vector<Pixel>& pixels = raster.Pixels();
  Pixel last = pixels.empty() ? 0 : ~pixels[0];
  uint8_t lastIndex = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Pixel p = pixels[i];
    if (p != last) {
      const std::size_t slot = ((p * 2654435761u) >> 26) & 63;
      int index = cacheIndex[slot] >= 0 && cacheColour[slot] == p ? cacheIndex[slot] : -1;
      if (index < 0) {
        const auto found = std::find(palette->begin(), palette->end(), p);
        if (found != palette->end()) {
          index = static_cast<int>(found - palette->begin());
        } else {
          if (palette->size() == 256) return false;
          index = static_cast<int>(palette->size());
          palette->push_back(p);
        }
        cacheColour[slot] = p;
        cacheIndex[slot] = index;
      }
      last = p;
      lastIndex = static_cast<uint8_t>(index);
    }
    (*indexes)[i] = lastIndex;
  }
  return true;
}

// The encoder's work; no object with a destructor lives in this frame after setjmp.
bool Encode(const Raster& raster, const std::vector<Pixel>& palette, const std::vector<uint8_t>& indexes,
            std::vector<uint8_t>* rgbRow, Sink* sink) {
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
  const bool indexed = !palette.empty();
  const auto width = static_cast<png_uint_32>(raster.Width()), height = static_cast<png_uint_32>(raster.Height());
  png_set_IHDR(png, info, width, height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) {
    png_color colours[256];
    for (std::size_t i = 0; i < palette.size(); ++i)
      colours[i] = png_color{static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                             static_cast<png_byte>(palette[i])};
    png_set_PLTE(png, info, colours, static_cast<int>(palette.size()));
  }
  // Drawings are flat colours: fast compression loses little on them.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    if (indexed) {
      png_write_row(png, indexes.data() + static_cast<std::size_t>(y) * width);
      continue;
    }
    const Pixel* row = raster.Row(static_cast<int32_t>(y));
    for (png_uint_32 x = 0; x < width; ++x) {
      (*rgbRow)[3 * x] = static_cast<uint8_t>(row[x] >> 16);
      (*rgbRow)[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      (*rgbRow)[3 * x + 2] = static_cast<uint8_t>(row[x]);
    }
    png_write_row(png, rgbRow->data());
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
  std::vector<Pixel> palette;
  std::vector<uint8_t> indexes, rgbRow;
  Sink sink;
  sink.out = out;
  try {
    if (!PaletteOf(raster, &palette, &indexes)) {
      palette.clear();
      indexes.clear();
      rgbRow.resize(static_cast<std::size_t>(raster.Width()) * 3);
    }
    out->reserve(raster.Pixels().size() / 8 + 1024);
  } catch (const std::bad_alloc&) {
    *error = "not enough memory to encode the picture";
    return false;
  }
  if (!Encode(raster, palette, indexes, &rgbRow, &sink)) {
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
