// The directory readers: one per archive format family, each turning an
// archive file into the member table (see member_table.h). All take the
// archive's DOS path and the offset where the archive data starts inside the
// file (non-zero behind a self-extractor) and return a ReadResult. Each
// reader's row in the format table (formats.h) is how identification and
// read_archive reach it.
//
// Readers read through the DOS file services, into the 6000-byte reader
// buffer that start-up allocates in DOS memory.
#pragma once

#include <cstdint>

#include "pc/memory.h"

constexpr uint16_t kReaderBufferSize = 6000;
extern FarPtr reader_buffer;
// Allocates the reader buffer when this boot has none yet (start-up calls
// it; so do tools and tests). Returns false when DOS memory is short.
bool reader_buffer_init();
inline uint8_t* reader_buffer_bytes() { return reader_buffer.host(); }

int read_zip(const char* path, uint32_t offset);          // z
int read_zip_backup(const char* path, uint32_t offset);   // x
int read_arc_pak(const char* path, uint32_t offset);      // a, k
int read_zoo(const char* path, uint32_t offset);          // o
int read_hap(const char* path, uint32_t offset);          // h
int read_ms_compressed(const char* path);                 // w (no offset: a file of one member)
int read_lzh(const char* path, uint32_t offset);          // l
int read_arj(const char* path, uint32_t& offset);         // r; offset 1 = search for the header
int read_rar(const char* path, uint32_t offset);          // q
int read_sqz(const char* path, uint32_t offset);          // s
int read_uc2(const char* path, uint32_t offset);          // u

// How a reader that lists an archive through an external program (UC2) has
// it run: the command line, with its output redirection, run by the layer
// that starts programs, which also puts the screen back afterwards. The
// program's exit status is not looked at (the UC program says success by a
// file it leaves). Without a runner such a reader does not run the program
// and reads nothing.
using ReaderProgramRunner = void (*)(char* command_line);
void set_reader_program_runner(ReaderProgramRunner runner);
