#pragma once
// The pictures that graphic windows show: recorded drawings that a window replays
// whenever it is shown (platform/pictures.h). Slot 0 holds the item drawing or the
// piano roll, slot 1 the prototype drawing; the Graphic window also keeps the key
// scale of its piano roll, drawn over the roll at its left. One polygon slot (a
// diagram) exists for a graphic window too, though no command makes one yet.
//
// The application draws them (app/); core keeps them, moves them with a window's
// scrolling (OffsetGraphs) and lets them go when a window is cleared.

#include "platform/drawing.h"
#include "platform/geometry.h"

inline constexpr int MAXPICT = 2;
inline constexpr int MAXDIAGRAM = 1;

extern plat::PicHandle p_Picture[MAXPICT];   // null when free
extern int PictureWindow[MAXPICT];           // the window of each, -1 free
extern int Npicture;                         // slots in use, 0..MAXPICT
extern plat::LongRect PictRect;              // the frame of the picture being drawn
extern plat::PicHandle NoteScalePicture;     // the piano roll's key scale, or null
extern plat::LongRect NoteScaleRect;         // its frame
extern plat::PolyHandle p_Diagram[MAXDIAGRAM];
extern int DiagramWindow[MAXDIAGRAM];
extern int Ndiagram;
extern plat::LongRect PictFrame;             // the prototype drawing's frame in the Object Prototypes window
extern int Hpos;                             // x of the prototype drawing's marker, -1 never placed

// Start-up: every slot free (what a former session left is disposed of), PictFrame
// and Hpos to their defaults.
void InitPictureSlots();
// Disposes of every picture and the diagram; every slot free (start-up, shutdown).
void FreePictures();

// Disposes of the picture of slot i and frees the slot (Npicture shrinks when it was
// the last in use). Nothing for an index outside the slots.
void FreePictureSlot(int i);

// Moves the pictures and the diagram of window w by (dh, dv), as its extent moves.
void OffsetPictures(int w, int dh, int dv);
