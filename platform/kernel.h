// The layer's KERNEL: what the rest of the layer and the program need of it.
#pragma once

#include "platform/types.h"

#include <cstdio>

// a * b / c rounded to the nearest integer, computed without intermediate
// overflow; -1 when c is 0 or the result does not fit 32 bits.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t p = int64_t(a) * b;
    int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
    int64_t q = ((p < 0) != (c < 0)) ? (p - (p < 0 ? half : -half)) / c : (p + (p < 0 ? -half : half)) / c;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return int32_t(q);
}

// Whether count bytes from p cannot be read or written. Memory of
// device-dependent bitmaps is checked against the bitmap's block; a null
// pointer is bad; other memory of the process counts as good.
BOOL IsBadReadPtr(const void* p, UINT count);
BOOL IsBadWritePtr(void* p, UINT count);

// ---- Files, profiles and the module (the window layer's half) -------------
// Paths keep the platform's forms: "C:" is the host root, backslashes and
// slashes both separate, relative paths start at the working folder. A
// component that does not exist as written is looked up again without regard
// to case; names keep their case when created and long names stay whole.

// The host path of a platform path; false when it has no host form (another
// drive, an empty path) or does not fit.
bool MapPathToHost(LPCSTR path, char* out, size_t size);
// The platform form ("C:\dir\name") of an absolute host path.
bool HostToPlatformPath(const char* host, char* out, size_t size);
// fopen on the mapped path; null when it does not map.
std::FILE* OpenMappedFile(LPCSTR path, const char* mode);
// Renames a file; fails (-1) when the target exists, 0 on success.
int RenameMappedFile(LPCSTR from, LPCSTR to);
int RemoveMappedFile(LPCSTR path);
// 1 when the path names an existing folder, else 0.
int MappedDirectoryExists(LPCSTR path);
// Creates the folder (its parent must exist); 0, or -1.
int MakeMappedDirectory(LPCSTR path);
// Whether the file may be written, judged by the owner's write bit (as the
// platform did, whoever runs the program): 1 writable, 0 read-only, -1 when
// the file does not exist.
int MappedFileWritable(LPCSTR path);
// 1 when both paths reach the same existing host file, else 0.
int SameMappedFile(LPCSTR a, LPCSTR b);

// The executable's path in platform form; its folder holds the resources.
int GetModuleFileName(HINSTANCE instance, LPSTR name, int size);
// The folder of WIN.INI and the private profiles: $XDG_CONFIG_HOME/zsarnth3,
// else ~/.config/zsarnth3, else what ZS_WINDOWS_DIR or the override names.
// Created when missing. Returns the length of the platform form.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
// Tests point the Windows directory at a folder of their own (null: back to
// the default).
void SetWindowsDirectoryOverride(const char* hostPath);

// Profiles: INI files, sections and keys matched without regard to case. A
// file name without a folder lives in the Windows directory. A null section
// lists the sections, a null key the keys of a section, each ending in a
// zero with one more zero at the end.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out, int size,
                            LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int fallback, LPCSTR file);
// A null key removes the section, a null value the key.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int fallback);
// Writes WIN.INI and then sends WM_WININICHANGE (lParam: the section) to
// every top-level window.
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// Free bytes of global memory; a fixed 16 MiB under the headless backend so
// that tests see the same numbers every run.
DWORD GetFreeSpace(UINT flags);

// ---- Procedure instances ----------------------------------------------------
// Callbacks need no thunks here: the instance of a procedure is the procedure.
template <class F>
F MakeProcInstance(F proc, HINSTANCE) {
    return proc;
}
template <class F>
void FreeProcInstance(F) {}

// ---- Resources ---------------------------------------------------------------
// Resources compiled into the program register themselves by type and id
// (RegisterResource); the loader calls find them. Types and names are
// strings or MAKEINTRESOURCE numbers, compared without regard to case.
HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
// The resource's bytes, stable for the program's life; null for a bad handle.
void* LockResource(HGLOBAL resource);
BOOL UnlockResource(HGLOBAL resource);
BOOL FreeResource(HGLOBAL resource);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
// data must outlive the program (static arrays of the resource compiler).
// False when that type and id are already registered.
bool RegisterResource(LPCSTR type, LPCSTR name, const void* data, size_t bytes);
