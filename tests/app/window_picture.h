#pragma once
// The picture a window shows, written as a PNG file for the tests to check.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/window_pictures.h"
#include "platform/pictures.h"
#include "platform/png_writer.h"
#include "platform/raster.h"

// Window w's picture written to path; its raster in *shown. False when the window
// shows none.
inline bool WriteWindowPicture(int w, const std::string& path, plat::Raster* shown = nullptr) {
  plat::Raster raster;
  if (!app::RenderWindowPicture(w, &raster)) return false;
  std::string error;
  EXPECT_EQ(plat::WritePNGFile(path, raster, &error), 0) << error;
  if (shown != nullptr) *shown = std::move(raster);
  return true;
}

// The texts a picture draws, each as "text@x,y" (its baseline's left end), in order.
inline std::string PictureTexts(plat::PicHandle pic) {
  std::string out;
  if (pic == nullptr) return out;
  for (const plat::Picture::Op& op : pic->ops) {
    if (op.kind != plat::DrawKind::Text) continue;
    char at[32];
    std::snprintf(at, sizeof at, "@%d,%d ", op.r.left, op.r.top);
    out += pic->text.substr(op.first, op.count) + at;
  }
  return out;
}
