/*
 * Makes a private temporary directory that lives as long as its object, and writes a list of names
 * into one. TMPDIR is used when it is an absolute path, else /tmp.
 */
#include "lib/temp_files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lib/adapter.h"

namespace adapt {

TempDir::TempDir() {
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string(t && t[0] == '/' ? t : "/tmp") + "/trux-adapter-XXXXXX";
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    else note("cannot make a temporary directory");
}

TempDir::~TempDir() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

NameFile::NameFile(const std::vector<std::string>& names) {
    if (!dir_.ok()) return;
    std::string p = dir_.path() + "/names";
    std::ofstream out(p, std::ios::binary);
    for (const auto& n : names) {
        if (n.find_first_of("\r\n") != std::string::npos) {
            note("a name holding a line end is left out");
            continue;
        }
        out << n << '\n';
    }
    // Closing flushes the buffer, so the test after it also catches a late write error; path_ then
    // stays empty and ok() is false.
    out.close();
    if (out) path_ = p;
}

}  // namespace adapt
