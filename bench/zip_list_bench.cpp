// Listing a ZIP of 10,000 members: read_zip through the PC model (DOS file
// services, reader buffer, member table in DOS memory), against a plain walk
// of the same central directory already in host memory, and against
// libarchive listing the same file. Prints the best of several runs of each
// and the ratios.
//
// Usage: zip_list_bench [MEMBERS [RUNS]]   (default 10000 and 30)
#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_zip.h"
#include "archive/member_table.h"
#include "archive/read_archive.h"
#include "archive/readers.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"

namespace {


// What a straightforward lister keeps per member.
struct PlainMember {
    char name[13];
    uint16_t dir;
    uint32_t packed, expanded;
    uint16_t date, time, method, flags;
};

uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t rd32(const uint8_t* p) { return rd16(p) | (static_cast<uint32_t>(rd16(p + 2)) << 16); }

// The plain walk: the end record, then every central header, keeping the
// fields, the file name and an index into a list of distinct directories.
size_t plain_walk(const std::string& zip, std::vector<PlainMember>& out, std::vector<std::string>& dirs) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(zip.data());
    size_t n = zip.size();
    size_t end = n - 22;
    while (end > 0 && std::memcmp(b + end, "PK\5\6", 4) != 0) --end;
    size_t p = rd32(b + end + 16);
    out.clear();
    dirs.clear();
    while (p + 46 <= n && std::memcmp(b + p, "PK\1\2", 4) == 0) {
        const uint8_t* h = b + p;
        uint16_t nl = rd16(h + 28), el = rd16(h + 30), cl = rd16(h + 32);
        const char* name = reinterpret_cast<const char*>(h + 46);
        int cut = -1;
        for (int i = 0; i < nl; ++i) {
            if (name[i] == '/') cut = i;
        }
        PlainMember m{};
        int fl = std::min(nl - cut - 1, 12);
        std::memcpy(m.name, name + cut + 1, static_cast<size_t>(fl));
        m.name[fl] = 0;
        m.dir = 0xFFFF;
        if (cut > 0) {
            std::string d(name, static_cast<size_t>(cut));
            auto it = std::find(dirs.begin(), dirs.end(), d);
            if (it == dirs.end()) {
                dirs.push_back(d);
                it = dirs.end() - 1;
            }
            m.dir = static_cast<uint16_t>(it - dirs.begin());
        }
        m.flags = rd16(h + 8);
        m.method = rd16(h + 10);
        m.time = rd16(h + 12);
        m.date = rd16(h + 14);
        m.packed = rd32(h + 20);
        m.expanded = rd32(h + 24);
        out.push_back(m);
        p += 46u + nl + el + cl;
    }
    return out.size();
}

size_t libarchive_list(const std::string& path) {
    struct archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    size_t count = 0;
    if (archive_read_open_filename(a, path.c_str(), 65536) == ARCHIVE_OK) {
        struct archive_entry* e;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            if (archive_entry_pathname(e)) ++count;
            archive_read_data_skip(a);
        }
    }
    archive_read_free(a);
    return count;
}

template <typename F>
double time_ms(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    int runs = argc > 2 ? std::atoi(argv[2]) : 30;
    if (n < 1 || n > 30000 || runs < 1) {
        std::fprintf(stderr, "usage: zip_list_bench [MEMBERS (1-30000) [RUNS]]\n");
        return 2;
    }
    char tmpl[] = "/tmp/trux-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    std::string host = dir + "/BIG.ZIP";
    std::string zip = bench::make_zip(n);
    std::ofstream(host, std::ios::binary).write(zip.data(), static_cast<std::streamsize>(zip.size()));

    pc::boot_for_tests();
    if (!reader_buffer_init() || !read_archive_tables(n + 2, 50)) {
        std::fprintf(stderr, "not enough DOS memory for %d members\n", n);
        return 1;
    }
    std::string dos = pc::dos_path_of_host(host);
    std::vector<PlainMember> plain;
    std::vector<std::string> dirs;
    plain.reserve(static_cast<size_t>(n));
    int result = -1;
    size_t walked = 0, listed = 0;
    // The three take turns, so that each sees the same state of the machine;
    // the best run of each counts.
    double model = 1e100, walk = 1e100, lib = 1e100;
    for (int i = 0; i < runs; ++i) {
        model = std::min(model, time_ms([&] {
            clear_dir_names();
            result = read_zip(dos.c_str(), 0);
        }));
        walk = std::min(walk, time_ms([&] { walked = plain_walk(zip, plain, dirs); }));
        lib = std::min(lib, time_ms([&] { listed = libarchive_list(host); }));
    }
    if (result != READ_OK || members.count() != n) {
        std::fprintf(stderr, "read_zip: result %d, %d members\n", result, members.count());
        return 1;
    }
    std::filesystem::remove_all(dir);
    if (walked != static_cast<size_t>(n) || listed != static_cast<size_t>(n)) {
        std::fprintf(stderr, "plain walk %zu, libarchive %zu members\n", walked, listed);
        return 1;
    }

    std::printf("ZIP of %d members (%zu bytes), best of %d runs\n", n, zip.size(), runs);
    std::printf("  read_zip on the PC model   %8.3f ms\n", model);
    std::printf("  plain in-memory walk       %8.3f ms   read_zip / walk       = %6.2f (goal <= 3)\n", walk,
                model / walk);
    std::printf("  libarchive listing         %8.3f ms   libarchive / read_zip = %6.1f (goal >= 50)\n", lib,
                lib / model);
    return 0;
}
