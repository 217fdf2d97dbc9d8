/*
 * Hands out the program's own icon for the toolbar's extension button and leaves other standard
 * icons to the base style.
 */
#include "app/program_style.h"

#include "app/control_icons.h"

namespace brisolo {

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton) return ControlIcon("more");
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace brisolo
