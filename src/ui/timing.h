// Delays, the stopwatch, and the time and date texts of the lists.
#pragma once

#include <cstdint>

// Busy-waits `hundredths` of a second on the DOS clock (a wait that spans
// midnight ends on time).
void delay_cs(int hundredths);

enum StopwatchOp { STOPWATCH_START = 1, STOPWATCH_STOP = 2, STOPWATCH_READ = 3 };
// For STOPWATCH_READ the hundredths between the last start and stop; else 0.
long stopwatch(int op);

// "HH:MM:SS:CC" cut to at most min(max_length, 11) characters. The result
// lives in a static buffer until the next call.
const char* fmt_time(int max_length, int hours, int minutes, int seconds, int hundredths);
// A DOS packed time: hours bits 11-15, minutes 5-10, seconds (bits 0-4) * 2.
const char* fmt_file_time(int max_length, uint16_t packed);
// "%02d/%02d/%02d" in the country's order (month/day/year, day/month/year
// or year/month/day), cut to at most min(max_length, 8) characters. Static
// result buffer, separate from fmt_time's.
const char* fmt_date(int max_length, int month, int day, int year);
// A DOS packed date: day bits 0-4, month 5-8, year (bits 9-15) + 80, less
// 100 when above 99.
const char* fmt_file_date(int max_length, uint16_t packed);
