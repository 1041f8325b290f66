// Fixtures for the archive reader tests.
//
// Real archives are made by the real tools (zip, arj, ...) in the test's
// scratch directory, from fixed inputs with fixed file dates, and the
// member table is compared with what the tool itself lists. Formats that no
// tool here writes get small byte fixtures from the builders at the end.
// Everything runs with TZ=UTC, so that tools that store or show Unix times
// agree with the DOS dates the readers report.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "archive/member_table.h"
#include "archive/read_archive.h"
#include "archive/readers.h"
#include "pc/host/backend.h"
#include "pc/bios/keyboard.h"
#include "pc/memory.h"
#include "pc_fixture.h"
#include "ui/video_state.h"

// One member as the reader stored it, or as a tool listed it.
struct Listed {
    std::string path;      // directory and name, "/" between directories
    uint32_t packed = 0;
    uint32_t expanded = 0;
    std::string date;      // YYYY-MM-DD
    std::string time;      // HH:MM:SS
    std::string method;    // the method name TRUX shows ("" for none)
    std::string marks;     // "#" encrypted, "v" volume label, "A" authenticity
    bool operator==(const Listed&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Listed& m) {
    return os << "{" << m.path << " " << m.packed << "/" << m.expanded << " " << m.date << " " << m.time << " "
              << m.method << " '" << m.marks << "'}";
}

// An input file for a tool: its path under the input directory, contents,
// and modification time (UTC).
struct InputFile {
    std::string path;
    std::string content;
    std::string date = "2021-03-04 05:06:08";
};

// Deterministic contents: `n` bytes that do not compress, or lines of text
// that do.
inline std::string noise(size_t n, uint32_t seed = 1) {
    std::string s(n, '\0');
    for (auto& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 23);
    }
    return s;
}
inline std::string text_lines(int lines) {
    std::string s;
    for (int i = 1; i <= lines; ++i) s += "line " + std::to_string(i) + " of the sample text\n";
    return s;
}

inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// The rows of a tool's own listing: each line that `line` matches as a
// whole is made into a row by `take`, which leaves the line out by
// returning false.
inline std::vector<Listed> listing_rows(const std::string& text, const std::regex& line,
                                        const std::function<bool(const std::smatch&, Listed&)>& take) {
    std::vector<Listed> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        std::smatch m;
        Listed e;
        if (std::regex_match(l, m, line) && take(m, e)) v.push_back(e);
    }
    return v;
}

// 1 for "Jan" ... 12 for "Dec", as the tools write the months.
inline int month_number(const std::string& name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == months[i]) return i + 1;
    return 13;
}

