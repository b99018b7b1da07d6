/*
 * Moves a preferences set in and out of storage: as a FORM of tagged chunks, as a compact record,
 * as a flash value in the Windows profile and as a defaults file. The stream's mode picks the
 * direction. Writing walks a table of tags and reading looks each tag up in it, so group chunks
 * may arrive in any order. DefaultsFile transfers the file first and the flash value after it,
 * while CopyPreferences writes one set to a stream and reads it back into another.
 */
#include "document/preferences_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/file_stream.h"
#include "core/fields.h"
#include "core/stream.h"
#include "core/types.h"
#include "document/preferences.h"
#include "document/recent_colors.h"
#include "platform/kernel.h"
#include "raster/drawable.h"

namespace {

constexpr uint32_t FORM_TAG = MakeTag("FORM");
constexpr uint32_t VERS_TAG = MakeTag("VERS");
constexpr uint32_t CNFG_TAG = MakeTag("CNFG");

struct GroupChunk {
    uint32_t tag;
    int16_t group;
};

// Write order; the reader looks tags up in the same table.
constexpr GroupChunk GROUP_CHUNKS[] = {
    {MakeTag("PRND"), PREF_RENDER}, {MakeTag("PNAV"), PREF_NAVIGATION}, {MakeTag("PDEF"), PREF_DESIGN},
    {MakeTag("PEDT"), PREF_EDIT},   {MakeTag("PUNT"), PREF_UNITS},      {MakeTag("TRNS"), PREF_EXPORT},
    {MakeTag("PMOD"), PREF_MODEL},  {MakeTag("PWIN"), PREF_WINDOWS},    {CNFG_TAG, PREF_CONFIG},
};

int16_t WriteGroupChunk(O_Stream* stream, uint32_t tag, O_PrefGroup* group) {
    if (!group) return -4;
    if (int16_t r = stream->BeginChunk(tag)) return r;
    int16_t result = group->Serialize(stream);
    // The chunk is closed even when the body failed, and the body's error takes precedence over
    // the closing one.
    int16_t end = stream->EndChunk();
    return result ? result : end;
}

int16_t WriteBody(O_Preferences* set, O_Stream* stream) {
    uint32_t type = TPRF_TAG;
    if (int16_t r = stream->TransferValue(&type, VALUE_LONG)) return r;
    if (int16_t r = stream->BeginChunk(VERS_TAG)) return r;
    int16_t result = TransferFormatVersion(stream);
    int16_t end = stream->EndChunk();
    if (result || end) return result ? result : end;
    // CNFG has to stay the last row: on a file stream the loop ends there, so a row placed after
    // it would not be written.
    for (const GroupChunk& c : GROUP_CHUNKS) {
        // Documents and the defaults file never carry the machine's setting.
        if (c.tag == CNFG_TAG && stream->Kind() == STREAM_KIND_FILE) break;
        if (int16_t r = WriteGroupChunk(stream, c.tag, GetPrefGroup(set, c.group))) return r;
    }
    return 0;
}

int16_t ReadChunk(O_Preferences* set, O_Stream* stream, uint32_t tag) {
    if (tag == VERS_TAG) {
        if (int16_t r = TransferFormatVersion(stream)) return r;
        int32_t v = stream->GetVersion();
        // Accepts 0x01000000 to 0x01FFFFFF. For 0x02000000 the result is 1, which makes ReadBody
        // stop before it reads further chunks.
        return v >= 0x01000000 && v < 0x02000000 ? 0 : 1;
    }
    for (const GroupChunk& c : GROUP_CHUNKS) {
        if (c.tag != tag) continue;
        O_PrefGroup* group = GetPrefGroup(set, c.group);
        return group ? group->Serialize(stream) : -4;
    }
    return 0;  // not ours: skipped
}

int16_t ReadBody(O_Preferences* set, O_Stream* stream) {
    uint32_t type = 0;
    if (int16_t r = stream->TransferValue(&type, VALUE_LONG)) return r;
    // A FORM of another type is no error; the set just keeps its values.
    if (type != TPRF_TAG) return 0;
    // Cleared so that a version left on the stream from earlier use is not taken for this body's.
    stream->SetVersion(0);
    for (;;) {
        uint32_t tag = stream->ReadChunkHeader();
        // A zero tag ends the body with success, so a group whose chunk is absent keeps the values
        // it had.
        if (tag == 0) return 0;
        int16_t result = ReadChunk(set, stream, tag);
        // Comes before the result is looked at, so that a failed or unknown chunk is closed too.
        stream->EndChunk();
        if (result) return result;
    }
}

}  // namespace

