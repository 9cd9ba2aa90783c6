#pragma once
// PNG output of rasters (libpng): encoded into memory, for a front end that sends
// pictures, or written to a file through the safe replacement of platform/files.h,
// so that a failed write leaves whatever file was there. A raster of 256 colours or
// fewer (the program's drawings, as a rule) is written with a palette, any other as
// 8-bit RGB; every pixel is opaque.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace plat {

// The PNG bytes of a raster into *out. False, with the reason in *error, for an empty
// raster or when the encoder fails.
bool EncodePNG(const Raster& raster, std::vector<uint8_t>* out, std::string* error);

// Writes the raster as a PNG file at a host path (UTF-8). 0, or the file error
// (platform/files.h) with the reason in *error.
int WritePNGFile(const std::string& utf8Path, const Raster& raster, std::string* error);

}  // namespace plat
