// COPY, DEL, REN and TYPE as DOS has them, and MOVE as 4DOS has it; in
// 4DOS's way each keeps the files' descriptions in step (descriptions.h).
#include <cstdio>
#include <cstring>

#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/dos/dos_memory.h"
#include "pc/shell/descriptions.h"
#include "pc/shell/shell.h"
#include "pc/shell/shell_files.h"

namespace pc::shell {
namespace {

// Runs the COPY, MOVE, DEL, REN and TYPE commands on top of the DOS file services. The commands
// that take wildcards first expand them into a complete list of files and only then change the
// disk, so files they create or rename are not picked up again by the same search. COPY chooses
// one of three loops from the number of sources and the shape of the destination. All three loops
// write through write_destination, which MOVE also uses when a rename cannot reach another drive.
// No state outlives a command: a copy's settings, including an "All" answer, travel in its
// CopyJob.
constexpr uint16_t kTypeChunk = 16384;

std::string count_line(unsigned long long n, const char* what) {
    char b[64];
    std::snprintf(b, sizeof b, "%9llu file(s) %s\r\n", n, what);
    return b;
}

// The message DOS gives for a failed file service.
std::string error_text(uint16_t e) {
    switch (e) {
    case DOSERR_FILE_NOT_FOUND: return "File not found";
    case DOSERR_PATH_NOT_FOUND: return "Path not found";
    case DOSERR_INVALID_DRIVE:
    case DOSERR_NOT_READY:
    case DOSERR_FAIL_INT24: return "Invalid drive specification";
    case DOSERR_TOO_MANY_OPEN: return "Too many files open";
    case DOSERR_WRITE_PROTECT: return "Write protect error";
    default: return "Access denied";
    }
}

// Only the name part is tested, so a device name counts as the device whatever directory is
// written before it.
bool is_device(const std::string& path) { return dosfs::device_of(name_part(path)) != dosfs::DEV_NONE; }

// The files a name or wildcard names, each as a path beside the name's
// directory part. A directory names all its files. In 4DOS's way the
// descriptions file stays out of wildcards, as 4DOS keeps it hidden.
std::vector<std::string> files_of(const Shell& sh, std::string spec, bool& spec_was_dir) {
    // Reset here because callers reuse one flag over several calls; after a loop it describes the
    // last name only.
    spec_was_dir = false;
    std::vector<std::string> out;
    // A device goes into the list exactly as typed, without a directory search.
    if (!has_wildcard(spec) && is_device(spec)) {
        out.push_back(spec);
        return out;
    }
    if (is_directory(spec)) {
        spec = join_path(spec, "*.*");
        spec_was_dir = true;
    }
    std::vector<FileEntry> found;
    if (find_files(spec, 0, found) != 0) return out;
    // Tested after a directory has been turned into its "*.*", so naming a directory also leaves
    // out the descriptions file, while naming that file outright still selects it.
    bool wild = has_wildcard(name_part(spec));
    for (const auto& f : found) {
        if (sh.four_dos && wild && is_description_file(f.name)) continue;
        out.push_back(join_path(dir_part(spec), f.name));
    }
    return out;
}

// Whether the pattern names every file ("*.*", "????????.???").
bool names_all(const std::string& pattern) {
    // The FCB form is eight name characters and three of extension, without a dot. "*.*" fills all
    // eleven with "?", whereas "A*.*" keeps its "A" and so does not name everything.
    char f[11];
    dosfs::fcb_form(pattern, f);
    for (char c : f)
        if (c != '?') return false;
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    std::string fa = full_path(a), fb = full_path(b);
    // An empty full path means the name could not be resolved; two such names must not pass for
    // the same file.
    return !fa.empty() && fa == fb;
}

bool exists(const std::string& path) {
    uint8_t attr = 0;
    // True for files only. Devices and directories give false, so no overwrite question is asked
    // about them and MOVE does not set them aside.
    return !is_device(path) && dos_get_attr(path.c_str(), attr) == 0 && !(attr & ATTR_DIRECTORY);
}

// Lets a function that returns bool report and give up in one statement. fail itself returns 1,
// which would read as true there.
bool refused(const std::string& text) {
    fail(text);
    return false;
}

uint32_t size_of(const std::string& path) {
    std::vector<FileEntry> f;
    // Gives 0 for a device, a missing file or a pattern that matches several, so such a source
    // adds nothing to the space asked for.
    return !is_device(path) && find_files(path, 0, f) == 0 && f.size() == 1 ? f[0].size : 0;
}

// Whether the destination's disk holds what the sources bring beyond what
// the destination holds now, so that a copy over a file is not begun
// where it cannot end (a failed copy could not give the old file back).
// A disk with more free space than DOS can report always has room.
bool room_for(const std::vector<std::pair<std::string, CopyMode>>& sources, const std::string& dest) {
    if (is_device(dest)) return true;
    std::string full = full_path(dest);
    // Without a drive letter there is no disk to ask about; the create that follows reports what
    // is wrong.
    if (full.size() < 2) return true;
    uint16_t spc = 0, free = 0, bps = 0, total = 0;
    // DOS numbers drives from 1 in this call, with 0 for the current one: "C" gives 'C' - 'A' + 1
    // = 3.
    dos_free_space(static_cast<uint8_t>(full[0] - 'A' + 1), spc, free, bps, total);
    if (spc == 0xFFFF || free == 0xFFFF) return true;
    // The old file's bytes count as room because creating over it frees them. With 8 sectors of
    // 512 bytes, 100 free clusters and an old file of 10000 bytes, the room is 409600 + 10000 =
    // 419600. The cast comes first so that the product is formed in 64 bits; 128 * 512 * 65534
    // would already overflow an int.
    unsigned long long room = static_cast<unsigned long long>(spc) * bps * free + size_of(dest);
    unsigned long long need = 0;
    for (const auto& s : sources) need += size_of(s.first);
    return need <= room;
}

// Moves a file that stands where another must go out of the way, under a
// name of its own in the same directory; empty when it cannot.
std::string set_aside(const std::string& path) {
    // Takes the first number whose name is free, from MOVE0000.$$$ up. If the rename to that name
    // fails, no other is tried, and the empty result tells the caller to leave this file alone.
    for (int n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "MOVE%04d.$$$", n);
        std::string temp = join_path(dir_part(path), name);
        if (exists(temp)) continue;
        return dos_rename(path.c_str(), temp.c_str()) == 0 ? temp : std::string();
    }
    return {};
}

// ---- COPY ----

struct CopyItem {
    std::string path;
    CopyMode mode = CopyMode::binary;
    // Separates a mode that was written from the default, because mode_of picks a different
    // default for joined files.
    bool mode_given = false;
    bool joined = false;   // "+" before it
};

// What read_copy_words makes of the command line. The copy loops then only read it, apart from
// overwrite_all, which may_overwrite sets so that one "All" answer holds for the rest of the
// command.
struct CopyJob {
    std::vector<CopyItem> sources;
    CopyItem dest;
    bool has_dest = false;
    bool confirm = false;     // ask before overwriting
    bool overwrite_all = false;
};

// Reads COPY's words: files joined by "+", the destination after them,
// /A and /B for the file before them and those after, /V, /Y and /-Y.
bool read_copy_words(const Shell& sh, const std::string& args, CopyJob& job) {
    std::vector<CopyItem> items;
    CopyMode mode = CopyMode::binary;
    bool mode_set = false;
    bool join = false;
    // The weakest setting: ask only at the prompt and not in 4DOS's way. COPYCMD overrides it, and
    // switches on the command line, read later, override both; of several, the last one counts.
    bool confirm = !sh.batch && !sh.four_dos;
    if (const char* cc = env_get(sh.env, "COPYCMD")) {
        std::string u = dosfs::upper_ascii(cc);
        if (u.find("/-Y") != std::string::npos) confirm = true;
        else if (u.find("/Y") != std::string::npos) confirm = false;
    }
    for (const auto& w : argument_words(args)) {
        if (is_switch(w)) {
            std::string s = dosfs::upper_ascii(w.text);
            if (s == "/A" || s == "/B") {
                // The switch reaches both ways: it changes the file just read and becomes the mode
                // of those that follow. In "A /A B /B", A is ASCII, and B starts as ASCII but ends
                // as binary.
                mode = s == "/A" ? CopyMode::ascii : CopyMode::binary;
                mode_set = true;
                if (!items.empty()) {
                    items.back().mode = mode;
                    items.back().mode_given = true;
                }
            } else if (s == "/Y") {
                confirm = false;
            } else if (s == "/-Y") {
                confirm = true;
            } else if (s != "/V") {
                fail("Invalid switch - " + w.raw);
                return false;
            }
            continue;
        }
        // Outside quotes "+" joins files: "A+B", "A + B", "A+ B".
        std::vector<std::string> pieces;
        // A quoted word stays whole, so a "+" inside it is part of the file name.
        if (w.quoted) {
            pieces.push_back(w.text);
        } else {
            std::string piece;
            for (char ch : w.text) {
                if (ch != '+') {
                    piece += ch;
                    continue;
                }
                if (!piece.empty()) pieces.push_back(piece);
                piece.clear();
                // The sign becomes a piece of its own, so "A+B" in one word and "A + B" in three
                // lead to the same items.
                pieces.push_back("+");
            }
            if (!piece.empty()) pieces.push_back(piece);
        }
        for (const auto& p : pieces) {
            if (!w.quoted && p == "+") {
                join = true;
                continue;
            }
            CopyItem it;
            it.path = p;
            it.mode = mode;
            it.mode_given = mode_set;
            // A "+" before the first file has nothing to join to and is ignored. The flag is used
            // up by one file, so the next needs a "+" of its own.
            it.joined = join && !items.empty();
            join = false;
            items.push_back(it);
        }
    }
    if (items.empty()) {
        fail("Required parameter missing");
        return false;
    }
    // The first file and the unbroken run of joined ones after it are the sources, and the next is
    // the destination. "A+B C" gives sources A and B with destination C; "A B+C" takes B as the
    // destination and then refuses C.
    size_t i = 0;
    job.sources.push_back(items[i++]);
    while (i < items.size() && items[i].joined) job.sources.push_back(items[i++]);
    if (i < items.size()) {
        job.dest = items[i++];
        job.has_dest = true;
    }
    if (i < items.size()) {
        fail("Too many parameters - " + items[i].path);
        return false;
    }
    job.confirm = confirm;
    return true;
}

// Asks before a file is overwritten; false to leave it.
bool may_overwrite(CopyJob& job, const Io& io, const std::string& dest) {
    // The question is put only when a file would really be replaced, so new files and devices pass
    // without one.
    if (!job.confirm || job.overwrite_all || !exists(dest)) return true;
    char a = ask(io, "Overwrite " + dest + " (Yes/No/All)?", "YAN");
    if (a == 'A') job.overwrite_all = true;
    return a != 'N';
}

// Writes one destination from its sources (a plain copy has one): made
// anew, or with `append` the sources added after what the first holds.
// A failed copy leaves no destination behind.
bool write_destination(const std::vector<std::pair<std::string, CopyMode>>& sources, const std::string& dest,
                       CopyMode dest_mode, bool append, bool keep_time) {
    uint16_t h = 0;
    uint16_t e = 0;
    // Index of the first source still to be copied; it becomes 1 when the destination already
    // holds the first source.
    size_t first = 0;
    if (append) {
        // The first source is the destination: keep it up to its end (an
        // ASCII one up to its ^Z) and go on from there.
        if ((e = dos_open(dest.c_str(), OPEN_READWRITE, h)) != 0) return refused(error_text(e));
        // size starts as the whole length, which the seek to the end returns, and shrinks only if
        // an ASCII source has a ^Z.
        uint32_t pos = 0, size = 0;
        (void)dos_seek(h, 0, SEEK_FROM_END, size);
        if (sources[0].second == CopyMode::ascii) {
            (void)dos_seek(h, 0, SEEK_FROM_START, pos);
            std::vector<char> buf(32768);
            uint32_t at = 0;
            uint16_t got = 0;
            while (dos_read(h, buf.data(), static_cast<uint16_t>(buf.size()), got) == 0 && got > 0) {
                const void* z = std::memchr(buf.data(), 0x1A, got);
                if (z) {
                    // at counts the bytes of the blocks already searched. A ^Z at offset 100 of
                    // the second block gives 32768 + 100 = 32868, and the added text starts there,
                    // over the ^Z.
                    size = at + static_cast<uint32_t>(static_cast<const char*>(z) - buf.data());
                    break;
                }
                at += got;
            }
        }
        (void)dos_seek(h, static_cast<int32_t>(size), SEEK_FROM_START, pos);
        // A DOS write of zero bytes sets the file's length to the current position. For a binary
        // source that is the end already, so nothing is cut.
        uint16_t none = 0;
        (void)dos_write(h, "", 0, none);   // cuts what followed the ^Z
        first = 1;
    } else if (!room_for(sources, dest)) {
        // Checked before the create, since creating empties an existing file at once.
        return refused("Insufficient disk space");
    } else if ((e = dos_create(dest.c_str(), 0, h)) != 0) {
        return refused(error_text(e));
    }
    bool ok = true;
    std::string why;
    for (size_t i = first; i < sources.size() && ok; ++i) {
        CopyResult r = append_file(sources[i].first, sources[i].second, h);
        if (r.disk_full) why = "Insufficient disk space";
        else if (r.error) why = error_text(r.error);
        // The first failure ends the loop, and its reason is the one reported.
        ok = why.empty();
    }
    // The ^Z is written once, after the last source, rather than after each part.
    if (ok && dest_mode == CopyMode::ascii && !is_device(dest) && write_eof(h) != 0) {
        why = "Insufficient disk space";
        ok = false;
    }
    // The time is set after the last write, because writing would stamp the file anew. Failing to
    // read the source's time does not fail the copy.
    if (ok && keep_time && !is_device(dest)) {
        uint16_t from = 0, time = 0, date = 0;
        if (dos_open(sources[0].first.c_str(), OPEN_READ, from) == 0) {
            if (dos_get_file_time(from, time, date) == 0) (void)dos_set_file_time(h, time, date);
            (void)dos_close(from);
        }
    }
    // Closing can fail after every write has succeeded, and the copy then counts as failed too. An
    // earlier reason is kept.
    if (dos_close(h) != 0 && ok) {
        why = "Insufficient disk space";
        ok = false;
    }
    if (!ok) {
        // When appending, the destination is also the user's first source, so it is not deleted.
        if (!append && !is_device(dest)) (void)dos_delete(dest.c_str());   // nothing half copied stays
        fail(why);
    }
    return ok;
}

CopyMode mode_of(const CopyItem& it, bool joining) {
    // A written /A or /B decides. Otherwise joined files are ASCII and files copied singly binary,
    // so a plain copy carries bytes after a ^Z along.
    return it.mode_given ? it.mode : joining ? CopyMode::ascii : CopyMode::binary;
}

// Where a file goes: into a directory, by a wildcard pattern, or to the
// name given.
std::string destination_for(const CopyJob& job, const std::string& file) {
    std::string name = name_part(file);
    if (!job.has_dest) return name;   // the current directory
    const std::string& d = job.dest.path;
    // A trailing "\" or ":" marks a place rather than a file, even when is_directory does not
    // confirm it; "B:" therefore receives the file under its own name.
    if (is_directory(d) || d.back() == '\\' || d.back() == ':') return join_path(d, name);
    if (has_wildcard(name_part(d))) return join_path(dir_part(d), apply_pattern(name, name_part(d)));
    return d;
}

void copy_description(const Shell& sh, const std::string& from, const std::string& to) {
    if (!sh.four_dos || is_device(from) || is_device(to)) return;
    std::string d = description_of(from);
    // A source without a description leaves the one the destination may already have.
    if (!d.empty()) set_description(to, d);
}

// Files one by one, each to its own destination.
int copy_each(Shell& sh, CopyJob& job, const std::vector<std::string>& files, bool show, const Io& io) {
    unsigned long long copied = 0;
    int code = 0;
    CopyMode src_mode = mode_of(job.sources[0], false);
    CopyMode dest_mode = job.has_dest ? mode_of(job.dest, false) : CopyMode::binary;
    for (const auto& f : files) {
        std::string dest = destination_for(job, f);
        // Must come before write_destination, which would empty the source by creating the
        // destination over it. Only this file is skipped.
        if (same_file(f, dest)) {
            code = fail("File cannot be copied onto itself");
            continue;
        }
        if (!may_overwrite(job, io, dest)) continue;
        if (show) out_text(io, dosfs::upper_ascii(f) + "\r\n");
        // A failed write ends the command, unlike a file skipped above, and the count still shows
        // those done before it.
        if (!write_destination({{f, src_mode}}, dest, dest_mode, false, true)) {
            code = 1;
            break;
        }
        copy_description(sh, f, dest);
        ++copied;
    }
    out_text(io, count_line(copied, "copied"));
    return copied == 0 ? 1 : code;
}

// Several sources into one destination.
int copy_joined(CopyJob& job, const std::vector<std::vector<std::string>>& files, const Io& io) {
    std::string dest;
    // Without a destination the first file found receives the others. If the first source matched
    // nothing, its written name is used and the file is made from the remaining sources.
    if (!job.has_dest) dest = files[0].empty() ? name_part(job.sources[0].path) : files[0][0];
    else dest = destination_for(job, files[0].empty() ? job.sources[0].path : files[0][0]);
    std::vector<std::pair<std::string, CopyMode>> list;
    bool append = false;
    for (size_t s = 0; s < files.size(); ++s) {
        CopyMode m = mode_of(job.sources[s], true);
        for (const auto& f : files[s]) {
            if (same_file(f, dest)) {
                // Appending works only while the destination comes first. "A+B A" keeps A and adds
                // B to it; in "A+B B" the list already holds A when B is met, so B is left out and
                // made anew from A.
                if (list.empty()) {
                    append = true;
                } else {
                    message("Content of destination lost before copy\r\n");
                    continue;
                }
            }
            list.emplace_back(f, m);
        }
    }
    // Appending keeps the destination's content, so there is no question to ask.
    if (!append && !may_overwrite(job, io, dest)) {
        out_text(io, count_line(0, "copied"));
        return 1;
    }
    for (const auto& l : list) out_text(io, dosfs::upper_ascii(l.first) + "\r\n");
    CopyMode dest_mode = job.has_dest ? mode_of(job.dest, true) : mode_of(job.sources[0], true);
    bool ok = write_destination(list, dest, dest_mode, append, false);
    out_text(io, count_line(ok ? 1 : 0, "copied"));
    return ok ? 0 : 1;
}

// "COPY A*.TXT + B*.REF C*.DOC": each file of the first source with the
// files of the others named after it, into a destination named after it.
int copy_paired(CopyJob& job, const std::vector<std::string>& firsts, const Io& io) {
    unsigned long long made = 0;
    for (const auto& f : firsts) {
        std::string name = name_part(f);
        std::vector<std::pair<std::string, CopyMode>> list{{f, mode_of(job.sources[0], true)}};
        for (size_t s = 1; s < job.sources.size(); ++s) {
            const std::string& p = job.sources[s].path;
            // The partner's name comes from the first file's name and this source's pattern: for
            // A1.TXT, "*.REF" gives A1.REF. A partner that does not exist is left out and the
            // others are still joined.
            std::string other = join_path(dir_part(p), apply_pattern(name, name_part(p)));
            if (exists(other)) list.emplace_back(other, mode_of(job.sources[s], true));
        }
        std::string dest = destination_for(job, f);
        if (same_file(f, dest)) {
            fail("File cannot be copied onto itself");
            continue;
        }
        if (!may_overwrite(job, io, dest)) continue;
        for (const auto& l : list) out_text(io, dosfs::upper_ascii(l.first) + "\r\n");
        if (!write_destination(list, dest, mode_of(job.dest, true), false, false)) break;
        ++made;
    }
    out_text(io, count_line(made, "copied"));
    return made == 0 ? 1 : 0;
}

}  // namespace

