// The file work of the command processor's own commands, through the
// model's DOS services: searching, names and wildcards, copying a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc::shell {

struct FileEntry {
    std::string name;   // 8.3 name as DOS shows it
    uint8_t attr = 0;
    uint16_t date = 0, time = 0;
    uint32_t size = 0;
};

// Every entry a DOS search for `spec` finds with the attribute mask, in
// directory order; 0, or the DOS error of the search (2 or 18 when
// nothing matched, 3 for a missing directory).
uint16_t find_files(const std::string& spec, uint8_t attr, std::vector<FileEntry>& out);

// The directory part of a DOS path with its separator ("D:\SUB\" of
// "D:\SUB\*.TXT", "D:" of "D:X.TXT", "" of "X.TXT"), and the name after it.
std::string dir_part(const std::string& path);
std::string name_part(const std::string& path);
// A directory part and a name joined.
std::string join_path(const std::string& dir, const std::string& name);
// Whether a DOS path names an existing directory (a root, ".", "..",
// "D:" included).
bool is_directory(const std::string& path);
// The full canonical DOS path (upper case, drive, "\"), or empty.
std::string full_path(const std::string& path);
bool has_wildcard(const std::string& s);
// A name made from `name` by a pattern as REN and COPY make them: each
// "?" (and "*", as far as its part goes) takes the name's character at
// that place, any other character stands.
std::string apply_pattern(const std::string& name, const std::string& pattern);
// Whether `name` (8.3) matches a DOS pattern.
bool name_matches(const std::string& name, const std::string& pattern);

// How a copy reads and writes: binary (every byte), or ASCII (a source up
// to its first ^Z; the destination ended with one).
enum class CopyMode { binary, ascii };
struct CopyResult {
    uint16_t error = 0;     // DOS error, 0 when done
    bool disk_full = false; // fewer bytes written than read
};
// Appends a file to an open handle.
CopyResult append_file(const std::string& source, CopyMode mode, uint16_t to);
// Writes the ^Z that ends an ASCII destination.
uint16_t write_eof(uint16_t to);

}  // namespace pc::shell
