// The viewer's window on its file: one 4096-byte block at a time, read
// through the DOS file services, and a read position that moves forwards
// and backwards byte by byte across block boundaries, so a file of any
// length is shown with one small buffer.
//
// A block that reads short ends the data there: the end of the file, a read
// error, or a file that shrank while it was shown. Nothing is taken from the
// buffer beyond what DOS delivered.
#pragma once

#include <cstdint>

constexpr int kViewBlockSize = 4096;

struct ViewBlock {
    uint16_t handle = 0;
    uint8_t* data = nullptr;   // kViewBlockSize bytes
    uint32_t length = 0;       // the file's length when it was opened
    uint32_t blocks = 0;       // (length + 4095) / 4096
    uint32_t block = 0;        // the block in the buffer
    bool loaded = false;
    int count = 0;             // bytes in the buffer
    int pos = 0;               // read position inside the block, 0 ... count
};

// Reads block `block` (from block × 4096) into the buffer; the read position
// goes to its start.
void vb_load(ViewBlock& b, uint32_t block);
// The byte at the read position, which moves past it; -1 at the end.
int vb_next(ViewBlock& b);
// Moves the read position back onto the byte before it and returns that
// byte; -1 at the start.
int vb_prev(ViewBlock& b);
// The read position as a file offset.
uint32_t vb_tell(const ViewBlock& b);
// Moves the read position to a file offset (at most the length), reading
// its block unless the buffer holds it already.
void vb_seek(ViewBlock& b, uint32_t offset);
// Whether no byte is left at the read position (which stays where it is).
bool vb_at_end(ViewBlock& b);
