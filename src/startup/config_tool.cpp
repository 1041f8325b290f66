/*
 * Shows, creates or changes a configuration file on behalf of a command line, collecting the text
 * to show in one string and the complaints in another. The first argument picks the action, and a
 * word that is no command is taken as the file to show. Showing and changing both go through load,
 * which turns away a file that is too short, wrongly marked or too old. Creating and changing both
 * end in write_file, and a change gets there only when every assignment was accepted. The result
 * is 0 for success, 1 for a refused file or value, and 2 for a wrong command line.
 */
#include "startup/config_tool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "config/config_block.h"
#include "config/config_fields.h"

namespace {

constexpr char kDefaultFile[] = "trux.cfg";
constexpr uint16_t kOldestVersion = 101;

const char kUsage[] =
    "usage: truxcfg [FILE]                      shows every field of FILE\n"
    "       truxcfg init [FILE]                 writes the shipped configuration to FILE\n"
    "       truxcfg set [FILE] FIELD=VALUE ...  changes fields of FILE\n"
    "FILE is trux.cfg in the current directory when it is not given.\n";

int usage(std::string& err) {
    err += kUsage;
    return 2;
}

// The whole file; false (with the reason) when it cannot be read.
bool read_file(const std::string& path, std::string& data, std::string& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err += "truxcfg: " + path + ": " + std::strerror(errno) + "\n";
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        err += "truxcfg: " + path + ": cannot be read\n";
        return false;
    }
    return true;
}

// The block at the start of the file, checked as TRUX checks it when it
// loads the file (a longer file counts by its first 1762 bytes).
bool load(const std::string& path, ConfigBlock& c, std::string& data, std::string& err) {
    // The caller gets the whole file in `data` besides the block, because set writes the bytes
    // after the block back too.
    if (!read_file(path, data, err)) return false;
    if (data.size() < sizeof c) {
        err += "truxcfg: " + path + ": not a configuration file (" + std::to_string(data.size()) +
               " bytes, a configuration has " + std::to_string(sizeof c) + ")\n";
        return false;
    }
    std::memcpy(&c, data.data(), sizeof c);
    // Eight bytes are compared: the seven letters and the closing zero. The markers come before
    // the version, so a foreign file is not reported as an old configuration.
    bool open_ok = std::memcmp(c.opening_marker, "XXQOVXX", 8) == 0;
    bool close_ok = std::memcmp(c.closing_marker, "XXQOVXX", 8) == 0 || std::memcmp(c.closing_marker, "XXQOVXL", 8) == 0;
    if (!open_ok || !close_ok) {
        err += "truxcfg: " + path + ": not a TRUX configuration (its markers are wrong)\n";
        return false;
    }
    if (c.config_version < kOldestVersion) {
        err += "truxcfg: " + path + ": made for an older TRUX (configuration version " +
               std::to_string(uint16_t(c.config_version)) + "); truxcfg init writes a new one\n";
        return false;
    }
    return true;
}

// Writes `data` to a new file beside `path` and puts it in place, so that a
// failure leaves the old file as it was.
bool write_file(const std::string& path, const std::string& data, std::string& err) {
    // The new file lies in the same directory because rename cannot move a file to another file
    // system. mkstemp overwrites the X's in place, hence the writable, zero-terminated copy.
    std::string tmp = path + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) {
        err += "truxcfg: " + path + ": cannot be written (" + std::strerror(errno) + ")\n";
        return false;
    }
    // A file put in place of another keeps its permissions.
    struct stat st;
    // mkstemp creates the file for its owner alone, so the mode has to be set in either case.
    mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0;
    size_t done = 0;
    while (ok && done < data.size()) {
        // One write may take only part of the data: if 1000 of 1762 bytes go out, the next call
        // starts at byte 1000 with 762 left.
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // Kept now because close and unlink may change errno before the message is built.
    int saved = errno;
    if (close(fd) != 0) ok = false;
    // The old file is replaced only here, after the data is written and the close has succeeded.
    if (ok && std::rename(name.data(), path.c_str()) != 0) {
        saved = errno;
        ok = false;
    }
    if (!ok) {
        unlink(name.data());
        err += "truxcfg: " + path + ": cannot be written (" + std::strerror(saved) + ")\n";
    }
    return ok;
}