class ArchiveTest : public PcTest {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        PcTest::SetUp();
        // The disk prompts are message boxes on the screen.
        video_state = VideoState{};
        vid_detect();
        vid_set_layout(false);
        ASSERT_TRUE(reader_buffer_init());
        ASSERT_TRUE(read_archive_tables(member_capacity(), dir_slots()));
        file_mask[0] = 0;
        archive_notice = 0;
        not_dos_names = 0;
        archive_comment[0] = 0;
        // Every wait for a key (a disk prompt, an error box) is answered
        // with Enter; the top rows of the screen at that moment are kept.
        if (auto* h = pc::headless()) {
            h->on_starved = [this] {
                std::string s;
                for (int r = 0; r < 4; ++r) {
                    for (int c = 0; c < 80; ++c)
                        s += static_cast<char>(pc::rd8(pc::linear(0xB800, static_cast<uint16_t>((r * 80 + c) * 2))));
                    s += '\n';
                }
                prompts.push_back(s);
                pc::key_stuff(0x1C0D);
            };
        }
    }
    void TearDown() override {
        if (auto* h = pc::headless()) h->on_starved = nullptr;
        PcTest::TearDown();
    }
    std::vector<std::string> prompts;   // the screen's top rows at each wait for a key
    virtual int member_capacity() const { return 500; }
    virtual int dir_slots() const { return 50; }

    std::string host(const std::string& rel) const { return (std::filesystem::path(scratch) / rel).string(); }

    // Writes the input files under `dir` and gives each, and then each
    // directory, its fixed date.
    void make_tree(const std::string& dir, const std::vector<InputFile>& files,
                   const std::string& dir_date = "2021-03-04 05:06:08") {
        std::filesystem::create_directories(host(dir));
        for (const auto& f : files) {
            std::string p = put_file(dir + "/" + f.path, f.content);
            touch(p, f.date);
        }
        for (auto it = std::filesystem::recursive_directory_iterator(host(dir));
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (it->is_directory()) touch(it->path().string(), dir_date);
        }
    }
    void touch(const std::string& host_path, const std::string& date) {
        ASSERT_EQ(std::system(("TZ=UTC touch -d " + shell_quote(date) + " " + shell_quote(host_path)).c_str()), 0);
    }
    // The usual inputs of the ZIP and ARJ tests in scratch/in: two files at
    // the top, one in a directory, one in a nested directory, and an empty
    // directory.
    void make_inputs() {
        make_tree("in", {{"readme.txt", text_lines(40)},
                         {"data.bin", noise(3000)},
                         {"docs/guide.txt", text_lines(300)},
                         {"docs/more/deep.txt", text_lines(5)}});
        std::filesystem::create_directories(host("in/empty"));
        touch(host("in/empty"), "2021-03-04 05:06:08");
    }

    // Runs a shell command in scratch/`dir` (TZ=UTC, no input); returns its
    // exit status and, when asked, its output.
    int sh(const std::string& dir, const std::string& cmd, std::string* output = nullptr) {
        std::string line = "cd " + shell_quote(host(dir)) + " && export TZ=UTC LC_ALL=C && { " + cmd + "; } </dev/null 2>&1";
        FILE* p = popen(line.c_str(), "r");
        if (!p) return -1;
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        int status = pclose(p);
        if (output) *output = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Like sh, failing the test when the command fails.
    std::string must(const std::string& dir, const std::string& cmd) {
        std::string text;
        int rc = sh(dir, cmd, &text);
        EXPECT_EQ(rc, 0) << cmd << "\n" << text;
        return text;
    }

    std::string read_file(const std::string& rel) const {
        std::ifstream in(host(rel), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    int identify(const std::string& rel) { return identify_archive(dos(rel).c_str()); }
    // Identifies and reads, as the browser does; the kind found goes to
    // `kind`.
    int read(const std::string& rel, int* kind = nullptr) { return read_path(dos(rel), kind); }
    int read_path(const std::string& path, int* kind = nullptr) {
        int k = identify_archive(path.c_str());
        if (kind) *kind = k;
        if (k == KIND_OPEN_FAILED || k == KIND_UNKNOWN) return -k;
        return read_archive(path.c_str(), k);
    }

    // What the member table holds, in order.
    static std::vector<Listed> table(char kind) {
        std::vector<Listed> v;
        for (int i = 0; i <= members.last_index; ++i) {
            const MemberRecord& r = members[i];
            Listed m;
            std::string dir = r.dir_name.is_null() ? "" : r.dir_name.str();
            for (auto& c : dir) {
                if (c == '\\') c = '/';
            }
            m.path = dir.empty() ? std::string(r.name) : dir + "/" + r.name;
            m.packed = r.packed_size;
            m.expanded = r.expanded_size;
            uint16_t d = r.date, t = r.time, f = r.flags;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1980 + (d >> 9), (d >> 5) & 15, d & 31);
            m.date = buf;
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t >> 11, (t >> 5) & 63, (t & 31) * 2);
            m.time = buf;
            m.method = method_name(kind, r.method);
            if (f & MEMBER_ENCRYPTED) m.marks += '#';
            if (f & MEMBER_VOLUME_LABEL) m.marks += 'v';
            if ((kind == 'z' || kind == 'x') && (f & 0x2000)) m.marks += 'A';
            v.push_back(m);
        }
        return v;
    }

    // zipinfo's own listing of a ZIP (directories left out: they are not
    // members).
    std::vector<Listed> zipinfo(const std::string& rel) {
        std::string text = must(".", "zipinfo -l -T " + shell_quote(host(rel)));
        std::regex line(R"(^[-dl?][-rwxstST?]{9}\s+\S+\s+\S+\s+(\d+)\s+(\S\S)\s+(\d+)\s+(\S+)\s+(\d{4})(\d\d)(\d\d)\.(\d\d)(\d\d)(\d\d)\s(.*)$)");
        return listing_rows(text, line, [](const std::smatch& m, Listed& e) {
            e.path = m[11];
            if (!e.path.empty() && e.path.back() == '/') return false;
            e.expanded = static_cast<uint32_t>(std::stoul(m[1]));
            e.packed = static_cast<uint32_t>(std::stoul(m[3]));
            std::string meth = m[4];
            e.method = meth == "stor" ? "STORED" : meth.rfind("def", 0) == 0 ? "DEFLAT" : meth == "shrk" ? "SHRUNK" : "";
            e.date = std::string(m[5]) + "-" + std::string(m[6]) + "-" + std::string(m[7]);
            e.time = std::string(m[8]) + ":" + std::string(m[9]) + ":" + std::string(m[10]);
            std::string type = m[2];
            if (std::isupper(static_cast<unsigned char>(type[0]))) e.marks = "#";
            return true;
        });
    }

    // arj's own verbose listing (directory entries left out).
    std::vector<Listed> arj_list(const std::string& rel) {
        std::string text = must(".", "arj v " + shell_quote(host(rel)));
        std::vector<Listed> v;
        std::istringstream in(text);
        std::string l;
        size_t flags_col = std::string::npos;
        std::regex head(R"(^\d{3}\) (.*)$)");
        std::regex detail(R"(^\s*\d+\s+\S+\s+(\d+)\s+(\d+)\s+\S+\s+(\d\d)-(\d\d)-(\d\d) (\d\d:\d\d:\d\d)\s+(\S+).*$)");
        while (std::getline(in, l)) {
            if (size_t c = l.find("BPMGS"); c != std::string::npos) flags_col = c;
            std::smatch m;
            if (!std::regex_match(l, m, head)) continue;
            Listed e;
            e.path = m[1];
            std::string d;
            if (!std::getline(in, d) || !std::regex_match(d, m, detail)) continue;
            if (std::string(m[7])[0] == 'd') continue;
            e.expanded = static_cast<uint32_t>(std::stoul(m[1]));
            e.packed = static_cast<uint32_t>(std::stoul(m[2]));
            int yy = std::stoi(m[3]);
            e.date = std::to_string(yy < 80 ? 2000 + yy : 1900 + yy) + "-" + std::string(m[4]) + "-" + std::string(m[5]);
            e.time = m[6];
            std::string bpmgs = flags_col != std::string::npos && d.size() >= flags_col + 5 ? d.substr(flags_col, 5) : "";
            char method = bpmgs.size() == 5 ? bpmgs[2] : '0';
            static const char* names[] = {"STORED", "COMP1", "COMP2", "COMP3", "COMP4"};
            e.method = method >= '0' && method <= '4' ? names[method - '0'] : "";
            if (bpmgs.size() == 5 && bpmgs[3] != ' ') e.marks = "#";
            v.push_back(e);
        }
        return v;
    }
};

