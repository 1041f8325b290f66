// trux-mkcfg PATH: writes the trux.cfg that ships with TRUX on Linux: the
// built-in defaults, with the archiver programs set to the adapters that
// drive the Debian archivers and the kinds without a Linux archiver left
// unconfigured.
#include <filesystem>
#include <string>

#include "pc/dos/dos_console.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "startup/config.h"
#include "startup/startup.h"
#include "ui/strings.h"

namespace {

template <size_t N>
void set(char (&field)[N], const char* text) {
    for (size_t i = 0; i < N; ++i) field[i] = 0;
    copy_text(field, N, text);
}

void make_linux_config(ConfigBlock& c) {
    // The alternative ZIP record is the one whose switches the Linux zip and
    // unzip understand (through their adapters).
    c.use_alt_zip = 'Y';
    set(c.pkzip_program, "trux-zip");
    set(c.pkunzip_program, "trux-unzip");
    c.pkzip_version = 110;
    c.pkunzip_version = 110;
    set(c.pkunpak_program, "trux-pkunpak");
    set(c.pkpak_program, "trux-pkpak");
    // Below 205 the main LZH record is used, which restores directories.
    set(c.lha_program, "trux-lha");
    c.lha_version = 200;
    set(c.zoo_program, "trux-zoo");
    // arj takes the DOS switches, but not "\" in member names, "*.*" as
    // every file, NUL, names that look like switches or an extraction that
    // stays in its directory: its adapter sees to those.
    set(c.arj_program, "trux-arj");
    set(c.rar_program, "trux-rar");
    // No Linux archiver for these kinds: they stay unconfigured.
    set(c.pak_program, "");
    set(c.sqz_program, "");
    set(c.uc_program, "");
    set(c.hap_program, "");
    set(c.pah_program, "");
    set(c.zip_sfx_program, "");
    set(c.external_viewer, "trux-view");
    // A drive letter for the archivers' temporary files means nothing here.
    set(c.archiver_work_drive, "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        dos_puts("usage: trux-mkcfg PATH\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::path target = std::filesystem::absolute(argv[1], ec);
    pc::Settings s;
    s.headless = true;
    pc::boot(s, {}, {});
    ConfigBlock& c = cfg();
    c = cfg_default_image();
    make_linux_config(c);
    // The directory in DOS form, the name as given (DOS creates the host
    // name as it is written).
    target = target.lexically_normal();
    std::string dos_path = pc::dos_path_of_host(target.parent_path().string());
    if (!dos_path.empty()) {
        if (dos_path.back() != '\\') dos_path += '\\';
        dos_path += target.filename().string();
    }
    uint16_t h = 0;
    if (dos_path.empty() || dos_create(dos_path.c_str(), 0, h) != 0) {
        dos_puts("trux-mkcfg: cannot create the file\n");
        return 1;
    }
    uint16_t done = 0;
    uint16_t err = dos_write(h, &c, sizeof c, done);
    (void)dos_close(h);  // the writes went to the host file as made: its close has nothing left to fail on
    if (err != 0 || done != sizeof c) {
        dos_puts("trux-mkcfg: cannot write the file\n");
        return 1;
    }
    return 0;
}
