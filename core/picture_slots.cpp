/*
 * Keeps the recorded pictures and the diagram with the window each belongs to, and frees or shifts
 * them on request; a slot is free when its handle is null and its window is -1.
 */
#include "core/picture_slots.h"

#include "platform/pictures.h"

plat::PicHandle p_Picture[MAXPICT];
int PictureWindow[MAXPICT];
int Npicture;
plat::LongRect PictRect;
plat::PicHandle NoteScalePicture;
plat::LongRect NoteScaleRect;
plat::PolyHandle p_Diagram[MAXDIAGRAM];
int DiagramWindow[MAXDIAGRAM];
int Ndiagram;
plat::LongRect PictFrame;
int Hpos;

void InitPictureSlots() {
  // On the first call the handles are null from static initialisation, so there is nothing to
  // dispose of.
  FreePictures();
  PictFrame = plat::LongRect{120, 344, 380, 631};
  Hpos = -1;
}

void FreePictures() {
  for (int i = 0; i < MAXPICT; ++i) {
    plat::KillPicture(p_Picture[i]);
    p_Picture[i] = nullptr;
    PictureWindow[i] = -1;
  }
  Npicture = 0;
  plat::KillPicture(NoteScalePicture);
  NoteScalePicture = nullptr;
  NoteScaleRect = PictRect = plat::LongRect{};
  for (int i = 0; i < MAXDIAGRAM; ++i) {
    delete p_Diagram[i];
    p_Diagram[i] = nullptr;
    DiagramWindow[i] = -1;
  }
  Ndiagram = 0;
}

void FreePictureSlot(int i) {
  if (i < 0 || i >= MAXPICT) return;
  plat::KillPicture(p_Picture[i]);
  p_Picture[i] = nullptr;
  PictureWindow[i] = -1;
  // Only the top slot lowers the count: freeing slot 0 while Npicture is 2 leaves it at 2.
  if (i == Npicture - 1) Npicture = i;
}

void OffsetPictures(int w, int dh, int dv) {
  for (int i = 0; i < MAXPICT; ++i)
    if (PictureWindow[i] == w && p_Picture[i] != nullptr) plat::OffsetPicture(p_Picture[i], dh, dv);
  for (int i = 0; i < MAXDIAGRAM; ++i)
    if (DiagramWindow[i] == w && p_Diagram[i] != nullptr) plat::OffsetPoly(p_Diagram[i], dh, dv);
}