// ---- Byte builders ------------------------------------------------------------

inline std::string le16s(uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string le32s(uint32_t v) { return le16s(static_cast<uint16_t>(v)) + le16s(static_cast<uint16_t>(v >> 16)); }

inline uint32_t crc32_of(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

inline uint16_t dos_date(int y, int m, int d) { return static_cast<uint16_t>(((y - 1980) << 9) | (m << 5) | d); }
inline uint16_t dos_time(int h, int m, int s) { return static_cast<uint16_t>((h << 11) | (m << 5) | (s / 2)); }

// A ZIP member for the builders below.
struct ZipEntry {
    std::string name;
    std::string data;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t date = dos_date(1993, 7, 14);
    uint16_t time = dos_time(12, 30, 10);
    uint32_t external = 0x20;
    std::string extra;     // extra field (central and local)
    std::string comment;   // member comment (central only)
};

inline ZipEntry zip_entry(std::string name, std::string data) {
    ZipEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    return e;
}

inline std::string zip_local(const ZipEntry& e) {
    return std::string("PK\3\4") + le16s(10) + le16s(e.flags) + le16s(e.method) + le16s(e.time) + le16s(e.date) +
           le32s(crc32_of(e.data)) + le32s(static_cast<uint32_t>(e.data.size())) +
           le32s(static_cast<uint32_t>(e.data.size())) + le16s(static_cast<uint16_t>(e.name.size())) +
           le16s(static_cast<uint16_t>(e.extra.size())) + e.name + e.extra + e.data;
}
inline std::string zip_central(const ZipEntry& e, uint32_t local_offset) {
    return std::string("PK\1\2") + le16s(20) + le16s(10) + le16s(e.flags) + le16s(e.method) + le16s(e.time) +
           le16s(e.date) + le32s(crc32_of(e.data)) + le32s(static_cast<uint32_t>(e.data.size())) +
           le32s(static_cast<uint32_t>(e.data.size())) + le16s(static_cast<uint16_t>(e.name.size())) +
           le16s(static_cast<uint16_t>(e.extra.size())) + le16s(static_cast<uint16_t>(e.comment.size())) +
           le16s(0) + le16s(0) + le32s(e.external) + le32s(local_offset) + e.name + e.extra + e.comment;
}
inline std::string zip_end(uint16_t entries, uint32_t dir_size, uint32_t dir_offset, const std::string& comment) {
    return std::string("PK\5\6") + le16s(0) + le16s(0) + le16s(entries) + le16s(entries) + le32s(dir_size) +
           le32s(dir_offset) + le16s(static_cast<uint16_t>(comment.size())) + comment;
}
// A whole ZIP archive of `entries`, its offsets counted from `base` (the
// length of whatever will be put in front of it).
inline std::string zip_archive(const std::vector<ZipEntry>& entries, const std::string& comment = "",
                               uint32_t base = 0) {
    std::string locals, central;
    std::vector<uint32_t> offsets;
    for (const auto& e : entries) {
        offsets.push_back(base + static_cast<uint32_t>(locals.size()));
        locals += zip_local(e);
    }
    for (size_t i = 0; i < entries.size(); ++i) central += zip_central(entries[i], offsets[i]);
    return locals + central +
           zip_end(static_cast<uint16_t>(entries.size()), static_cast<uint32_t>(central.size()),
                   base + static_cast<uint32_t>(locals.size()), comment);
}

// An ARJ header: ID, size, basic header (fixed part, path, comment), CRC,
// no extension headers. `data` follows as the member's packed data.
struct ArjEntry {
    std::string path;
    std::string data;
    std::string comment;
    uint8_t host_os = 0;
    uint8_t flags = 0;
    uint8_t method = 0;
    uint8_t file_type = 0;
    uint32_t stamp = (static_cast<uint32_t>(dos_date(1994, 2, 3)) << 16) | dos_time(10, 20, 30);
    uint32_t expanded = 0xFFFFFFFF;   // default: the data's length
    std::string extension;            // one extension header when not empty
};
inline ArjEntry arj_entry(std::string path, std::string data, std::string comment = "") {
    ArjEntry e;
    e.path = std::move(path);
    e.data = std::move(data);
    e.comment = std::move(comment);
    return e;
}
inline std::string arj_header(const ArjEntry& e) {
    uint32_t packed = static_cast<uint32_t>(e.data.size());
    std::string basic;
    basic += static_cast<char>(30);
    basic += static_cast<char>(6);
    basic += static_cast<char>(1);
    basic += static_cast<char>(e.host_os);
    basic += static_cast<char>(e.flags);
    basic += static_cast<char>(e.method);
    basic += static_cast<char>(e.file_type);
    basic += '\0';
    basic += le32s(e.stamp) + le32s(packed) + le32s(e.expanded == 0xFFFFFFFF ? packed : e.expanded) +
             le32s(crc32_of(e.data)) + le16s(0) + le16s(0x20) + le16s(0);
    basic += e.path + std::string(1, '\0') + e.comment + std::string(1, '\0');
    std::string ext;
    if (!e.extension.empty())
        ext = le16s(static_cast<uint16_t>(e.extension.size())) + e.extension + le32s(crc32_of(e.extension));
    return std::string("\x60\xEA") + le16s(static_cast<uint16_t>(basic.size())) + basic + le32s(crc32_of(basic)) +
           ext + le16s(0) + e.data;
}
// A whole ARJ archive: the archive's own header (type 2, with `comment`),
// the members, the end mark.
inline std::string arj_archive(const std::vector<ArjEntry>& entries, const std::string& comment = "",
                               uint8_t archive_flags = 0) {
    ArjEntry head;
    head.path = "TEST.ARJ";
    head.file_type = 2;
    head.comment = comment;
    head.flags = archive_flags;
    std::string s = arj_header(head);
    for (const auto& e : entries) s += arj_header(e);
    return s + std::string("\x60\xEA\0\0", 4);
}
