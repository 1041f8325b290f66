/*
 * Reads the DOS clock as hundredths since midnight and turns times and dates into short texts. The
 * delay and the stopwatch both take their differences through elapsed, which allows for midnight.
 * The formatters build the full text locally, then cut it into one of two static buffers, so a
 * time and a date can be held together but not two times.
 */
#include "ui/timing.h"

#include "pc/host/backend.h"
#include "pc/dos/dos_clock.h"
#include "pc/machine.h"
#include "ui/format.h"

namespace {

constexpr long kDay = 8640000;   // hundredths in a day

char time_buf[12];
char date_buf[9];

// The country's date order, asked of DOS once per machine (-1: not yet).
int date_format_code = -1;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { date_format_code = -1; });

long now_cs() {
    DosTime t = dos_get_time();
    return t.hour * 360000L + t.minute * 6000L + t.second * 100L + t.hundredths;
}

// A smaller `to` means midnight passed: from 8639990 to 20 gives 30. The result stays below a day,
// so a longer span can't be measured.
long elapsed(long from, long to) { return to < from ? to + kDay - from : to - from; }

long stopwatch_start = 0;
long stopwatch_stop = 0;

// A negative `max_length` gives "", and the buffer size bounds the copy whatever the caller asks;
// 5 turns "13:45:30:00" into "13:45".
const char* cut(char* out, int out_size, const char* text, int max_length, int limit) {
    int n = max_length < limit ? max_length : limit;
    if (n < 0) n = 0;
    if (n > out_size - 1) n = out_size - 1;
    int i = 0;
    for (; i < n && text[i]; ++i) out[i] = text[i];
    out[i] = 0;
    return out;
}

}  // namespace

void delay_cs(int hundredths) {
    long t0 = now_cs();
    while (elapsed(t0, now_cs()) < hundredths) {
        pc::backend().flush();
        pc::backend().wait_time(10);
    }
}

long stopwatch(int op) {
    switch (op) {
    case STOPWATCH_START: stopwatch_start = now_cs(); return 0;
    case STOPWATCH_STOP: stopwatch_stop = now_cs(); return 0;
    case STOPWATCH_READ: return elapsed(stopwatch_start, stopwatch_stop);
    default: return 0;
    }
}

const char* fmt_time(int max_length, int hours, int minutes, int seconds, int hundredths) {
    char full[48];
    buf_format(full, sizeof full, "%02d:%02d:%02d:%02d", hours, minutes, seconds, hundredths);
    return cut(time_buf, sizeof time_buf, full, max_length, 11);
}

// 0x6DAF gives 13:45:30:00; the stored seconds field is 15.
const char* fmt_file_time(int max_length, uint16_t packed) {
    return fmt_time(max_length, packed >> 11, (packed >> 5) & 0x3F, (packed & 0x1F) * 2, 0);
}

const char* fmt_date(int max_length, int month, int day, int year) {
    if (date_format_code < 0) {
        uint16_t code = dos_country_date_format();
        // A code above 2 falls back to month first.
        date_format_code = code <= 2 ? code : 0;
    }
    int a = month, b = day, c = year;
    if (date_format_code == 1) a = day, b = month;
    else if (date_format_code == 2) a = year, b = month, c = day;
    char full[48];
    buf_format(full, sizeof full, "%02d/%02d/%02d", a, b, c);
    return cut(date_buf, sizeof date_buf, full, max_length, 8);
}

const char* fmt_file_date(int max_length, uint16_t packed) {
    // A year field of 45 gives 125, shown as 25.
    int year = (packed >> 9) + 80;
    if (year > 99) year -= 100;
    return fmt_date(max_length, (packed >> 5) & 0x0F, packed & 0x1F, year);
}
