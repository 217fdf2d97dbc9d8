#pragma once

#include <QProxyStyle>

namespace brisolo {

// The desktop's style with our own icon where the start would otherwise decode one of the
// style's: the toolbar's button for what does not fit is made with every toolbar, shown or not.
class ProgramStyle final : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace brisolo