int cmd_copy(Shell& sh, const Command& c) {
    const Io& io = *c.io;
    CopyJob job;
    if (!read_copy_words(sh, c.args, job)) return 1;
    std::vector<std::vector<std::string>> files;
    bool any = false, was_dir = false;
    // All sources are expanded before anything is written. One that matches nothing is tolerated
    // as long as another matches.
    for (const auto& s : job.sources) {
        files.push_back(files_of(sh, s.path, was_dir));
        any = any || !files.back().empty();
    }
    if (!any) {
        fail("File not found - " + job.sources[0].path);
        out_text(io, count_line(0, "copied"));
        return 1;
    }
    const std::string& first = job.sources[0].path;
    // Decides whether copy_each shows each name. It is used only when there is one source, so
    // was_dir then belongs to that source.
    bool wild = was_dir || has_wildcard(name_part(first));
    bool dest_single = job.has_dest && !is_directory(job.dest.path) && !has_wildcard(name_part(job.dest.path)) &&
                       job.dest.path.back() != '\\' && job.dest.path.back() != ':';
    if (job.sources.size() > 1) {
        if (job.has_dest && has_wildcard(name_part(job.dest.path))) return copy_paired(job, files[0], io);
        return copy_joined(job, files, io);
    }
    // Many files to one file name are joined into it.
    if (files[0].size() > 1 && dest_single) return copy_joined(job, files, io);
    // Reached with one source that is either a single file or goes to a directory, a pattern or
    // the current directory, so each file gets its own destination.
    return copy_each(sh, job, files[0], wild, io);
}

