#pragma once
// Documents: the changed flags and the clearing of a window.

int UpdateDirty(int force, int w);   // marks w's document changed; 1
int ClearWindow(int flag, int w);    // clears w after the save question (flag 1: default content)
int ForgetFileName(int w);           // detaches w's file; 1
