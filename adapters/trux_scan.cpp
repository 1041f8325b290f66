// trux-scan: the virus scanner, over Debian's ClamAV (clamscan).
//
//   trux-scan TARGET [OPTION...]
//
// TARGET is the directory (or file) to scan, everything under it
// included; the options after it are clamscan's own, as the configuration
// gives them after "#". Without a --database (or -d) option the scan uses
// the database TRUX_SCAN_DATABASE names, else the one beside the adapter,
// trux-eicar.ndb, which holds the one signature of the EICAR test file
// (these machines cannot fetch ClamAV's own); /var/lib/clamav holds the
// full one once freshclam has fetched it.
//
// What the scan finds is clamscan's report on the terminal. Names in it are
// those of the scanned files, which come from archives: every control
// character in the report is written as the code page 437 glyph it stands
// for, so no name can move the cursor, clear the screen or change the
// terminal.
//
// The status is 0 when nothing was found, 1 when something was (or the
// adapter failed), 2 when clamscan could not scan; clamscan starts
// directly, never through a shell, and the target reaches it after "--".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/adapter.h"
#include "lib/names.h"
#include "lib/spawn.h"

using namespace adapt;

namespace {

constexpr char kDatabase[] = "trux-eicar.ndb";

// The UTF-8 of the code page 437 glyphs of 0x00-0x1F and of 0x7F.
const char* const kControlGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};
constexpr char kDeleteGlyph[] = "⌂";

std::string shown(const char* data, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '\n') out += '\n';
        else if (c < 0x20) out += kControlGlyphs[c];
        else if (c == 0x7F) out += kDeleteGlyph;
        else out += static_cast<char>(c);
    }
    return out;
}

std::string own_directory() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return dir_name(buf);
}

bool names_database(const std::string& option) {
    return option.compare(0, 2, "-d") == 0 || option.compare(0, 10, "--database") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    set_program(argv[0]);
    if (argc < 2) return fail("usage: " + program() + " TARGET [CLAMSCAN-OPTION...]");
    std::string target = host_path(argv[1]);
    std::vector<std::string> options(argv + 2, argv + argc);

    Run r;
    r.argv = {"clamscan", "--recursive=yes"};
    bool own_database = false;
    for (const auto& o : options) own_database = own_database || names_database(o);
    if (!own_database) {
        const char* named = std::getenv("TRUX_SCAN_DATABASE");
        std::string db = named && *named ? std::string(named) : own_directory() + "/" + kDatabase;
        if (access(db.c_str(), R_OK) != 0) return fail("the signature database " + db + " is missing");
        r.argv.push_back("--database=" + db);
    }
    for (const auto& o : options) r.argv.push_back(o);
    r.argv.push_back("--");
    r.argv.push_back(target);
    if (!on_path("clamscan")) return fail("clamscan is not installed (Debian package clamav)");
    r.on_output = [](const char* data, size_t n) {
        std::string s = shown(data, n);
        std::fwrite(s.data(), 1, s.size(), stdout);
        std::fflush(stdout);
    };
    int status = run(r);
    if (status == 0 || status == 1) return status;
    return 2;
}