// ---- MOVE (4DOS) ----

int cmd_move(Shell& sh, const Command& c) {
    const Io& io = *c.io;
    std::vector<CommandWord> words;
    for (auto& w : argument_words(c.args)) {
        if (is_switch(w)) {
            std::string s = dosfs::upper_ascii(w.text);
            if (s != "/R") return fail("Invalid switch - " + w.raw);
            continue;
        }
        words.push_back(std::move(w));
    }
    if (words.size() < 2) return fail("Required parameter missing");
    std::string target = words.back().text;
    // Only such a target can take several files; any other is the new name of a single file.
    bool into_dir = is_directory(target) || target.back() == '\\' || target.back() == ':';
    std::vector<std::string> files;
    bool was_dir = false;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        auto f = files_of(sh, words[i].text, was_dir);
        // A word that matches nothing is reported, and the files of the other words are still
        // moved.
        if (f.empty()) fail("File not found - " + words[i].text);
        files.insert(files.end(), f.begin(), f.end());
    }
    if (files.size() > 1 && !into_dir) return fail("Not a directory - " + target);
    unsigned long long moved = 0;
    int code = 0;
    for (const auto& f : files) {
        std::string dest = into_dir ? join_path(target, name_part(f)) : target;
        // Checked before set_aside, which would otherwise rename the very file about to be moved.
        if (same_file(f, dest)) {
            code = fail("File cannot be moved onto itself - " + f);
            continue;
        }
        std::string desc = description_of(f);
        // 4DOS moves over a file of the same name; it is put back when the
        // move fails.
        std::string aside;
        if (exists(dest) && (aside = set_aside(dest)).empty()) {
            code = fail("Access denied - " + dest);
            continue;
        }
        uint16_t e = dos_rename(f.c_str(), dest.c_str());
        bool done = e == 0;
        // A rename cannot cross drives, so the file is copied and the original deleted only once
        // the copy is complete. A file set aside on the target drive still takes its space during
        // the copy.
        if (e == DOSERR_NOT_SAME_DEVICE) {
            done = write_destination({{f, CopyMode::binary}}, dest, CopyMode::binary, false, true);
            if (done && (e = dos_delete(f.c_str())) != 0) {
                (void)dos_delete(dest.c_str());   // the file stays where it was
                done = false;
            }
            // After a failed copy e still holds the not-same-device error and write_destination
            // has given its message. Only a failed delete changes e, and that is reported here.
            if (!done && e != DOSERR_NOT_SAME_DEVICE) fail(error_text(e) + " - " + f);
        } else if (e) {
            fail(error_text(e) + " - " + f);
        }
        // The old file is deleted only when the move is done. Otherwise it takes its name back,
        // which needs that name free; this is why a copy whose original could not be deleted is
        // removed first.
        if (!aside.empty()) {
            if (done) (void)dos_delete(aside.c_str());
            else (void)dos_rename(aside.c_str(), dest.c_str());
        }
        if (!done) {
            code = 1;
            continue;
        }
        out_text(io, full_path(f) + " -> " + full_path(dest) + "\r\n");
        // The text was read before the move, so it can be attached to the new name and cleared
        // from the old one.
        if (!desc.empty()) {
            set_description(dest, desc);
            set_description(f, "");
        }
        ++moved;
    }
    char b[48];
    // The plural "s" is dropped for one file alone: "1 file moved", but "0 files moved".
    std::snprintf(b, sizeof b, "%6llu file%s moved\r\n", moved, moved == 1 ? "" : "s");
    out_text(io, b);
    return moved == 0 ? 1 : code;
}

