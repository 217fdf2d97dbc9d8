#pragma once

#include <QPointer>
#include <QWidget>

#include "deck/deck_ports.h"

namespace brisolo {

// Qt's own open dialog (the same on every desktop, German through Qt's translation),
// showing only decks.
class QtArchiveChooser final : public ArchiveChooser {
  public:
    explicit QtArchiveChooser(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> ChooseArchive(const std::string& startFolder) override;

  private:
    QPointer<QWidget> parent_;
};

class QtColourChooser final : public ColourChooser {
  public:
    explicit QtColourChooser(QWidget* parent) : parent_(parent) {}
    std::optional<int32_t> ChooseColour(int32_t current) override;

  private:
    QPointer<QWidget> parent_;
};

// Web addresses only: the address comes from the settings file and must not start a
// local program or open a local file.
class QtAddressOpener final : public AddressOpener {
  public:
    bool OpenAddress(const std::string& address) override;
};

}  // namespace brisolo
