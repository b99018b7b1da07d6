// Profiles: WIN.INI and private INI files in the Windows directory.
#include "platform/backend.h"
#include "platform/kernel.h"
#include "platform/user.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace kernel_paths {
std::string WindowsDirHost();
}

namespace {

struct Entry {
    std::string key, value;
};
struct Section {
    std::string name;
    std::vector<Entry> entries;
};
// Sections and entries stay in file order, and Write puts them back in that order. Repeated names
// are allowed here, but lookups stop at the first match, so the value of a later duplicate is
// never returned.
struct IniFile {
    std::vector<std::string> head;  // lines before the first section, kept
    std::vector<Section> sections;
};

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Turns the caller's file name into a host path. A name without a backslash, slash or colon, such
// as "WIN.INI", is placed in the Windows directory; any other goes straight to MapPathToHost. An
// empty result means no usable path: reading then behaves as if the file were empty, and writing
// returns FALSE.
std::string HostFile(LPCSTR file) {
    if (!file || !*file) return {};
    bool bare = !std::strchr(file, '\\') && !std::strchr(file, '/') && !std::strchr(file, ':');
    std::string platform = file;
    if (bare) {
        char dir[4096];
        if (!HostToPlatformPath(kernel_paths::WindowsDirHost().c_str(), dir, sizeof dir)) return {};
        platform = std::string(dir) + "\\" + file;
    }
    char host[4096];
    if (!MapPathToHost(platform.c_str(), host, sizeof host)) return {};
    return host;
}

// A file that cannot be opened gives an IniFile without sections, so a first write to a new file
// starts from nothing instead of failing.
IniFile Read(const std::string& path) {
    IniFile ini;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The stream is binary, so the carriage return of a CR LF line end is still there and has
        // to be taken off by hand.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            // Takes the text between the brackets: in "[fonts] x" the bracket closes at index 6,
            // so five characters from index 1 give "fonts". Without a closing bracket the rest of
            // the line is the name.
            ini.sections.push_back(Section{Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            continue;
        }
        if (ini.sections.empty()) {
            if (!t.empty()) ini.head.push_back(line);
            continue;
        }
        if (t.empty() || t[0] == ';') continue;
        // Splits at the first equals sign only, so "a=b=c" gives key "a" and value "b=c".
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        ini.sections.back().entries.push_back(Entry{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))});
    }
    return ini;
}

bool Write(const std::string& path, const IniFile& ini) {
    std::ostringstream out;
    for (const std::string& l : ini.head) out << l << "\r\n";
    for (size_t i = 0; i < ini.sections.size(); ++i) {
        const Section& s = ini.sections[i];
        // One blank line goes before each section unless it would be the first line of the file.
        // Read drops blank lines, so repeated read and write cycles do not pile them up.
        if (i || !ini.head.empty()) out << "\r\n";
        out << "[" << s.name << "]\r\n";
        for (const Entry& e : s.entries) out << e.key << "=" << e.value << "\r\n";
    }
    // Written beside and renamed over, so a failed write loses nothing.
    std::string tmp = path + ".new";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        std::string s = out.str();
        f.write(s.data(), std::streamsize(s.size()));
        if (!f) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Ignores case and returns the first match. The pointer goes into ini.sections, so adding or
// erasing a section makes it invalid.
Section* FindSection(IniFile& ini, const char* name) {
    for (Section& s : ini.sections)
        if (Same(s.name, name)) return &s;
    return nullptr;
}

// Copies a list of zero-ended strings with one more zero at the end, cut
// to fit; returns the characters copied without the final zero.
int CopyList(const std::vector<std::string>& items, LPSTR out, int size) {
    // Two places are held back for the closing zeros. "ab" and "cd" with size 10 give a b 0 c d 0
    // 0 and return 6; with size 6 the text stops at size - 2 = 4, giving a b 0 c 0 0 and returning
    // 4.
    if (!out || size <= 0) return 0;
    if (size == 1) {
        out[0] = 0;
        return 0;
    }
    int n = 0;
    for (const std::string& s : items) {
        for (char c : s) {
            if (n >= size - 2) break;
            out[n++] = c;
        }
        if (n >= size - 2) {
            out[n] = 0;
            out[n + 1] = 0;
            return size - 2;
        }
        out[n++] = 0;
    }
    out[n] = 0;
    return n;
}

int CopyText(const std::string& s, LPSTR out, int size) {
    if (!out || size <= 0) return 0;
    // Leaves room for the zero, so a longer text is cut to size - 1 characters and the return
    // value never counts the zero.
    int n = std::min<int>(int(s.size()), size - 1);
    std::memcpy(out, s.data(), size_t(n));
    out[n] = 0;
    return n;
}

}  // namespace