// ---- DEL ----

int cmd_del(Shell& sh, const Command& c) {
    const Io& io = *c.io;
    bool prompt = false;
    std::vector<std::string> specs;
    for (const auto& w : argument_words(c.args)) {
        if (is_switch(w)) {
            if (dosfs::upper_ascii(w.text) != "/P") return fail("Invalid switch - " + w.raw);
            prompt = true;
            continue;
        }
        specs.push_back(w.text);
    }
    if (specs.empty()) return fail("Required parameter missing");
    // DOS takes one name; 4DOS any number.
    if (specs.size() > 1 && !sh.four_dos) return fail("Too many parameters - " + specs[1]);
    int code = 0;
    for (const auto& spec : specs) {
        bool was_dir = false;
        std::vector<std::string> files = files_of(sh, spec, was_dir);
        // A directory's name means all its files, so it brings the same question as "*.*". With /P
        // each file is asked about instead.
        bool everything = was_dir || names_all(name_part(spec));
        if (everything && !prompt &&
            ask(io, "All files in directory will be deleted!\r\nAre you sure (Y/N)?", "YN") != 'Y')
            continue;
        if (files.empty()) {
            code = fail("File not found");
            continue;
        }
        for (const auto& f : files) {
            if (prompt && ask(io, dosfs::upper_ascii(full_path(f)) + ",    Delete (Y/N)?", "YN") != 'Y') continue;
            // A file that cannot be deleted is reported and the rest are still tried; the failure
            // stays in the returned code.
            if (uint16_t e = dos_delete(f.c_str())) {
                code = fail(error_text(e));
                continue;
            }
            if (sh.four_dos) set_description(f, "");
        }
    }
    return code;
}

