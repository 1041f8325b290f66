// The ZIP the benchmarks read: stored members with 8.3 names in 20
// directories, laid out as Info-ZIP writes them, built in memory so every
// run reads the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace bench {

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v));
    put16(s, static_cast<uint16_t>(v >> 16));
}

// `n` members; zip -r stores a directory's files together, so the members
// come directory by directory.
std::string make_zip(int n) {
    std::string locals, central;
    int per_dir = n / 20 + 1;
    for (int i = 0; i < n; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "src/part%02d/f%06d.txt", i / per_dir, i);
        std::string data = "member " + std::to_string(i) + "\n";
        uint32_t offset = static_cast<uint32_t>(locals.size());
        uint16_t nl = static_cast<uint16_t>(std::strlen(name));
        uint32_t size = static_cast<uint32_t>(data.size());
        locals += "PK\3\4";
        put16(locals, 10);
        put16(locals, 0);
        put16(locals, 0);
        put16(locals, 0x6000);
        put16(locals, 0x5264);
        put32(locals, 0);
        put32(locals, size);
        put32(locals, size);
        put16(locals, nl);
        put16(locals, 0);
        locals += name;
        locals += data;
        central += "PK\1\2";
        put16(central, 0x031E);
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x6000);
        put16(central, 0x5264);
        put32(central, 0);
        put32(central, size);
        put32(central, size);
        put16(central, nl);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0x81A40000u);
        put32(central, offset);
        central += name;
    }
    std::string end = "PK\5\6";
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<uint16_t>(n));
    put16(end, static_cast<uint16_t>(n));
    put32(end, static_cast<uint32_t>(central.size()));
    put32(end, static_cast<uint32_t>(locals.size()));
    put16(end, 0);
    return locals + central + end;
}

}  // namespace bench
