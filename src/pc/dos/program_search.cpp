/*
 * Resolves a program name to a DOS path, a host path and a kind by trying candidates in order.
 * program_search splits the name and picks the directories, search_dir varies the extension within
 * one directory, and try_candidate maps each DOS path to the host and tests the file there. The
 * first match ends the search, and the result is written only then, so a failed search leaves the
 * caller's struct as it was.
 */
#include "pc/dos/program_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"

namespace pc {
namespace {

std::string last_name(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool regular_file(const std::string& host) {
    struct stat st;
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The candidate `dir` + name, when it is a file (and, for a name without
// extension, a host executable).
bool try_candidate(const std::string& dir, const std::string& name, bool need_exec, FoundProgram& out) {
    std::string dos = dir;
    if (!dos.empty() && dos.back() != '\\' && dos.back() != ':') dos += '\\';
    dos += name;
    std::string host = host_path_of(dos.c_str());
    if (!regular_file(host)) return false;
    // Only a bare name needs the exec bit: a plain data file called NAME must not hide NAME.COM
    // beside it.
    if (need_exec && access(host.c_str(), X_OK) != 0) return false;
    out.dos_path = dos;
    out.host_path = host;
    out.kind = program_kind(dos);
    return true;
}

bool search_dir(const std::string& dir, const std::string& base, bool has_ext, FoundProgram& out) {
    if (has_ext) return try_candidate(dir, base, false, out);
    if (try_candidate(dir, base, true, out)) return true;
    for (const char* ext : {".COM", ".EXE", ".BAT"})
        if (try_candidate(dir, base + ext, false, out)) return true;
    return false;
}

// "C:\DIR" or "\DIR": a directory that does not depend on the current one.
bool rooted(const std::string& dir) {
    // "C:DIR" fails both tests, since it hangs on drive C's current directory.
    if (dir[0] == '\\') return true;
    return dir.size() >= 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' && dir[2] == '\\';
}

}  // namespace

ProgramKind program_kind(const std::string& dos_path) {
    std::string name = dosfs::upper_ascii(last_name(dos_path));
    while (!name.empty() && name.back() == '.') name.pop_back();
    if (name == "COMMAND.COM") return ProgramKind::command_processor;
    // The size test keeps a file named just ".BAT" from counting as a batch file.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".BAT") == 0) return ProgramKind::batch;
    return ProgramKind::host;
}

bool program_search(const std::string& name, const char* path_list, FoundProgram& out, SearchFrom from) {
    if (name.empty() || name.find_first_of("*?") != std::string::npos) return false;
    std::string base = last_name(name);
    if (base.empty() || base == "." || base == "..") return false;
    // Any dot counts, so "NAME." is tried only as written, with no extension added.
    bool has_ext = base.find('.') != std::string::npos;
    // "C:\BIN\EDIT" has 11 characters and a base of 4, which leaves the 7 of "C:\BIN\".
    std::string dir_part = name.substr(0, name.size() - base.size());
    if (!dir_part.empty()) {
        // "C:NAME" is NAME in drive C's current directory.
        if (dir_part.size() == 2 && dir_part[1] == ':') dir_part += '.';
        return search_dir(dir_part, base, has_ext, out);
    }
    bool path_only = from == SearchFrom::path_only;
    if (!path_only && search_dir(".", base, has_ext, out)) return true;
    std::string list = path_list ? path_list : "";
    size_t s = 0;
    while (s < list.size()) {
        size_t semi = list.find(';', s);
        if (semi == std::string::npos) semi = list.size();
        std::string dir = list.substr(s, semi - s);
        while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.pop_back();
        if (!dir.empty() && !(path_only && !rooted(dir)) && search_dir(dir, base, has_ext, out)) return true;
        // The last entry has semi at list.size(), so this step passes the end and stops the loop.
        s = semi + 1;
    }
    return false;
}

}  // namespace pc
