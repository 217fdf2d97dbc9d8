#pragma once

// Every text the adapters put before a user, in one place.
namespace brisolo::platform_texts {

// The dialogs.
inline constexpr const char* kErrorTitle = "FEHLER";
inline constexpr const char* kChooseDeckTitle = "DiaShow laden";
inline constexpr const char* kDeckFilter = "Brisolo Dateien (*.dia)";
inline constexpr const char* kChooseColourTitle = "Hintergrundfarbe wählen";

// Why a write failed, inside a German sentence.
inline constexpr const char* kNoWritePermission = "keine Berechtigung zum Schreiben";
inline constexpr const char* kReadOnlyDrive = "das Laufwerk ist schreibgeschützt";
inline constexpr const char* kDriveFull = "das Laufwerk ist voll";
inline constexpr const char* kQuotaUsedUp = "der zugeteilte Speicherplatz ist aufgebraucht";
inline constexpr const char* kDriveIoError = "Ein-/Ausgabefehler des Laufwerks";
inline constexpr const char* kFileTooLarge = "eine Datei ist zu groß für das Dateisystem";
inline constexpr const char* kTooManyOpenFiles = "zu viele offene Dateien";
inline constexpr const char* kOutOfMemory = "nicht genug Arbeitsspeicher";
inline constexpr const char* kFolderFull = "zu viele Einträge im Ordner";
inline constexpr const char* kNotAFolderOnPath = "ein Teil des Pfades ist kein Ordner";

}  // namespace brisolo::platform_texts
