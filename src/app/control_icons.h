#pragma once

#include <QIcon>

namespace brisolo {

// One of the program's own icons for its toolbar and buttons (data/icons/controls, drawn by
// scripts/make_icons.py): "open", "delete", "start", "info", "update", "help", "quit",
// "first", "previous", "next", "last", "more", at 16 × 16 and for screens of twice the density.
// Null for a name it does not have.
QIcon ControlIcon(const char* name);

// The program's own icon for its windows (data/icons/brisolo.png).
QIcon ProgramIcon();

}  // namespace brisolo
