#pragma once

#include <QLoggingCategory>

// One category per subsystem, silent unless switched on, e.g.
// QT_LOGGING_RULES="brisolo.*.debug=true" or "brisolo.update.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDeck)    // brisolo.deck: archive verdicts
Q_DECLARE_LOGGING_CATEGORY(lcShow)    // brisolo.show: shows opened and ended, the screen path
Q_DECLARE_LOGGING_CATEGORY(lcSound)   // brisolo.sound: the audio device
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)  // brisolo.update: probe results, transfers, refusals