// ---- REN ----

int cmd_ren(Shell& sh, const Command& c) {
    auto words = argument_words(c.args);
    for (const auto& w : words)
        if (is_switch(w)) return fail("Invalid switch - " + w.raw);
    if (words.size() < 2) return fail("Required parameter missing");
    if (words.size() > 2) return fail("Too many parameters - " + words[2].raw);
    const std::string& from = words[0].text;
    const std::string& to = words[1].text;
    // The new name may carry no directory or drive, since the file stays where it is.
    if (!dir_part(to).empty()) return fail("Invalid parameter - " + to);
    std::vector<FileEntry> found;
    if (find_files(from, 0, found) != 0) return fail("Duplicate file name or file not found");
    bool wild = has_wildcard(to);
    int code = 0;
    for (const auto& f : found) {
        if (sh.four_dos && has_wildcard(name_part(from)) && is_description_file(f.name)) continue;
        std::string old_path = join_path(dir_part(from), f.name);
        // Both paths use the directory of the first word. With a pattern each file gets its own
        // new name: "*.BAK" turns A.TXT into A.BAK.
        std::string new_path = join_path(dir_part(from), wild ? apply_pattern(f.name, to) : to);
        std::string desc = sh.four_dos ? description_of(old_path) : std::string();
        if (dos_rename(old_path.c_str(), new_path.c_str()) != 0) {
            code = fail("Duplicate file name or file not found");
            continue;
        }
        if (!desc.empty()) {
            // The text is held in desc, so clearing the old name's entry first loses nothing.
            set_description(old_path, "");
            set_description(new_path, desc);
        }
    }
    return code;
}

