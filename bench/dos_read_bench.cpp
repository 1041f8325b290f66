// Reading a ZIP-style central directory of 10,000 entries through many small
// dos_seek/dos_read calls, against the same walk with memcpy from memory:
// once with bare copies, once with the decoding a directory reader does for
// each entry (fields, the name split into directory and 8.3 name). Also the
// cost of opening a file in a directory of 10,000 files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/dos/dos_files.h"
#include "pc/machine.h"

namespace {

constexpr int kEntries = 10000;
constexpr int kHeader = 46;
constexpr int kRounds = 10;
constexpr int kTrials = 9;

std::string make_directory() {
    std::string d;
    for (int i = 0; i < kEntries; ++i) {
        std::string name = "dir" + std::to_string(i % 37) + "/member" + std::to_string(i) + ".txt";
        std::string h(kHeader, '\0');
        std::memcpy(&h[0], "PK\1\2", 4);
        for (int k = 4; k < 28; ++k) h[k] = static_cast<char>(i * k);
        h[28] = static_cast<char>(name.size());
        d += h + name;
    }
    return d;
}

struct Record {
    char name[13];
    uint16_t dir, method, time, date;
    uint32_t packed, expanded;
};

uint16_t le16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32_at(const uint8_t* p) { return le16_at(p) | (static_cast<uint32_t>(le16_at(p + 2)) << 16); }

// One walk: header, then the name whose length the header gives; with
// `decode`, each entry also becomes a record. Returns a checksum so that the
// work cannot be left out.
template <typename Read>
unsigned walk(uint32_t size, bool decode, std::vector<Record>& out, Read read) {
    unsigned sum = 0;
    uint8_t hdr[kHeader];
    char name[256];
    size_t k = 0;
    for (uint32_t at = 0; at < size; ++k) {
        read(at, hdr, kHeader);
        uint16_t n = hdr[28];
        read(at + kHeader, name, n);
        at += kHeader + n;
        if (!decode) {
            sum += static_cast<uint8_t>(name[n - 1]) + hdr[0];
            continue;
        }
        Record& r = out[k];
        r.method = le16_at(hdr + 10);
        r.time = le16_at(hdr + 12);
        r.date = le16_at(hdr + 14);
        r.packed = le32_at(hdr + 20);
        r.expanded = le32_at(hdr + 24);
        int slash = n - 1;
        while (slash >= 0 && name[slash] != '/') --slash;
        r.dir = static_cast<uint16_t>(slash + 1);
        int len = std::min(n - slash - 1, 12);
        for (int i = 0; i < len; ++i) {
            char c = name[slash + 1 + i];
            r.name[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        r.name[len] = 0;
        sum += r.packed + static_cast<uint8_t>(r.name[0]);
    }
    return sum;
}

double seconds_of(const std::chrono::steady_clock::time_point& a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main() {
    pc::boot_for_tests();
    std::string data = make_directory();
    char tmpl[] = "/tmp/trux-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string file = std::string(tmpl) + "/central.bin";
    std::ofstream(file, std::ios::binary) << data;
    std::string dos = pc::dos_path_of_host(file);
    uint16_t h = 0;
    if (dos_open(dos.c_str(), OPEN_READ, h) != 0) {
        std::fprintf(stderr, "cannot open %s\n", dos.c_str());
        return 1;
    }
    uint32_t size = static_cast<uint32_t>(data.size());
    std::vector<Record> records(kEntries);

    // The machine may be busy with other work: each figure is the best of
    // several tries.
    bool same = true;
    double mem[2] = {1e9, 1e9}, via_dos[2] = {1e9, 1e9};
    for (int trial = 0; trial < kTrials; ++trial) {
        for (int decode = 0; decode < 2; ++decode) {
            unsigned a = 0, b = 0;
            auto t0 = std::chrono::steady_clock::now();
            for (int r = 0; r < kRounds; ++r)
                a += walk(size, decode, records,
                          [&](uint32_t at, void* dst, uint16_t n) { std::memcpy(dst, data.data() + at, n); });
            mem[decode] = std::min(mem[decode], seconds_of(t0));

            t0 = std::chrono::steady_clock::now();
            for (int r = 0; r < kRounds; ++r)
                b += walk(size, decode, records, [&](uint32_t at, void* dst, uint16_t n) {
                    uint32_t pos = 0;
                    uint16_t got = 0;
                    // Timed as it is; the walks compare what they read.
                    (void)dos_seek(h, static_cast<int32_t>(at), SEEK_FROM_START, pos);
                    (void)dos_read(h, dst, n, got);
                });
            via_dos[decode] = std::min(via_dos[decode], seconds_of(t0));
            same = same && a == b;
        }
    }
    // Only read from: its close has nothing to report.
    (void)dos_close(h);

    // Opening a file in a big directory, again and again.
    std::string big = std::string(tmpl) + "/big";
    std::filesystem::create_directory(big);
    for (int i = 0; i < kEntries; ++i) std::ofstream(big + "/long file name " + std::to_string(i) + ".dat");
    auto t0 = std::chrono::steady_clock::now();
    std::string target = pc::dos_path_of_host(big + "/long file name 5000.dat");
    uint16_t o = 0;
    // Timed as it is; the file was just made.
    (void)dos_open(target.c_str(), OPEN_READ, o);
    (void)dos_close(o);
    double first = seconds_of(t0);
    constexpr int kOpens = 2000;
    double opens = 1e9;
    for (int trial = 0; trial < 3; ++trial) {
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kOpens; ++i) {
            (void)dos_open(target.c_str(), OPEN_READ, o);
            (void)dos_close(o);
        }
        opens = std::min(opens, seconds_of(t0));
    }

    // Emptying it the way a tree removal does: search, delete what is found.
    std::string dir = pc::dos_path_of_host(big);
    FarPtr dta = dos_get_dta();
    auto* rec = dos_ref<DosFindData>(dta);
    int deleted = 0;
    t0 = std::chrono::steady_clock::now();
    for (uint16_t e = dos_find_first((dir + "\\*.*").c_str(), 0); e == 0; e = dos_find_next())
        deleted += dos_delete((dir + "\\" + rec->name).c_str()) == 0;
    double removal = seconds_of(t0);
    std::filesystem::remove_all(tmpl);

    double per = 1e9 / (static_cast<double>(kRounds) * kEntries);
    std::printf("central directory of %d entries, best of %d x %d walks (results %s)\n", kEntries, kTrials,
                kRounds, same ? "agree" : "DIFFER");
    std::printf("%-28s %12s %18s %8s\n", "", "memory", "dos_seek+dos_read", "ratio");
    const char* what[2] = {"bare copies (ns/entry)", "with decoding (ns/entry)"};
    for (int d = 0; d < 2; ++d)
        std::printf("%-28s %12.1f %18.1f %8.2f\n", what[d], mem[d] * per, via_dos[d] * per, via_dos[d] / mem[d]);
    std::printf("open + close in a directory of %d files: first %.0f us (reads it), then %.1f us each\n",
                kEntries, first * 1e6, opens * 1e6 / kOpens);
    std::printf("find + delete of all %d files: %.0f ms (%.1f us per file)\n", deleted, removal * 1e3,
                removal * 1e6 / std::max(deleted, 1));
    return same && deleted == kEntries ? 0 : 1;
}