// A null section lists the section names and a null key lists the keys of one section, both
// through CopyList. Otherwise the value is copied; a key that exists with an empty value gives "",
// and the fallback serves only when the key or its section is not found.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out, int size,
                            LPCSTR file) {
    std::string path = HostFile(file);
    IniFile ini = path.empty() ? IniFile{} : Read(path);
    if (!section) {
        std::vector<std::string> names;
        for (const Section& s : ini.sections) names.push_back(s.name);
        return CopyList(names, out, size);
    }
    Section* s = FindSection(ini, section);
    if (!key) {
        std::vector<std::string> keys;
        if (s)
            for (const Entry& e : s->entries) keys.push_back(e.key);
        return CopyList(keys, out, size);
    }
    if (s)
        for (const Entry& e : s->entries)
            if (Same(e.key, key)) return CopyText(e.value, out, size);
    return CopyText(fallback ? fallback : "", out, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int fallback, LPCSTR file) {
    char buf[64];
    if (!section || !key) return UINT(fallback);
    int n = GetPrivateProfileString(section, key, "", buf, sizeof buf, file);
    // A missing key and an empty value both arrive here as length 0, because the fallback passed
    // above is "". Text that starts with digits is read as far as they go: "12abc" gives 12.
    if (n == 0) return UINT(fallback);
    char* end = nullptr;
    long v = std::strtol(buf, &end, 10);
    if (end == buf) return 0;  // text that is not a number reads as 0
    return UINT(v);
}

// Reads the whole file, changes the model and writes it all back. A null key removes the section,
// a null value removes the key, and otherwise the key is replaced in place or added at the end of
// its section.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    std::string path = HostFile(file);
    if (path.empty() || !section) return FALSE;
    IniFile ini = Read(path);
    Section* s = FindSection(ini, section);
    if (!key) {
        if (s) ini.sections.erase(ini.sections.begin() + (s - ini.sections.data()));
        return Write(path, ini) ? TRUE : FALSE;
    }
    if (!s) {
        // Removing a key from a section that does not exist counts as done, and the file is not
        // touched.
        if (!value) return TRUE;
        ini.sections.push_back(Section{section, {}});
        // The pointer is taken after the push, since growing the vector may move every section.
        s = &ini.sections.back();
    }
    auto it = std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return Same(e.key, key); });
    if (!value) {
        if (it != s->entries.end()) s->entries.erase(it);
    } else if (it != s->entries.end()) {
        it->value = value;
    } else {
        s->entries.push_back(Entry{key, value});
    }
    return Write(path, ini) ? TRUE : FALSE;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out, int size) {
    return GetPrivateProfileString(section, key, fallback, out, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int fallback) {
    return GetPrivateProfileInt(section, key, fallback, "WIN.INI");
}

namespace {
// Returning TRUE keeps EnumWindows going to the next window.
BOOL NotifyOne(HWND w, LPARAM section) {
    SendMessage(w, WM_WININICHANGE, 0, section);
    return TRUE;
}
}  // namespace

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    BOOL ok = WritePrivateProfileString(section, key, value, "WIN.INI");
    // Windows are told only after the new text is in the file, so a handler that reads WIN.INI
    // again sees the change. A null section never gets this far, because the write returns FALSE
    // for it.
    if (ok) EnumWindows(NotifyOne, LPARAM(section));
    return ok;
}

DWORD GetFreeSpace(UINT) {
    // Fixed on the headless screen, so what tests see does not follow the host.
    if (std::strcmp(CurrentBackend()->Name(), "headless") == 0) return 16u << 20;
    std::ifstream in("/proc/meminfo");
    std::string name;
    unsigned long long kb = 0;
    std::string unit;
    // The figure is in units of 1024 bytes and may not fit the result, so it is capped: 8,000,000
    // becomes 8,192,000,000 bytes and is returned as 0xFFFFFFF0. If the entry is not found, the
    // fixed 16 MB is returned.
    while (in >> name >> kb >> unit)
        if (name == "MemAvailable:") return DWORD(std::min<unsigned long long>(kb * 1024, 0xFFFFFFF0ull));
    return 16u << 20;
}