// ---- TYPE ----

int cmd_type(Shell&, const Command& c) {
    auto words = argument_words(c.args);
    for (const auto& w : words)
        if (is_switch(w)) return fail("Invalid switch - " + w.raw);
    if (words.empty()) return fail("Required parameter missing");
    if (words.size() > 1) return fail("Too many parameters - " + words[1].raw);
    const std::string& name = words[0].text;
    if (has_wildcard(name)) return fail("Invalid filename or file not found");
    uint16_t h = 0;
    uint16_t e = dos_open(name.c_str(), OPEN_READ, h);
    if (e == DOSERR_FILE_NOT_FOUND || e == DOSERR_PATH_NOT_FOUND) return fail("File not found - " + name);
    if (e) return fail(error_text(e) + " - " + name);
    std::vector<char> buf(kTypeChunk);
    for (;;) {
        uint16_t got = 0;
        if (dos_read(h, buf.data(), kTypeChunk, got) != 0 || got == 0) break;
        // A text file ends at its ^Z.
        const void* z = std::memchr(buf.data(), 0x1A, got);
        // Everything before the ^Z is shown and the mark itself is not: found at offset 10, it
        // leaves the 10 bytes 0 to 9. Only the got bytes are searched, because the rest of the
        // buffer may be left from an earlier read.
        size_t n = z ? static_cast<size_t>(static_cast<const char*>(z) - buf.data()) : got;
        out_text(*c.io, std::string(buf.data(), n));
        if (z) break;
    }
    (void)dos_close(h);   // read only
    return 0;
}

}  // namespace pc::shell