int16_t O_Preferences::ReadWriteBody(O_Stream* stream) {
    return stream->GetMode() == STREAM_READ ? ReadBody(this, stream) : WriteBody(this, stream);
}

int16_t O_Preferences::Serialize(O_Stream* stream) {
    if (stream->GetMode() != STREAM_READ) {
        if (int16_t r = stream->BeginChunk(FORM_TAG)) return r;
        int16_t result = ReadWriteBody(stream);
        stream->EndChunk();
        return result;
    }
    uint32_t tag = stream->ReadChunkHeader();
    // Finding no chunk, or an outer chunk that is not a FORM, counts as success and leaves the set
    // untouched.
    if (tag == 0) return 0;
    int16_t result = tag == FORM_TAG ? ReadWriteBody(stream) : 0;
    stream->EndChunk();
    return result;
}

// ---- CPRF ----------------------------------------------------------------------

namespace {

// Rearranges the edit flags into the compact record's own bit order, so the two layouts must not
// be mixed. The default flags 0x23 with mode 2 give 0x07: 0x20 becomes 0x01, 0x02 stays and 0x01
// becomes 0x04.
uint16_t OptionBitsA(const O_EditPrefs* edit) {
    uint16_t a = 0;
    if (edit->flags & 0x20) a |= 0x01;
    if (edit->flags & 0x02) a |= 0x02;
    if (edit->flags & 0x01) a |= 0x04;
    if (edit->flags & 0x04) a |= 0x08;
    if (edit->mode == 1) a |= 0x20;
    return a;
}

uint16_t OptionBitsB(const O_ExportPrefs* exp) {
    return uint16_t((exp->option1 != 0 ? 0x01 : 0) | (exp->option2 != 0 ? 0x02 : 0));
}

}  // namespace

int16_t SerializeCompactPrefs(O_Preferences* set, O_Stream* stream) {
    auto* edit = GetPrefGroupAs<O_EditPrefs>(set, PREF_EDIT);
    auto* design = GetPrefGroupAs<O_DesignPrefs>(set, PREF_DESIGN);
    auto* exp = GetPrefGroupAs<O_ExportPrefs>(set, PREF_EXPORT);
    // Checked before the first transfer, so a set lacking one of these parts leaves the stream
    // where it was.
    if (!edit || !design || !exp || !design->recent) return -4;
    bool reading = stream->GetMode() == STREAM_READ;
    uint16_t version = 2;
    if (int16_t r = stream->TransferValue(&version, VALUE_WORD)) return r;
    if (!reading || version <= 2) {
        // Only a write sends these values; on a read they are overwritten by the stored words.
        uint16_t a = OptionBitsA(edit), b = OptionBitsB(exp);
        Vec3* first = reading ? &design->depthFar : &design->depthNear;
        Vec3* second = reading ? &design->depthNear : &design->depthFar;
        int16_t r = TransferField(stream, first, FIELD_POSITION);
        if (!r) r = TransferField(stream, second, FIELD_POSITION);
        if (!r) r = TransferField(stream, &edit->colour1, FIELD_COLOR);
        if (!r) r = TransferField(stream, &edit->colour3, FIELD_COLOR);
        if (!r) r = TransferField(stream, &edit->colour2, FIELD_COLOR);
        if (!r) r = stream->TransferValue(&design->number1, VALUE_WORD);
        if (!r) r = stream->TransferValue(&design->number2, VALUE_WORD);
        if (!r) r = stream->TransferValue(&a, VALUE_WORD);
        // Version 1 records have no second option word, so reading one leaves option1 and option2
        // as they are.
        if (!r && version > 1) r = stream->TransferValue(&b, VALUE_WORD);
        if (r) return r;
        if (reading) {
            // Of the first option word a read uses only bit 0x20; the flags go back to their
            // defaults. A stored 0x27 gives mode 1 and flags 0x23.
            edit->mode = (a & 0x20) ? 1 : 2;
            edit->flags = EDIT_DEFAULT_FLAGS;
            if (version >= 2) {
                exp->option1 = int16_t(b & 0x01);
                exp->option2 = int16_t((b >> 1) & 0x01);
            }
        }
    }
    return design->recent->SerializeRecent(stream);
}