int show(const std::string& path, std::string& out, std::string& err) {
    ConfigBlock c;
    std::string data;
    if (!load(path, c, data, err)) return 1;
    int count = 0;
    const ConfigField* fields = cfg_fields(count);
    // The longest name is found first so that the equals signs line up: with a longest name of 12,
    // a name of 5 gets 7 spaces.
    size_t longest = 0;
    for (int i = 0; i < count; ++i) longest = std::max(longest, std::strlen(fields[i].name));
    for (int i = 0; i < count; ++i) {
        std::string name = fields[i].name;
        out += name + std::string(longest - name.size(), ' ') + " = " + cfg_field_value(c, fields[i]) + "\n";
    }
    return 0;
}

int init(const std::string& path, std::string& err) {
    // The block's memory is the file format, byte for byte. A file already at `path` is replaced
    // without a question.
    ConfigBlock c = cfg_shipped_image();
    return write_file(path, std::string(reinterpret_cast<const char*>(&c), sizeof c), err) ? 0 : 1;
}

int set(const std::vector<std::string>& args, std::string& err) {
    size_t first = 1;
    std::string path = kDefaultFile;
    // args[0] is "set" itself. A next argument without "=" is the file: "set my.cfg A=1" starts
    // the assignments at index 2, "set A=1" at index 1 with the default file.
    if (first < args.size() && args[first].find('=') == std::string::npos) path = args[first++];
    if (first >= args.size()) return usage(err);
    struct Assignment {
        const ConfigField* field;
        std::string value;
    };
    std::vector<Assignment> todo;
    bool refused = false;
    // Unknown names are collected rather than ending the loop, so one run reports them all.
    for (size_t i = first; i < args.size(); ++i) {
        size_t eq = args[i].find('=');
        if (eq == std::string::npos) return usage(err);
        const ConfigField* f = cfg_field_named(args[i].substr(0, eq));
        if (!f) {
            err += "truxcfg: no field is named \"" + args[i].substr(0, eq) + "\" (truxcfg FILE lists them)\n";
            refused = true;
            continue;
        }
        // The first "=" splits the argument, so a value may contain more of them: "A=b=c" gives
        // the value "b=c".
        todo.push_back({f, args[i].substr(eq + 1)});
    }
    ConfigBlock c;
    std::string data;
    if (!load(path, c, data, err)) return 1;
    // The compression digits last: what their lists hold follows the
    // versions and switches set with them.
    for (bool digits : {false, true}) {
        // Within each pass the command line's order holds, so of two assignments to one field the
        // later is applied last.
        for (const Assignment& a : todo) {
            if ((a.field->kind == FIELD_DIGIT) != digits) continue;
            std::string why;
            if (!cfg_field_set(c, *a.field, a.value, why)) {
                err += "truxcfg: " + why + "\n";
                refused = true;
            }
        }
    }
    // All or nothing: accepted values are so far only in `c`, and one refusal discards them with
    // it.
    if (refused) {
        err += "truxcfg: " + path + " is left as it was\n";
        return 1;
    }
    // TRUX runs this same repair when it takes a configuration into use.
    cfg_repair_block(c);
    // Only the block is replaced; what follows it in a longer file is written back unchanged.
    std::memcpy(data.data(), &c, sizeof c);
    return write_file(path, data, err) ? 0 : 1;
}

}  // namespace

int config_tool(const std::vector<std::string>& args, std::string& out, std::string& err) {
    if (args.empty()) return show(kDefaultFile, out, err);
    const std::string& mode = args[0];
    if (mode == "-h" || mode == "--help" || mode == "help") {
        out += kUsage;
        return 0;
    }
    if (mode == "init") {
        if (args.size() > 2) return usage(err);
        return init(args.size() == 2 ? args[1] : kDefaultFile, err);
    }
    if (mode == "set") return set(args, err);
    // A leading dash marks an unknown option, not a file name. The test for an empty argument
    // guards the look at its first character.
    if (args.size() > 1 || (!mode.empty() && mode[0] == '-')) return usage(err);
    return show(mode, out, err);
}
