#include "frontends/window_render.h"

#include "app/window_pictures.h"
#include "core/window_table.h"
#include "platform/macroman.h"
#include "platform/png_writer.h"
#include "platform/raster.h"

bool RenderWindow(int w, const std::string& path, std::string* error) {
  plat::Raster raster;
  if (!app::RenderWindowPicture(w, &raster)) {
    *error = "the " + macroman::ToUtf8(WindowName[w]) + " window shows no picture to write to '" + path + "'";
    return false;
  }
  std::string reason;
  if (plat::WritePNGFile(path, raster, &reason) != 0) {
    *error = "can't write '" + path + "': " + reason;
    return false;
  }
  return true;
}
