// How a preferences set is stored: a FORM "TPRF" inside every document, as
// the whole of the defaults file, and in a memory stream when a set is
// copied; older documents carry the compact chunk "CPRF" instead. The Flash
// Graphics switch belongs to the machine: it lives in WIN.INI and in memory
// copies ("CNFG"), never in a file.
//
// TPRF body: form type "TPRF", "VERS" (0x01000000), then "PRND", "PNAV",
// "PDEF", "PEDT", "PUNT", "TRNS", "PMOD", "PWIN" and, in memory streams only,
// "CNFG". Group 9 is never stored.
#pragma once

#include <cstdint>

class O_Preferences;
class O_ConfigPrefs;
class O_Stream;

constexpr uint32_t TPRF_TAG = 0x54505246;  // "TPRF"
constexpr uint32_t CPRF_TAG = 0x43505246;  // "CPRF"

// Defaults-file modes.
constexpr int16_t DEFAULTS_WRITE = 1;
constexpr int16_t DEFAULTS_READ = 4;
// DefaultsFile results besides the stream's: the subfolder is missing (or
// could not be made), the file could not be opened, the finished file could
// not take the old one's place.
constexpr int16_t DEFAULTS_NO_FOLDER = -1;
constexpr int16_t DEFAULTS_NOT_OPENED = 1;
constexpr int16_t DEFAULTS_NOT_REPLACED = 2;

// The compact chunk's body in the stream's direction (the caller writes the
// chunk header). Writing puts depth near first; reading takes the first
// corner as depth far, as the older readers did.
int16_t SerializeCompactPrefs(O_Preferences* set, O_Stream* stream);

// Mode 4 reads the defaults file "Zabe\ZabeSr3D.INI" of the Windows
// directory into the set, mode 1 writes the set there; both then read or
// write the Flash entry of WIN.INI. The result is the first failure (see
// above, or the stream's result), else 0. A written file replaces the old one
// only once it is complete, so a failed save keeps the previous defaults.
int16_t DefaultsFile(O_Preferences* set, int16_t mode);

// Flash Graphics from and to WIN.INI ("Zabe Sarnoth", "Flash"); both hand
// the byte to the drawing layer afterwards.
void LoadFlashFromProfile(O_ConfigPrefs* config);
void SaveFlashToProfile(O_ConfigPrefs* config);
void ReadFlashSetting(O_Preferences* set);
void WriteFlashSetting(O_Preferences* set);

// Copies one set into another through a memory stream: every stored group
// and the Flash byte, no change marks, not group 9. 0 or the first failure.
int16_t CopyPreferences(O_Preferences* from, O_Preferences* to);