// ---- WIN.INI ---------------------------------------------------------------------

namespace {
constexpr const char* PROFILE_SECTION = "Zabe Sarnoth";
constexpr const char* PROFILE_FLASH = "Flash";
}  // namespace

void LoadFlashFromProfile(O_ConfigPrefs* config) {
    // The default of -1 marks a missing entry, and the cast brings the unsigned result back to -1.
    // The flash value already in the group then stays and is still applied below.
    int value = int(GetProfileInt(PROFILE_SECTION, PROFILE_FLASH, -1));
    if (value != -1) config->flash = value != 0 ? 1 : 0;
    SetFlashDrawing(config->flash);
}

void SaveFlashToProfile(O_ConfigPrefs* config) {
    // flash is one byte, so the text is at most three digits and a terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%d", config->flash);
    WriteProfileString(PROFILE_SECTION, PROFILE_FLASH, text);
    SetFlashDrawing(config->flash);
}

void ReadFlashSetting(O_Preferences* set) {
    if (auto* config = GetPrefGroupAs<O_ConfigPrefs>(set, PREF_CONFIG)) LoadFlashFromProfile(config);
}

void WriteFlashSetting(O_Preferences* set) {
    if (auto* config = GetPrefGroupAs<O_ConfigPrefs>(set, PREF_CONFIG)) SaveFlashToProfile(config);
}

// ---- The defaults file -------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

constexpr uint32_t INI_TYPE = 0x494E4900;  // "INI" and a zero byte
constexpr uint32_t CREATOR = MakeTag(" TL ");
constexpr const char* DEFAULTS_FILTER = "Preference file (*.INI)|*.INI|";
constexpr const char* DEFAULTS_TITLE = "Sarnoth Defaults:";

// The host path of a name under the Windows directory, found without regard
// to case as the platform's file names are.
std::string UnderWindows(const char* relative) {
    char win[1024];
    if (GetWindowsDirectory(win, sizeof win) == 0) return {};
    std::string platformPath = std::string(win) + "\\" + relative;
    char host[4096];
    // An empty string stands for failure throughout; IsFolder turns it into false.
    if (!MapPathToHost(platformPath.c_str(), host, sizeof host)) return {};
    return host;
}

