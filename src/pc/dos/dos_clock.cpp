/*
 * Answers DOS date and time requests from the host's local time, or from a stopped clock kept as a
 * midnight plus a count of hundredths. Both getters go through now_broken_down, which picks the
 * source, so freezing, advancing and thawing act on them alike. The conversions to and from packed
 * DOS words work only on their arguments and ignore the stopped clock.
 */
#include "pc/dos/dos_clock.h"

#include <sys/time.h>

#include <ctime>
#include <string>

namespace pc {
namespace {

bool frozen = false;
uint64_t frozen_cs = 0;        // hundredths since midnight (may pass 24 h: days roll)
long long frozen_day = 0;      // host time_t of the frozen day's midnight
uint16_t date_format = 0xFFFF; // not set: from the host locale

void now_broken_down(struct tm& tm, int& hundredths) {
    if (frozen) {
        uint64_t cs = frozen_cs;
        // Whole days carry into the date: 23:59:59.99 is 8639999, and one hundredth more gives
        // 8640000, which is one day and time zero.
        long long days = static_cast<long long>(cs / 8640000u);
        cs %= 8640000u;
        time_t t = static_cast<time_t>(frozen_day + days * 86400 + static_cast<long long>(cs / 100));
        localtime_r(&t, &tm);
        hundredths = static_cast<int>(cs % 100);
        return;
    }
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    localtime_r(&t, &tm);
    hundredths = static_cast<int>(tv.tv_usec / 10000);
}

}  // namespace

void clock_freeze(int hour, int minute, int second, int hundredths) {
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // -1 makes mktime work out daylight saving for midnight itself, which may differ from the
    // present hour.
    tm.tm_isdst = -1;
    frozen_day = static_cast<long long>(mktime(&tm));
    frozen_cs = static_cast<uint64_t>(((hour * 60 + minute) * 60 + second) * 100 + hundredths);
    frozen = true;
}

void clock_advance(uint32_t hundredths) {
    // A running clock ignores this.
    if (frozen) frozen_cs += hundredths;
}

void clock_thaw() { frozen = false; }

void host_time_to_dos(long long t, uint16_t& date, uint16_t& time) {
    time_t tt = static_cast<time_t>(t);
    struct tm tm;
    localtime_r(&tt, &tm);
    int year = tm.tm_year + 1900;
    // The packed year counts from 1980 in 7 bits, so earlier times become 1 January 1980,
    // midnight.
    if (year < 1980) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) year = 2107;
    // 31 December 1999 packs as 19 << 9 | 12 << 5 | 31 = 279Fh.
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Seconds have 5 bits and count in twos, so an odd second is rounded down.
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

long long dos_to_host_time(uint16_t date, uint16_t time) {
    struct tm tm = {};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;
    return static_cast<long long>(mktime(&tm));
}

void set_country_date_format(uint16_t code) { date_format = code; }

}  // namespace pc

DosDate dos_get_date() {
    struct tm tm;
    int cs;
    pc::now_broken_down(tm, cs);
    return DosDate{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
                   static_cast<uint8_t>(tm.tm_mday), static_cast<uint8_t>(tm.tm_wday)};
}

DosTime dos_get_time() {
    struct tm tm;
    int cs;
    pc::now_broken_down(tm, cs);
    return DosTime{static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min),
                   static_cast<uint8_t>(tm.tm_sec), static_cast<uint8_t>(cs)};
}

uint16_t dos_country_date_format() {
    if (pc::date_format != 0xFFFF) return pc::date_format;
    // The host's date order: look at how the locale writes a known date.
    struct tm tm = {};
    tm.tm_year = 99;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    char buf[64];
    if (strftime(buf, sizeof buf, "%x", &tm) == 0) return 0;
    std::string s(buf);
    size_t y = s.find("99"), d = s.find("31"), m = s.find("12");
    if (y != std::string::npos && d != std::string::npos && m != std::string::npos) {
        // 99-12-31 gives 2 and 31/12/99 gives 1; 12/31/99, or a form lacking one of the numbers,
        // falls through to 0.
        if (y < m && m < d) return 2;
        if (d < m) return 1;
    }
    return 0;
}

uint16_t dos_version() { return 0x1606; }   // DOS 6.22
