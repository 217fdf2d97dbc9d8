/*
 * Names the sections, keys and fixed values of the settings store in one place, so that readers
 * and writers agree on the spelling. The strings are what gets stored: changing one makes existing
 * entries unreachable or unrecognised, and readers fall back to their defaults.
 */
#pragma once

namespace brisolo::keys {

// Sections
inline constexpr const char* kEinstellung = "Einstellung";
inline constexpr const char* kHinweis = "Hinweis1";
inline constexpr const char* kNeuinstall = "Neuinstall";
inline constexpr const char* kUpdate = "Update";

// "Einstellung"
inline constexpr const char* kFragen = "Fragen";
inline constexpr const char* kEffekt = "Effekt";
inline constexpr const char* kEffektaktiv = "Effektaktiv";
inline constexpr const char* kZufall = "Zufall";
inline constexpr const char* kTonF = "Ton_F";
inline constexpr const char* kTonA = "Ton_A";
inline constexpr const char* kIntervall = "Intervall";
inline constexpr const char* kFarbe = "Farbe";
inline constexpr const char* kLetzteDatei = "letzte_Datei";
inline constexpr const char* kPfad = "Pfad";
// Same text as the section kUpdate, but this is a key inside "Einstellung"; the update window
// reads and writes it there.
inline constexpr const char* kUpdateSwitch = "Update";
// Our own additions: the addresses the original program had built in.
inline constexpr const char* kUpdateHost = "Updateserver";
inline constexpr const char* kInfoAddress = "Infoseite";
inline constexpr const char* kUpdateKey = "Updateschluessel";

// "Hinweis1"
inline constexpr const char* kAktiv = "aktiv";
// "Neuinstall"
inline constexpr const char* kNeu = "neu";
// "Update"
inline constexpr const char* kStatus = "Status";

// Values
inline constexpr const char* kOn = "an";
// Switches are stored as the words "an" and "aus", not as numbers or booleans.
inline constexpr const char* kOff = "aus";
inline constexpr const char* kStatusRunning = "stop";
inline constexpr const char* kStatusClosed = "bereit";

// Defaults are text, even the numeric ones, because the store reads and writes strings.
inline constexpr const char* kDefaultLastFile = "unbekannt";
inline constexpr const char* kDefaultEffekt = "1";
inline constexpr const char* kDefaultIntervall = "5";

}  // namespace brisolo::keys
