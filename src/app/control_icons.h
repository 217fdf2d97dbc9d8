#pragma once

#include <QIcon>

namespace brisolo {

// One of the program's own icons for its toolbar and buttons (data/icons/controls, drawn by
// scripts/make_icons.py): "open", "delete", "start", "info", "update", "help", "quit",
// "first", "previous", "next", "last". Null for a name it does not have.
QIcon ControlIcon(const char* name);

}  // namespace brisolo
