// Mapping the program's path forms to host paths; the module file name and
// the Windows directory.
#include "platform/kernel.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Turns the program's paths into host paths and back, and carries out file operations on the
// results. Drive C stands for the host's root, so the way back only puts "C:" in front and turns
// the slashes. The operations that take a program path first send it through MapPathToHost into a
// 4096-byte buffer and fail if that fails. The Windows directory comes from this override, the
// environment or a default, and is created whenever it is asked for.
std::string g_windowsOverride;

// lstat looks at the link itself, so a symbolic link with no target still counts as existing.
bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The entry of dir whose name matches without regard to case; empty if none.
std::string FindCaseBlind(const std::string& dir, const std::string& name) {
    // MapPathToHost holds the root as an empty string, which opendir would not accept.
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

// The size must leave room for the closing zero: 10 characters need 11 bytes. On failure the
// buffer is left as it was.
bool Fits(const std::string& s, char* out, size_t size) {
    if (!out || s.size() + 1 > size) return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// The first source that is set wins: the override, ZS_WINDOWS_DIR, then a folder under
// XDG_CONFIG_HOME, HOME or /tmp. XDG_CONFIG_HOME counts only if absolute; the first two are used
// as they stand.
std::string DefaultWindowsDir() {
    if (!g_windowsOverride.empty()) return g_windowsOverride;
    if (const char* env = std::getenv("ZS_WINDOWS_DIR"); env && *env) return env;
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') base = x;
    else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
    else base = "/tmp";
    return base + "/zsarnth3";
}

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". Errors from mkdir are ignored, since
// levels that exist already are expected.
void MakeDirs(const std::string& p) {
    for (size_t i = 1; i <= p.size(); ++i)
        if (i == p.size() || p[i] == '/') mkdir(p.substr(0, i).c_str(), 0755);
}

}  // namespace

// Walks the path part by part, fitting each to the names on disk. A part with no match keeps its
// spelling, so files yet to be created can be mapped: "C:\GAMES\New.dat" becomes "/games/New.dat"
// if only the folder "games" exists.
bool MapPathToHost(LPCSTR path, char* out, size_t size) {
    if (!path || !*path) return false;
    std::string p(path);
    std::string base;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return false;
        p = p.substr(2);
        if (p.empty() || (p[0] != '\\' && p[0] != '/')) {
            // "C:name" is relative to the current folder of drive C.
            char cwd[4096];
            if (!getcwd(cwd, sizeof cwd)) return false;
            base = cwd;
        }
    } else if (p[0] != '\\' && p[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        base = cwd;
    }
    std::vector<std::string> parts;
    std::string cur;
    // Empty parts are dropped, so doubled or trailing separators make no difference.
    for (char c : p) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    std::string host = base;
    for (const std::string& part : parts) {
        if (part == ".") continue;
        // Worked out on the text alone, without following links: "/a/b" goes back to "/a", and
        // "/a" to the empty string that stands for the root.
        if (part == "..") {
            size_t cut = host.rfind('/');
            host = cut == std::string::npos ? std::string() : host.substr(0, cut);
            continue;
        }
        std::string next = host + "/" + part;
        // An exact match comes first; the folder is searched without regard to case only when
        // there is none.
        if (!Exists(next)) {
            std::string other = FindCaseBlind(host, part);
            // "BRICK." names BRICK, as a name without an extension did.
            if (other.empty() && part.size() >= 2 && part.back() == '.' && part[part.size() - 2] != '.') {
                std::string bare = part.substr(0, part.size() - 1);
                other = Exists(host + "/" + bare) ? bare : FindCaseBlind(host, bare);
            }
            if (!other.empty()) next = host + "/" + other;
        }
        host = next;
    }
    if (host.empty()) host = "/";
    return Fits(host, out, size);
}

// Takes absolute host paths only: "/home/x" becomes "C:\home\x".
bool HostToPlatformPath(const char* host, char* out, size_t size) {
    if (!host || host[0] != '/') return false;
    std::string s = "C:";
    for (const char* c = host; *c; ++c) s += *c == '/' ? '\\' : *c;
    if (s == "C:") s = "C:\\";
    return Fits(s, out, size);
}

std::FILE* OpenMappedFile(LPCSTR path, const char* mode) {
    char host[4096];
    if (!MapPathToHost(path, host, sizeof host)) return nullptr;
    return std::fopen(host, mode);
}

int RenameMappedFile(LPCSTR from, LPCSTR to) {
    char a[4096], b[4096];
    if (!MapPathToHost(from, a, sizeof a) || !MapPathToHost(to, b, sizeof b)) return -1;
    // The platform's rename never replaced a file; link + unlink keeps that
    // without a window in which the target could appear.
    if (link(a, b) == 0) {
        // If the old name cannot be removed, the new link is taken back, so a failed rename leaves
        // the file under its old name alone.
        if (unlink(a) != 0) {
            unlink(b);
            return -1;
        }
        return 0;
    }
    if (errno == EEXIST) return -1;
    // Folders, or file systems without hard links.
    if (Exists(b)) return -1;
    // rename would replace an existing target, hence the check before it.
    return std::rename(a, b) == 0 ? 0 : -1;
}

int RemoveMappedFile(LPCSTR path) {
    char host[4096];
    if (!MapPathToHost(path, host, sizeof host)) return -1;
    return unlink(host) == 0 ? 0 : -1;
}

// stat follows links, so a link to a folder counts as a folder.
int MappedDirectoryExists(LPCSTR path) {
    char host[4096];
    struct stat st;
    if (!MapPathToHost(path, host, sizeof host)) return 0;
    return stat(host, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

// Makes one level only; the parent must exist. The process umask reduces the mode.
int MakeMappedDirectory(LPCSTR path) {
    char host[4096];
    if (!MapPathToHost(path, host, sizeof host)) return -1;
    return mkdir(host, 0777) == 0 ? 0 : -1;
}

// Gives -1 if the file cannot be found, otherwise 1 or 0 from the owner's write bit alone.
int MappedFileWritable(LPCSTR path) {
    char host[4096];
    struct stat st;
    if (!MapPathToHost(path, host, sizeof host) || stat(host, &st) != 0) return -1;
    return (st.st_mode & S_IWUSR) ? 1 : 0;
}

// Device and inode are compared, so different spellings, symbolic links and hard links of one file
// count as the same. Both must exist.
int SameMappedFile(LPCSTR a, LPCSTR b) {
    char ha[4096], hb[4096];
    struct stat sa, sb;
    if (!MapPathToHost(a, ha, sizeof ha) || !MapPathToHost(b, hb, sizeof hb)) return 0;
    if (stat(ha, &sa) != 0 || stat(hb, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

int GetModuleFileName(HINSTANCE, LPSTR name, int size) {
    char exe[4096];
    // readlink adds no closing zero, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || !name || size <= 0) return 0;
    exe[n] = 0;
    char plat[4096];
    if (!HostToPlatformPath(exe, plat, sizeof plat)) return 0;
    int len = int(std::strlen(plat));
    if (len >= size) len = size - 1;  // cut, as the platform did
    std::memcpy(name, plat, size_t(len));
    name[len] = 0;
    return len;
}

// A result below size means the buffer was filled. For a path of 20 characters, size 21 returns
// 20, while size 20 returns 21 and writes nothing.
UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    std::string dir = DefaultWindowsDir();
    MakeDirs(dir);
    char plat[4096];
    if (!HostToPlatformPath(dir.c_str(), plat, sizeof plat)) return 0;
    UINT len = UINT(std::strlen(plat));
    if (!buffer || size <= len) return len + 1;  // the size needed
    std::memcpy(buffer, plat, len + 1);
    return len;
}

// Takes a host path, not a program path; null or an empty string brings back the choice from the
// environment.
void SetWindowsDirectoryOverride(const char* hostPath) { g_windowsOverride = hostPath ? hostPath : ""; }

namespace kernel_paths {
// The same folder as GetWindowsDirectory, also created on demand, but in host form.
std::string WindowsDirHost() {
    std::string d = DefaultWindowsDir();
    MakeDirs(d);
    return d;
}
}  // namespace kernel_paths