bool IsFolder(const std::string& path) {
    // The overload with an error code yields false for a missing or unreadable path instead of
    // throwing.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// A file stream on folder/base.ext in the given direction.
O_FileStream* NewDefaultsStream(int16_t mode, const std::string& folder, const std::string& base,
                                const char* extension) {
    O_FileStream* file = new O_FileStream;
    if (!file) return nullptr;
    file->Init(mode, INI_TYPE, CREATOR, DEFAULTS_FILTER, DEFAULTS_TITLE);
    // Callers pass the folder without a trailing separator and the extension without its dot.
    file->SetPathParts((folder + "/").c_str(), base.c_str(), extension);
    file->RunDialog();
    return file;
}

// Opens, transfers and closes: the first failure.
int16_t TransferFile(O_FileStream* file, O_Preferences* set) {
    if (file->Open() != 0) return DEFAULTS_NOT_OPENED;
    int16_t result = set->Serialize(file);
    // A failed close is reported too, which keeps WriteDefaults from putting such a file in place
    // of the old one.
    int16_t closed = file->Close();
    return result ? result : (closed ? DEFAULTS_NOT_OPENED : 0);
}

int16_t ReadDefaults(O_Preferences* set) {
    std::string folder = UnderWindows("Zabe");
    if (!IsFolder(folder)) return DEFAULTS_NO_FOLDER;
    // The name is matched without regard to case.
    fs::path path = UnderWindows("Zabe\\ZabeSr3D.INI");
    // The name is split again because its spelling on the host may differ in case. extension()
    // includes the dot, so ".ini" is passed on as "ini".
    std::string stem = path.stem().string(), ext = path.extension().string();
    O_FileStream* file = NewDefaultsStream(DEFAULTS_READ, path.parent_path().string(), stem,
                                           ext.empty() ? "INI" : ext.c_str() + 1);
    if (!file) return -4;
    int16_t result = TransferFile(file, set);
    file->Destroy();
    return result;
}

int16_t WriteDefaults(O_Preferences* set) {
    std::string folder = UnderWindows("Zabe");
    // Creates the folder on the first save. The empty check keeps a path that could not be mapped
    // away from create_directories, and the test after it catches a creation that failed.
    if (!IsFolder(folder) && !folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    if (!IsFolder(folder)) return DEFAULTS_NO_FOLDER;
    // Written beside the old file and put in its place only when complete.
    fs::path target = UnderWindows("Zabe\\ZabeSr3D.INI");
    O_FileStream* file = NewDefaultsStream(DEFAULTS_WRITE, folder, "ZabeSr3D", "TMP");
    if (!file) return -4;
    char temporary[400] = {};
    // The path has to be fetched while the stream object still exists, since the rename and the
    // removal below need it.
    file->GetPath(temporary, sizeof temporary);
    int16_t result = TransferFile(file, set);
    file->Destroy();
    std::error_code ec;
    if (result == 0) {
        // TransferFile has closed the file by now, and rename replaces an existing target. Until
        // this step the old defaults are untouched.
        fs::rename(temporary, target, ec);
        if (ec) result = DEFAULTS_NOT_REPLACED;
    }
    // Also reached when the rename failed. The error code is ignored, because the temporary file
    // may never have been made and the result is already settled.
    if (result != 0) fs::remove(temporary, ec);
    return result;
}

}  // namespace

int16_t DefaultsFile(O_Preferences* set, int16_t mode) {
    int16_t result = 0;
    if (mode == DEFAULTS_READ) {
        result = ReadDefaults(set);
        // Runs whatever the file's result was, because the flash setting lives in the profile and
        // not in the defaults file. Only the file's result is returned.
        ReadFlashSetting(set);
    } else if (mode == DEFAULTS_WRITE) {
        result = WriteDefaults(set);
        WriteFlashSetting(set);
    }
    return result;
}

int16_t CopyPreferences(O_Preferences* from, O_Preferences* to) {
    O_Stream* stream = new O_Stream;
    if (!stream) return -4;
    stream->Init(STREAM_WRITE);
    // The write normalises the source as well, so copying resets its edit colours, velocity grid
    // and render style in memory.
    int16_t result = from->Serialize(stream);
    if (result == 0) {
        stream->SetMode(STREAM_READ);
        // Rewinds to the start, so the read sees what was just written. If it fails midway, the
        // target keeps the groups read so far.
        stream->SetPosition(0);
        result = to->Serialize(stream);
    }
    stream->Destroy();
    return result;
}
