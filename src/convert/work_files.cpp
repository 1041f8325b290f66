/*
 * Does the file work of conversion and scanning through DOS calls: listing, copying, moving,
 * deleting and splitting paths. list_dir reads one directory completely into a vector, and
 * files_under walks a tree by calling it for one directory after another. All listings share one
 * find record, so a search has to be finished before the next one starts. Failures come back as
 * false or as an empty list.
 */
#include "convert/work_files.h"

#include <cstring>

#include "archive/member_table.h"
#include "browser/work_stage.h"
#include "config/startup_state.h"
#include "filemgmt/tree.h"
#include "pc/dos/dos_files.h"
#include "pc/machine.h"
#include "ui/paths.h"
#include "ui/strings.h"

namespace {

// The find record, in the data segment where DOS writes it.
FarPtr find_record() {
    // One static block serves every listing, which is why list_dir copies each entry out before it
    // asks for the next one.
    static pc::StaticBlock record(sizeof(DosFindData));
    return record.get();
}

// DOS returns hidden and system files only when the search attribute asks for them, so these bits
// make the listing complete.
constexpr uint8_t kFiles = ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;

}  // namespace

std::string work_subdir(const char* name) { return join_dos(work_dir, name); }

std::string join_dos(const std::string& dir, const std::string& name) {
    // "C:\" and "A" give "C:\A", "C:\Z" and "A" give "C:\Z\A". An empty `dir` gives "\A", a path
    // from the root.
    if (!dir.empty() && dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

KeepIdentification::KeepIdentification() : offset_(data_offset), row_(sfx_row), spanned_(spanned_zip) {
    static_assert(sizeof name_ == sizeof sfx_name);
    std::memcpy(name_, sfx_name, sizeof name_);
}

KeepIdentification::~KeepIdentification() {
    data_offset = offset_;
    sfx_row = row_;
    spanned_zip = spanned_;
    std::memcpy(sfx_name, name_, sizeof name_);
}

bool DirEntry::is_dir() const { return (attr & ATTR_DIRECTORY) != 0; }

void remove_dir(const std::string& dir) {
    KeepCwd keep;   // removing a tree changes the current directory
    if (dir_exists(dir.c_str())) remove_tree(dir.c_str(), 0);
}

bool make_empty_dir(const std::string& dir) {
    remove_dir(dir);
    return dos_mkdir(dir.c_str()) == 0 || dir_exists(dir.c_str());
}

std::vector<DirEntry> list_dir(const std::string& dir, bool dirs) {
    std::vector<DirEntry> out;
    FarPtr record = find_record();
    const DosFindData* f = dos_ref<DosFindData>(record);
    // The find calls write to whatever transfer area is current, so the caller's is put back at
    // the end for a search it may have under way.
    FarPtr saved = dos_get_dta();
    dos_set_dta(record);
    std::string pattern = join_dos(dir, "*.*");
    uint8_t search = dirs ? static_cast<uint8_t>(kFiles | ATTR_DIRECTORY) : kFiles;
    for (uint16_t err = dos_find_first(pattern.c_str(), search); err == 0; err = dos_find_next()) {
        // Leaving links out here also keeps files_under from walking out of the tree through one.
        if (f->attr & ATTR_LINK) continue;
        DirEntry e;
        char name[13];
        std::memcpy(name, f->name, sizeof name);
        name[sizeof name - 1] = 0;
        e.name = name;
        if (e.name == "." || e.name == "..") continue;
        e.attr = f->attr;
        e.date = f->date;
        e.time = f->time;
        e.size = f->size;
        if (e.is_dir() && !dirs) continue;
        out.push_back(e);
    }
    dos_set_dta(saved);
    return out;
}

std::vector<std::string> files_under(const std::string& dir) {
    std::vector<std::string> out;
    // A stack of directories still to be read replaces recursion; the listing of `d` is complete
    // before the loop over it begins.
    std::vector<std::string> pending{dir};
    while (!pending.empty()) {
        std::string d = pending.back();
        pending.pop_back();
        for (const DirEntry& e : list_dir(d, true)) {
            std::string path = join_dos(d, e.name);
            if (e.is_dir()) pending.push_back(path);
            else out.push_back(path);
        }
    }
    return out;
}

bool copy_file_from(const char* from, uint32_t offset, const char* to) {
    uint16_t in = 0, out = 0;
    if (dos_open(from, OPEN_READ, in) != 0) return false;
    uint32_t landed = 0;
    // The target is created only after the seek has landed on `offset`, so a source that is
    // unusable here does not cost an existing target its contents.
    if (dos_seek(in, static_cast<int32_t>(offset), SEEK_FROM_START, landed) != 0 || landed != offset ||
        dos_create(to, 0, out) != 0) {
        (void)dos_close(in);   // only read from
        return false;
    }
    static uint8_t buffer[32768];
    bool ok = true;
    for (;;) {
        uint16_t got = 0, put = 0;
        if (dos_read(in, buffer, sizeof buffer, got) != 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        // DOS reports a full disk as a short count without an error, hence the second test.
        if (dos_write(out, buffer, got, put) != 0 || put != got) {
            ok = false;
            break;
        }
    }
    (void)dos_close(in);   // only read from
    if (dos_close(out) != 0) ok = false;
    if (!ok) (void)dos_delete(to);   // a copy that could not stay: the caller reports the failure
    return ok;
}

bool move_file(const char* from, const char* to) {
    if (dos_rename(from, to) == 0) return true;
    uint8_t attr = 0;
    // The rename may have failed because `to` exists. Reading its attributes succeeds in that
    // case, and the copy below would replace it.
    if (dos_get_attr(to, attr) == 0) return false;   // never over another file
    if (!copy_dos_file(from, to)) return false;
    // When the source cannot be deleted the copy goes instead, so that the file does not end up in
    // both places.
    if (!delete_file(from)) {
        delete_file(to);
        return false;
    }
    return true;
}

bool delete_file(const char* path) {
    // Whether the file went is looked up afterwards.
    (void)dos_set_attr(path, ATTR_ARCHIVE);
    (void)dos_delete(path);
    uint8_t attr = 0;
    return dos_get_attr(path, attr) != 0;
}

std::string with_extension(const std::string& path, const char* ext) {
    size_t slash = path.find_last_of("\\:");
    // The dot counts only behind the last separator: in "C:\A.B\FILE" it is at 4 and the separator
    // at 6, so the extension is appended to the whole path.
    size_t dot = path.rfind('.');
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot)
                                                                                                  : path;
    return base + "." + ext;
}

std::string dos_base_name(const std::string& path) {
    size_t slash = path.find_last_of("\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dos_dir_name(const std::string& path) {
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return "";
    // A root keeps its "\": "C:\F" gives "C:\", while "C:\A\F" gives "C:\A".
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    return path.substr(0, slash);
}
