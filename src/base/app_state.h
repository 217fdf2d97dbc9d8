#pragma once

#include <cstdint>

namespace brisolo {

// The few values that live for the whole run and are shared between windows.
// The application owns exactly one of these; windows get it by reference.
struct AppState {
    bool transitionsEnabled = false;
    int16_t transitionKind = 0;
    // Box shift of the growing-rectangle reveal, in twips per step; (0, 0) except
    // around the sequencer's own reveal calls in display modes 5 and 6.
    int16_t boxLeftStep = 0;
    int16_t boxWidthStep = 0;
    bool noticeEnabled = true;
    int updateStage = 0;
    bool userRequestedCheck = false;
};

}  // namespace brisolo
