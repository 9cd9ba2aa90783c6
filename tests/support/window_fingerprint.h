#pragma once
// Everything the window model holds, as text: the printable snapshot of the screen,
// menus, windows, items and controls, and the fields the snapshot leaves out (fonts,
// looks, ranges, list rows, icons). Window ids, which only grow, are left out: two
// models that read alike hold the same.

#include <string>

namespace plat {
struct WindowRecord;
struct Menu;
}  // namespace plat

std::string WindowModelFingerprint();
std::string WindowFingerprint(const plat::WindowRecord* w);   // its snapshot and every field but its id
std::string MenuFingerprint(const plat::Menu* m);
