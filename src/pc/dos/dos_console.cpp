// DOS console I/O. Output goes through INT 29h, whose default handler
// writes to the user's terminal as plain text until the program uses the
// screen, and through the BIOS teletype afterwards. Input comes from the
// BIOS keyboard.
#include "pc/dos/dos_console.h"

#include <cstring>

#include "pc/host/backend.h"
#include "pc/dos/dos_files.h"
#include "pc/interrupts.h"
#include "pc/bios/keyboard.h"
#include "pc/bios/video.h"

namespace {

int pending_scan = -1;   // second half of an extended key for dos_getch
FarPtr own_entry;        // DOS's own INT 29h handler

void default_console_out(const char* data, size_t n) {
    if (pc::backend().screen_shown()) {
        for (size_t i = 0; i < n; ++i) bios_teletype(static_cast<uint8_t>(data[i]));
    } else {
        pc::backend().console_write(data, n);
    }
}

}  // namespace

namespace pc::dosfs {
void console_install() {
    pending_scan = -1;
    own_entry = dos_code_address();
    register_code(own_entry, [](Regs& r) {
        char c = static_cast<char>(r.al());
        default_console_out(&c, 1);
    });
    dos_set_vector(0x29, own_entry);
}
}  // namespace pc::dosfs

void dos_console_write(const char* data, size_t n) {
    if (dos_get_vector(0x29) == own_entry) {
        default_console_out(data, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        Regs r;
        r.set_al(static_cast<uint8_t>(data[i]));
        if (!pc::call_vector(0x29, r)) default_console_out(data + i, 1);
    }
}

void dos_putc(char c) { dos_console_write(&c, 1); }

void dos_puts(const char* s) {
    if (!s) return;
    size_t n = std::strlen(s);
    // The console handle takes at most 64 KB at a time.
    while (n > 0) {
        uint16_t chunk = n > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(n);
        uint16_t done = 0;
        if (dos_write(1, s, chunk, done) != 0 || done == 0) return;
        s += done;
        n -= done;
    }
}

int dos_getch() {
    if (pending_scan >= 0) {
        int s = pending_scan;
        pending_scan = -1;
        return s;
    }
    uint16_t key = bios_read_key();
    uint8_t ascii = static_cast<uint8_t>(key);
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    if (ascii == 0 || (ascii == 0xE0 && scan != 0)) {
        pending_scan = scan;
        return 0;
    }
    return ascii;
}

int dos_kbhit() {
    if (pending_scan >= 0) return 1;
    uint16_t key = 0;
    return bios_peek_key(key) ? 1 : 0;
}

namespace pc {
bool screen_taken_over() { return backend().screen_shown(); }
}  // namespace pc
