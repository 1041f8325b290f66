#include "ui/multitask.h"

#include "config/config_block.h"
#include "pc/bios/video.h"
#include "pc/dos/dos_clock.h"
#include "pc/host/backend.h"
#include "pc/interrupts.h"
#include "pc/multiplex.h"

uint16_t mt_windows = 0;
uint16_t mt_os2 = 0;
uint16_t mt_desqview = 0;

uint16_t mt_detect(uint16_t video_segment) {
    mt_windows = mt_os2 = mt_desqview = 0;

    Regs r;
    r.ax = 0x1600;
    int2f(r);
    uint8_t al = r.al();
    // 00h, 80h, 10h and FFh mean no enhanced-mode Windows, and versions
    // below 3 take no time slices back.
    if (al != 0x00 && al != 0x80 && al != 0x10 && al != 0xFF && al >= 3) {
        mt_windows = 1;
        return video_segment;
    }
    if ((dos_version() & 0xFF) >= 20) {
        mt_os2 = 1;
        return video_segment;
    }
    Regs d;
    d.ax = 0x2B01;
    d.cx = 0x4445;   // "DE"
    d.dx = 0x5351;   // "SQ"
    dos_set_date(d);
    if (d.al() == 0xFF) return video_segment;
    mt_desqview = 1;
    // DESQview hands out the buffer it shows for the given video segment.
    Regs v;
    v.ax = 0xFE00;
    v.es = video_segment;
    v.di = 0;
    int10(v);
    return v.es ? v.es : video_segment;
}

void mt_release() {
    pc::backend().flush();
    if (cfg().release_idle_time != 'N') {
        if (mt_windows || mt_os2) {
            Regs r;
            r.ax = 0x1680;
            int2f(r);
        } else if (mt_desqview) {
            static const uint16_t calls[] = {0x101A, 0x1000, 0x1025};
            for (uint16_t ax : calls) {
                Regs r;
                r.ax = ax;
                int15(r);
            }
        }
    }
    pc::backend().wait_input(kIdleWaitMs);
}
