#pragma once

#include <cstdint>

namespace brisolo {

// The few values that live for the whole run and are shared between windows.
// The application owns exactly one of these; windows get it by reference.
struct AppState {
    bool transitionsEnabled = false;
    int16_t transitionKind = 0;
    bool noticeEnabled = true;
    int updateStage = 0;
    bool userRequestedCheck = false;
};

}  // namespace brisolo
