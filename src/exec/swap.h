// The swapping executor: runs one program through the command processor
// while nearly all of TRUX's conventional memory is written out to XMS, EMS
// or a memory file, then reads it back to exactly where it was and rebuilds
// the DOS memory chain.
//
// Only the resident half (the first part of the executor in TRUX's image,
// below kSplitPara) stays in memory while the child runs; everything from
// the split point up, and every block above TRUX's own, is written out and
// freed. Fatal errors (the image cannot be restored, or the memory chain
// cannot be trusted) print "FATAL ERROR: ..." and end TRUX; they never
// return to the caller.
#pragma once

#include <cstdint>

// Status codes of swap_run. Anything not listed is the DOS error code of the
// EXEC of the command processor, or of creating the memory file.
enum SwapStatus : uint16_t {
    SWAP_RAN = 0x00,                   // the command processor ran
    SWAP_FATAL_FILE_MISSING = 0x02,    // fatal: "The memory file is missing!"
    SWAP_NO_COMMAND_PROCESSOR = 0x06,  // neither COMSPEC nor the default exists
    SWAP_FATAL_CHAIN = 0x07,           // fatal: "Memory chain is invalid!"
    SWAP_FATAL_EMS = 0x09,             // fatal: "Unable to read EMS!"
    SWAP_DISK_FULL = 0x0A,             // not enough free space for the memory file
    SWAP_INVALID_DRIVE = 0x0B,         // invalid drive for the memory file
    SWAP_WRITE_ERROR = 0x0C,           // writing or closing the memory file failed
    SWAP_VECTOR_INSIDE = 0x0D,         // low byte; the vector number is in the high byte
    SWAP_JFT_TOO_LARGE = 0x0E,         // the job file table has more than 255 entries
    SWAP_NO_PLACE = 0x0F,              // no usable place for the memory file
    SWAP_FILE_EXISTS = 0x10,           // the memory-file entry names an existing file
    SWAP_TOO_MANY_BLOCKS = 0x12,       // more than 80 memory blocks from TRUX's up
    SWAP_NO_MEMORY = 0x13,             // DOS had too little memory for the command processor
};

// Runs `command` (program and arguments; null or empty for an interactive
// command processor) as "COMSPEC /c command". `directories` is the list of
// places for the memory file, separated by ";" (at most 255 characters are
// used); `kilobytes_needed` is what the child needs, 0 meaning that
// everything possible is written out. Returns a SwapStatus.
uint16_t swap_run(const char* directories, uint16_t kilobytes_needed, const char* command);

// The child's environment: a null-terminated array of "NAME=value" strings,
// copied at once (the array need not outlive the call). Null gives the child
// TRUX's own environment block. A string with no end within 4096 bytes
// cancels the custom environment.
void swap_set_environment(const char* const* strings);

// 0 forbids, any other value allows writing the image to EMS / to XMS (both
// allowed until told otherwise).
void swap_allow_ems(int allow);
void swap_allow_xms(int allow);
// Nonzero: make the drive and directory that were current when the child
// started current again after it (off until told otherwise).
void swap_restore_directory(int restore);

// The exit code of the last run's program: the return code of the last
// program the command processor ran, or FFFFh when it ran none (or the EXEC
// failed).
uint16_t swap_child_exit_code();
