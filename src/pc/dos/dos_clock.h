// The DOS clock and country information (INT 21h 2Ah, 2Ch, 38h) from the
// host clock, and the BIOS tick count. Tests can stop the clock at a given
// moment and move it on by hand.
#pragma once

#include <cstdint>

struct DosDate {
    uint16_t year;
    uint8_t month, day, weekday;
};
struct DosTime {
    uint8_t hour, minute, second, hundredths;
};

DosDate dos_get_date();   // 2Ah
DosTime dos_get_time();   // 2Ch
// 38h: the country's date format code (0 = M/D/Y, 1 = D/M/Y, 2 = Y/M/D).
uint16_t dos_country_date_format();
// INT 21h 30h: DOS version, major in the low byte.
uint16_t dos_version();

namespace pc {
// Seconds since midnight when set; the clock then only moves when told to.
void clock_freeze(int hour, int minute, int second, int hundredths);
void clock_advance(uint32_t hundredths);
void clock_thaw();
// Host time_t to DOS packed date and time (local time), and back.
void host_time_to_dos(long long t, uint16_t& date, uint16_t& time);
long long dos_to_host_time(uint16_t date, uint16_t time);
// The country date format the model reports (tests set it).
void set_country_date_format(uint16_t code);
}  // namespace pc
