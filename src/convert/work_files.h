// What conversion and the virus scan do with files and directories: the
// directories they stage files in (inside the work directory, next to the
// copies of nested archives the browser keeps there, which they never
// touch), listing, copying, moving and dating files, all through the DOS
// file services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The work directory's subdirectory `name` ("C:\...\Z#\NAME").
std::string work_subdir(const char* name);

// `dir` + "\" + `name` (no second "\" after a root).
std::string join_dos(const std::string& dir, const std::string& name);

// What identification keeps about the archive the browser shows (where it
// starts, its self-extractor, the spanned-set mark), put back when the
// object ends: conversion and scanning identify other files meanwhile.
class KeepIdentification {
public:
    KeepIdentification();
    ~KeepIdentification();
    KeepIdentification(const KeepIdentification&) = delete;
    KeepIdentification& operator=(const KeepIdentification&) = delete;

private:
    uint32_t offset_;
    int row_, spanned_;
    char name_[16];
};

// Removes `dir` with everything in it (nothing when it does not exist).
void remove_dir(const std::string& dir);
// `dir` made afresh, empty. False when it cannot be made.
bool make_empty_dir(const std::string& dir);

// One entry of a directory, as DOS finds it.
struct DirEntry {
    std::string name;      // 8.3 name
    uint8_t attr = 0;
    uint16_t date = 0, time = 0;
    uint32_t size = 0;
    bool is_dir() const;
};
// The files (and with `dirs` the subdirectories, "." and ".." left out)
// of `dir`, read whole before anything is done with them.
std::vector<DirEntry> list_dir(const std::string& dir, bool dirs);
// The DOS paths of every file under `dir`, subdirectories included
// (symbolic links are neither files nor entered).
std::vector<std::string> files_under(const std::string& dir);

// Copies the file `from`, starting `offset` bytes in, to the new file `to`
// (replaced when it exists). False, with `to` removed, when anything fails.
bool copy_file_from(const char* from, uint32_t offset, const char* to);
// Moves a file: renamed on its drive, copied and deleted across drives.
// False (nothing moved) when it fails.
bool move_file(const char* from, const char* to);
// Deletes a file whatever its attributes. True when it is gone.
bool delete_file(const char* path);

// The path with the text after the last "." of its last part replaced by
// `ext` (no "." there: "." and `ext` appended).
std::string with_extension(const std::string& path, const char* ext);
// The last part of a DOS path, and what stands before its "\".
std::string dos_base_name(const std::string& path);
std::string dos_dir_name(const std::string& path);
