// DIR and VOL as DOS 6 shows them: the volume lines, "Directory of", one
// line per entry (or five names a line with /W, bare names with /B), the
// totals and the bytes free; /S through the subdirectories, /A by
// attributes, /O sorted, /P a screen at a time, /L in lower case, with
// DIRCMD's switches first.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/bios/video.h"
#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_media.h"
#include "pc/dos/dos_memory.h"
#include "pc/shell/shell.h"
#include "pc/shell/shell_files.h"

namespace pc::shell {
namespace {

// Directories deeper than this are not walked into (a DOS path could not
// name them).
constexpr int kMaxDepth = 32;
constexpr int kWideColumns = 5;
// Five cells of 16 make 80 columns. An 8.3 name in brackets takes at most 14 characters, so blanks
// remain between the names.
constexpr size_t kWideWidth = 16;

struct DirOptions {
    bool wide = false, page = false, subdirs = false, bare = false, lower = false;
    bool all = false;                 // /A: hidden and system too
    // An entry must have every bit of must and none of must_not. /A:H-D sets hidden in the first
    // and directory in the second.
    uint8_t must = 0, must_not = 0;   // /A:attributes
    std::string order;                // /O keys, "-" before a reversed one
};

// A comma goes before a digit when the number of digits still to come, itself included, is a
// multiple of three: 1234567 gets one with 6 left and one with 3 left, giving 1,234,567.
std::string with_commas(unsigned long long v) {
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A text longer than the width is returned whole, so a long name pushes the columns along but
// loses nothing.
std::string padded(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string right(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string date_text(uint16_t d) {
    // The date word holds the years since 1980 in its top seven bits, then four bits of month and
    // five of day. 0x5A67 is year 45, month 3, day 7: shown as 03-07-25 by default, 07-03-25 for
    // format 1 and 25-03-07 for format 2.
    unsigned year = (1980 + (d >> 9)) % 100, month = (d >> 5) & 15, day = d & 31;
    unsigned a = month, b = day, c = year;
    switch (dos_country_date_format()) {
    case 1: a = day; b = month; break;
    case 2: a = year; b = month; c = day; break;
    default: break;
    }
    char out[16];
    std::snprintf(out, sizeof out, "%02u-%02u-%02u", a % 100, b % 100, c % 100);
    return out;
}

std::string time_text(uint16_t t) {
    // The low five bits, the seconds, are not shown. 0x6D40 is hour 13, minute 42, shown as "
    // 1:42p"; hours 0 and 12 both show as 12, told apart by the a or p.
    unsigned hour = t >> 11, minute = (t >> 5) & 63;
    char out[16];
    std::snprintf(out, sizeof out, "%2u:%02u%c", hour % 12 == 0 ? 12 : hour % 12, minute % 60, hour < 12 ? 'a' : 'p');
    return out;
}

std::string base_of(const std::string& n) {
    // The two dot entries have no extension; cutting them at the first dot would leave an empty
    // name.
    if (n == "." || n == "..") return n;
    return n.substr(0, n.find('.'));
}

std::string ext_of(const std::string& n) {
    if (n == "." || n == "..") return {};
    size_t dot = n.find('.');
    return dot == std::string::npos ? std::string() : n.substr(dot + 1);
}

const char kAttrLetters[] = "DHSRA";
// Runs parallel to kAttrLetters: attr_bit uses a letter's position there as the index here, so
// both must change together.
const uint8_t kAttrBits[] = {ATTR_DIRECTORY, ATTR_HIDDEN, ATTR_SYSTEM, ATTR_READONLY, ATTR_ARCHIVE};

uint8_t attr_bit(char letter) {
    const char* p = std::strchr(kAttrLetters, letter);
    // strchr matches the ending zero too, and the test of *p keeps that position from indexing
    // past kAttrBits. Zero means an unknown letter.
    return p && *p ? kAttrBits[p - kAttrLetters] : 0;
}

bool refused(const std::string& text) {
    fail(text);
    return false;
}

// Reads the switches; false (with the message) for one DIR does not know.
bool read_switch(const std::string& raw, DirOptions& o) {
    // The first character, the switch sign, is dropped, so raw must not be empty: substr would
    // throw.
    std::string s = dosfs::upper_ascii(raw.substr(1));
    // A minus straight after the sign turns the switch off, as in /-W, which lets the command line
    // undo what DIRCMD set.
    bool off = !s.empty() && s[0] == '-';
    if (off) s.erase(0, 1);
    if (s.empty()) return refused("Invalid switch - " + raw);
    char key = s[0];
    std::string value = s.substr(1);
    // The colon is optional: /A:H and /AH mean the same.
    if (!value.empty() && value[0] == ':') value.erase(0, 1);
    auto flag = [&](bool& f) {
        if (!value.empty()) return refused("Invalid switch - " + raw);
        f = !off;
        return true;
    };
    switch (key) {
    case 'W': return flag(o.wide);
    case 'P': return flag(o.page);
    case 'S': return flag(o.subdirs);
    case 'B': return flag(o.bare);
    case 'L': return flag(o.lower);
    case 'A':
        o.all = !off;
        // Each /A starts from empty masks, so a later one replaces the attributes of an earlier
        // one instead of adding to them.
        o.must = o.must_not = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            bool neg = value[i] == '-';
            // Steps from the minus to the letter it applies to; a minus with no letter after it is
            // refused.
            if (neg && ++i >= value.size()) return refused("Parameter format not correct - " + raw);
            uint8_t bit = attr_bit(value[i]);
            if (!bit) return refused("Parameter format not correct - " + raw);
            (neg ? o.must_not : o.must) |= bit;
        }
        return true;
    case 'O':
        // /O alone means GN, directories first and then by name.
        o.order = off ? std::string() : value.empty() ? std::string("GN") : value;
        for (char c : o.order)
            if (!std::strchr("NESDG-", c)) return refused("Parameter format not correct - " + raw);
        return true;
    default: return refused("Invalid switch - " + raw);
    }
}

bool wanted(const FileEntry& f, const DirOptions& o) {
    uint8_t a = f.attr;
    // Hidden and system entries drop out here, before the masks are looked at, unless /A was
    // given.
    if (!o.all && (a & (ATTR_HIDDEN | ATTR_SYSTEM))) return false;
    return (a & o.must) == o.must && (a & o.must_not) == 0;
}

// /O: the keys in turn, each maybe reversed; entries equal on every key
// keep their directory order.
void sort_entries(std::vector<FileEntry>& v, const std::string& order) {
    if (order.empty()) return;
    std::stable_sort(v.begin(), v.end(), [&](const FileEntry& a, const FileEntry& b) {
        bool rev = false;
        for (char k : order) {
            if (k == '-') {
                rev = true;
                continue;
            }
            int c = 0;
            switch (k) {
            case 'N': c = base_of(a.name).compare(base_of(b.name)); break;
            case 'E': c = ext_of(a.name).compare(ext_of(b.name)); break;
            case 'S': c = a.size < b.size ? -1 : a.size > b.size ? 1 : 0; break;
            case 'D': {
                // With the date in the high half, one comparison orders by date first and by time
                // within a date.
                uint32_t x = (uint32_t{a.date} << 16) | a.time, y = (uint32_t{b.date} << 16) | b.time;
                c = x < y ? -1 : x > y ? 1 : 0;
                break;
            }
            case 'G': {
                bool da = a.attr & ATTR_DIRECTORY, db = b.attr & ATTR_DIRECTORY;
                // Directories compare as smaller, so G puts them first and -G last.
                c = da == db ? 0 : da ? -1 : 1;
                break;
            }
            default: break;
            }
            if (rev) c = -c;
            // A minus holds for one key only: -SN puts the largest first and names of equal size
            // in ascending order.
            rev = false;
            if (c != 0) return c < 0;
        }
        return false;
    });
}

// Writes the listing's lines and counts them for /P. One object serves the whole walk, so the
// count carries on from one directory to the next. It keeps references to the Io and the options,
// which must outlive it.
class Listing {
public:
    Listing(const Io& io, const DirOptions& o) : io_(io), o_(o) {
        // Two rows fewer than the screen has, so 25 rows give pages of 23; a reported height of
        // three or less falls back to 23 as well.
        rows_ = video_rows() > 3 ? video_rows() - 2 : 23;
    }
    void line(const std::string& text, const std::string& where) {
        out_text(io_, text + "\r\n");
        // Pages are counted only on the console; redirected output must not stop for a key.
        if (!o_.page || io_.out >= 0) return;
        if (++lines_ < rows_) return;
        lines_ = 0;
        pause(io_);
        out_text(io_, "\r\n(continuing " + where + ")\r\n");
        // The blank line and the "continuing" line already stand on the new page, so they are
        // counted.
        lines_ = 2;
    }

private:
    const Io& io_;
    const DirOptions& o_;
    int rows_ = 23;
    int lines_ = 0;
};

struct Totals {
    unsigned long long files = 0, bytes = 0;
    bool any = false;
};

std::string shown_name(std::string n, const DirOptions& o) {
    if (o.lower)
        for (auto& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

std::string directory_shown(const std::string& dir) {
    std::string d = dir;
    if (d.size() > 3 && d.back() == '\\') d.pop_back();
    return d;
}

std::string summary(unsigned long long files, unsigned long long bytes) {
    return right(with_commas(files), 9) + " file(s) " + right(with_commas(bytes), 14) + " bytes";
}

// One directory's entries; false when none matched.
bool list_directory(const std::string& dir, const std::string& pattern, const DirOptions& o, Listing& out,
                    Totals& t) {
    std::vector<FileEntry> all;
    // Asks for hidden and system entries whatever the switches are, and leaves the choice to
    // wanted.
    if (find_files(dir + pattern, ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM, all) != 0) return false;
    std::vector<FileEntry> v;
    for (auto& f : all)
        if (wanted(f, o) && !(o.bare && (f.name == "." || f.name == ".."))) v.push_back(f);
    // Returns before any heading is written, so /S shows only the directories that have a match.
    if (v.empty()) return false;
    sort_entries(v, o.order);
    std::string where = directory_shown(dir);
    unsigned long long files = 0, bytes = 0;
    if (!o.bare) {
        if (o.subdirs) out.line("", where);
        out.line(" Directory of " + where, where);
        out.line("", where);
    }
    std::string row;
    int column = 0;
    for (const auto& f : v) {
        bool is_dir = f.attr & ATTR_DIRECTORY;
        // Directories count as files in the totals but add no bytes.
        ++files;
        if (!is_dir) bytes += f.size;
        std::string name = shown_name(f.name, o);
        if (o.bare) {
            out.line(o.subdirs ? dir + name : name, where);
        } else if (o.wide) {
            std::string cell = is_dir ? "[" + name + "]" : name;
            row += column + 1 < kWideColumns ? padded(cell, kWideWidth) : cell;
            if (++column == kWideColumns) {
                out.line(row, where);
                row.clear();
                column = 0;
            }
        } else {
            // Both forms are 14 wide, which keeps the dates in one column.
            std::string size = is_dir ? padded(" <DIR>", 14) : right(with_commas(f.size), 14);
            out.line(padded(shown_name(base_of(f.name), o), 8) + " " + padded(shown_name(ext_of(f.name), o), 3) + size +
                         " " + date_text(f.date) + "  " + time_text(f.time),
                     where);
        }
    }
    // What is left is a row of fewer than five names; full rows were written and cleared in the
    // loop. Its last cell was padded, hence the trimming.
    if (!row.empty()) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out.line(row, where);
    }
    if (!o.bare) out.line(summary(files, bytes), where);
    t.files += files;
    t.bytes += bytes;
    t.any = true;
    return true;
}

void walk(const std::string& dir, const std::string& pattern, const DirOptions& o, Listing& out, Totals& t,
          int depth) {
    // The result is ignored on purpose: a directory without a match may have subdirectories with
    // one. cmd_dir looks at Totals::any after the walk.
    list_directory(dir, pattern, o, out, t);
    if (!o.subdirs || depth >= kMaxDepth) return;
    std::vector<FileEntry> subs;
    // Searches again with *.*, since the pattern and the /A filter choose what is shown, not where
    // to look: *.TXT would miss most subdirectories.
    if (find_files(dir + "*.*", ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM, subs) != 0) return;
    for (const auto& s : subs) {
        // A link is shown but never walked into: it may lead back up.
        if (!(s.attr & ATTR_DIRECTORY) || (s.attr & ATTR_LINK) || s.name == "." || s.name == "..") continue;
        walk(dir + s.name + "\\", pattern, o, out, t, depth + 1);
    }
}

std::string serial_text(uint32_t serial) {
    char b[16];
    std::snprintf(b, sizeof b, "%04X-%04X", static_cast<unsigned>(serial >> 16), static_cast<unsigned>(serial & 0xFFFF));
    return b;
}

// The volume lines of a drive (0 = A); false when the drive is not there.
bool volume_lines(uint8_t drive, std::string& out) {
    uint32_t serial = 0;
    // Drives count from 0 for A here, but from 1 in this call.
    if (dos_get_serial(static_cast<uint8_t>(drive + 1), serial) != 0) return false;
    std::string letter(1, static_cast<char>('A' + drive));
    // The host keeps no volume labels.
    out = " Volume in drive " + letter + " has no label\r\n Volume Serial Number is " + serial_text(serial) + "\r\n";
    return true;
}

unsigned long long bytes_free(uint8_t drive) {
    uint16_t spc = 0, free = 0, bps = 0, total = 0;
    dos_free_space(static_cast<uint8_t>(drive + 1), spc, free, bps, total);
    if (spc == 0xFFFF) return 0;
    // Widened before multiplying: 128 sectors of 512 bytes times 60000 clusters is 3,932,160,000,
    // too much for a 32-bit int.
    return static_cast<unsigned long long>(spc) * bps * free;
}

int drive_of(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        // Clearing bit 0x20 turns a lower-case ASCII letter into upper case; what is then not A to
        // Z gives -1, which the callers must test before using it as a drive.
        char c = static_cast<char>(path[0] & ~0x20);
        return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
    }
    return dos_get_drive();
}

}  // namespace

int cmd_dir(Shell& sh, const Command& c) {
    DirOptions o;
    std::string spec;
    const char* dircmd = env_get(sh.env, "DIRCMD");
    std::vector<CommandWord> words = argument_words(dircmd ? dircmd : "");
    // The command line's words go after DIRCMD's, so that its switches are read last and win.
    for (auto& w : argument_words(c.args)) words.push_back(std::move(w));
    for (const auto& w : words) {
        if (is_switch(w)) {
            if (!read_switch(w.raw, o)) return 1;
        } else if (!spec.empty()) {
            return fail("Too many parameters - " + w.raw);
        } else {
            spec = w.text;
        }
    }
    // A directory lists all of it; a name without an extension, every
    // extension.
    if (spec.empty() || is_directory(spec)) {
        spec = join_path(spec, "*.*");
    } else {
        std::string name = name_part(spec);
        if (name.empty()) spec += "*.*";
        else if (name.find('.') == std::string::npos) spec += ".*";
    }
    int drive = drive_of(spec);
    std::string dir = full_path(dir_part(spec).empty() ? std::string(".") : dir_part(spec));
    std::string volume;
    if (drive < 0 || dir.empty() || !volume_lines(static_cast<uint8_t>(drive), volume))
        return fail("Invalid drive specification");
    // list_directory and walk append names and patterns directly to dir, so it must end in a
    // backslash; a root already does.
    if (dir.back() != '\\') dir += '\\';
    const Io& io = *c.io;
    if (!o.bare) out_text(io, "\r\n" + volume);
    Listing out(io, o);
    Totals t;
    walk(dir, name_part(spec), o, out, t, 0);
    if (!t.any) {
        if (!o.bare && !o.subdirs) out_text(io, " Directory of " + directory_shown(dir) + "\r\n\r\n");
        return fail("File not found");
    }
    if (o.bare) return 0;
    if (o.subdirs) {
        out.line("", "");
        out.line("     Total files listed:", "");
        out.line(summary(t.files, t.bytes), "");
    }
    // Width 32 puts the number under the byte counts of summary: 9 for the file count, 9 for "
    // file(s) " and 14 for the bytes.
    out.line(right(with_commas(bytes_free(static_cast<uint8_t>(drive))), 32) + " bytes free", "");
    return 0;
}

int cmd_vol(Shell&, const Command& c) {
    auto words = argument_words(c.args);
    if (words.size() > 1) return fail("Too many parameters - " + words[1].raw);
    int drive = dos_get_drive();
    if (!words.empty()) {
        const std::string& w = words[0].text;
        // Only a bare drive such as C: is taken; a path after it is refused.
        if (w.size() != 2 || w[1] != ':') return fail("Invalid drive specification");
        drive = drive_of(w);
    }
    std::string volume;
    if (drive < 0 || !volume_lines(static_cast<uint8_t>(drive), volume)) return fail("Invalid drive specification");
    out_text(*c.io, "\r\n" + volume);
    return 0;
}

}  // namespace pc::shell
