/*
 * Defines the log categories with QtInfoMsg as threshold, so debug messages start disabled.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcDeck, "brisolo.deck", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShow, "brisolo.show", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSound, "brisolo.sound", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "brisolo.update", QtInfoMsg)
