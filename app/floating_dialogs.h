#pragma once
// The floating dialogs that have no window index.

enum class FloatingDialog { ResumeStop, ResumeUndoStop, Tuning };

void ShowFloatingDialog(FloatingDialog d, bool visible);   // shows (in front) or hides it
bool FloatingDialogShown(FloatingDialog d);
void InitFloatingDialogs();
