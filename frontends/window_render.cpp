/*
 * Writes one window's picture to a PNG file. The path is first compared with the run's documents,
 * then the picture is rendered, and only then is the file written, so a refusal at either earlier
 * step touches no file.
 */
#include "frontends/window_render.h"

#include "app/window_pictures.h"
#include "core/window_table.h"
#include "frontends/same_file.h"
#include "platform/macroman.h"
#include "platform/png_writer.h"
#include "platform/raster.h"

bool RenderWindow(int w, const std::string& path, const std::vector<std::string>& documents, bool* isDocument,
                  std::string* error) {
  *isDocument = false;
  for (const std::string& d : documents) {
    if (!SameFile(path, d)) continue;
    *isDocument = true;
    *error = "the picture '" + path + "' is the document '" + d + "' of this run, which the picture would replace";
    return false;
  }
  plat::Raster raster;
  if (!app::RenderWindowPicture(w, &raster)) {
    *error = "the " + macroman::ToUtf8(WindowName[w]) + " window shows no picture to write to '" + path + "'";
    return false;
  }
  std::string reason;
  // Zero means success here, unlike the true of the calls above.
  if (plat::WritePNGFile(path, raster, &reason) != 0) {
    *error = "can't write '" + path + "': " + reason;
    return false;
  }
  return true;
}
