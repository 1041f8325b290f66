// Real archiver runs through the launchers: TRUX's shipped configuration
// (trux.cfg of the build), the adapters of the build on the PATH, and
// archives that Debian's tools make in the scratch directory (byte
// fixtures for ZOO and RAR, which no tool here writes). What a run leaves
// is checked on disk and the archive is read again by TRUX's own reader.
//
// Drives: T: (and C:, for the command processor) the scratch directory,
// D: the build directory, U: /usr (the tools the adapters start). T:\OUT
// is the extraction target, T:\SRC holds the files to add, T:\Z# is the
// work directory.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/fixtures.h"
#include "browser/archiver_launch.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/list_file.h"
#include "browser/operation_context.h"
#include "config/archivers.h"
#include "config/config_block.h"
#include "config/startup_state.h"
#include "dirbrowse/dir_browse.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "startup/config.h"
#include "ui/paths.h"

class RealRunTest : public ArchiveTest {
protected:
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.drives['C' - 'A'] = scratch;
        s.drives['D' - 'A'] = build_dir();
        s.drives['U' - 'A'] = "/usr";
        return s;
    }
    static std::string build_dir() {
        const char* b = std::getenv("TRUX_BUILD_DIR");
        return b ? b : "";
    }
    void SetUp() override {
        ASSERT_FALSE(build_dir().empty()) << "TRUX_BUILD_DIR is not set";
        ArchiveTest::SetUp();
        for (const char* d : {"arc", "out", "src", "bin", "Z#"}) std::filesystem::create_directories(host(d));
        put_file("COMMAND.COM", "the command processor\r\n");
        ASSERT_EQ(cfg_load("D:\\TRUX.CFG"), 0);
        cfg_repair();
        cfg().ctrl_break_intercept = 'N';
        std::strcpy(cfg().swap_dirs, "T:\\");
        std::strcpy(trace_setting, "N");
        std::strcpy(program_dir, "D:\\");
        std::strcpy(work_dir, "T:\\Z#");
        std::strcpy(response_list_path, "T:\\Z#\\$z.$");
        rt_putenv("PATH=T:\\BIN;D:\\ADAPTERS;U:\\BIN");
        rt_putenv("COMSPEC=T:\\COMMAND.COM");
        browser_state_reset();
        volume_labels_on = false;
        authenticity_on = false;
        pending_volume_switch[0] = 0;
        sfx_check_suspended = false;
        op_context_reset();
        ASSERT_EQ(change_dir("T:\\"), 0);
        // Boxes shown while a run waits for a key are noted, and answered.
        if (auto* h = pc::headless()) {
            h->on_starved = [this] {
                for (int r = 0; r < 4; ++r) {
                    std::string l;
                    for (int c = 0; c < 80; ++c)
                        l += static_cast<char>(pc::rd8(pc::linear(0xB800, static_cast<uint16_t>((r * 80 + c) * 2))));
                    size_t at = l.find("ERROR CODE=");
                    if (at != std::string::npos) boxes.push_back(l.substr(at, l.find(' ', at + 11) - at));
                    at = l.find("Function not supported");
                    if (at != std::string::npos) boxes.push_back("Function not supported");
                }
                pc::key_stuff(0x1C0D);
            };
        }
    }
    void TearDown() override {
        change_dir("T:\\");
        ArchiveTest::TearDown();
    }

    // The definition for a type name ("ZIP", "ARJ" ...) and the archive.
    void use(const char* type, const std::string& archive_rel) {
        arc_select_def(type);
        // The archive may not exist yet: its DOS name is then its name.
        size_t slash = archive_rel.rfind('/');
        archive = std::filesystem::exists(host(archive_rel))
                      ? dos(archive_rel)
                      : dos(archive_rel.substr(0, slash)) + "\\" + upper(archive_rel.substr(slash + 1));
        archive_rel_ = archive_rel;
    }
    static std::string upper(std::string s) {
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    // The operations as the archive browser runs them.
    int extract(const char* name, const char* dir, int po = 0, bool overwrite = false) {
        path_option = po;
        op_set_command(overwrite ? CurrentArchiver.extract_overwrite_cmd : CurrentArchiver.extract_cmd);
        build_command(archive.c_str(), "T:\\OUT\\", name, dir, OP_CLASS_EXTRACT);
        int status = run_extract(0);
        change_dir("T:\\");
        path_option = 0;
        return status;
    }
    // Tagged members: through the list file when the definition extracts
    // them in one call, else one command each.
    int extract_tagged(const std::vector<std::pair<std::string, std::string>>& tagged) {
        if (!CurrentArchiver.one_call_extract) {
            for (const auto& [dir, name] : tagged)
                if (int s = extract(name.c_str(), dir.empty() ? nullptr : dir.c_str())) return s;
            return 0;
        }
        std::vector<std::string> lines;
        for (const auto& [dir, name] : tagged) lines.push_back(member_path(dir.c_str(), name.c_str()));
        EXPECT_TRUE(list_file_write(lines));
        op_set_command(CurrentArchiver.extract_cmd);
        build_command(archive.c_str(), "T:\\OUT\\", list_file_path(), nullptr, OP_CLASS_EXTRACT, ARG_LIST_FILE);
        int status = run_extract(0);
        change_dir("T:\\");
        list_file_remove();
        return status;
    }
    // Add, move, freshen, update from the dialog's file list.
    int add_type(FarPtr command, const char* specs, int po = 0) {
        path_option = po;
        op_set_command(command);
        op_set_options();
        op_set_work();
        build_command(archive.c_str(), nullptr, specs, nullptr, OP_CLASS_ADD, ARG_FILE_SPECS);
        int status = run_add(0);
        path_option = 0;
        return status;
    }
    // Add from a directory list: the tagged files' DOS paths in the list
    // file when the definition takes one (ARC: "@" and the directory, then
    // the bare names).
    int add_listed(const std::string& dos_dir, const std::vector<std::string>& names) {
        std::vector<std::string> lines;
        if (CurrentArchiver.type_letter == 'A') lines.push_back("@" + dos_dir);
        for (const std::string& n : names) lines.push_back(CurrentArchiver.type_letter == 'A' ? n : dos_dir + "\\" + n);
        EXPECT_TRUE(list_file_write(lines));
        op_set_command(CurrentArchiver.add_cmd);
        op_set_options();
        op_set_work();
        build_command(archive.c_str(), nullptr, list_file_path(), nullptr, OP_CLASS_ADD, ARG_LIST_FILE);
        int status = run_add(0);
        list_file_remove();
        return status;
    }
    int delete_member(const char* name, const char* dir) {
        op_set_command(CurrentArchiver.delete_cmd);
        op_set_work();
        build_command(archive.c_str(), nullptr, name, dir, OP_CLASS_ADD);
        return run_add(0);
    }
    int delete_tagged(const std::vector<std::pair<std::string, std::string>>& tagged) {
        if (!CurrentArchiver.one_call_delete) {
            for (const auto& [dir, name] : tagged)
                if (int s = delete_member(name.c_str(), dir.empty() ? nullptr : dir.c_str())) return s;
            return 0;
        }
        std::vector<std::string> lines;
        for (const auto& [dir, name] : tagged) lines.push_back(member_path(dir.c_str(), name.c_str()));
        EXPECT_TRUE(list_file_write(lines));
        op_set_command(CurrentArchiver.delete_cmd);
        op_set_work();
        build_command(archive.c_str(), nullptr, list_file_path(), nullptr, OP_CLASS_ADD, ARG_LIST_FILE);
        int status = run_add(0);
        list_file_remove();
        return status;
    }
    int test_archive() {
        op_set_command(CurrentArchiver.test_cmd);
        build_command(archive.c_str(), nullptr, CurrentArchiver.type_letter == 'H' ? "*.*" : nullptr, nullptr,
                      OP_CLASS_OTHER);
        return run_extract(kSetupPauseAfterSwitch);
    }
    // A comment file applied to the archive: " -z" and the file for ARJ,
    // " < " and the file for the others, through the command processor.
    int apply_comment(const std::string& comment_file) {
        op_set_command(CurrentArchiver.archive_comment_cmd);
        build_command(archive.c_str(), nullptr, nullptr, nullptr, OP_CLASS_OTHER);
        command_line_append(CurrentArchiver.type_letter == 'R' ? " -z" : " < ", comment_file.c_str());
        return run_add(kSetupCommandProcessor);
    }

    // The archive as TRUX's reader reads it: "dir/name" per member.
    std::vector<std::string> members_of() {
        int kind = 0;
        EXPECT_EQ(read(archive_rel_, &kind), 0);
        std::vector<std::string> v;
        for (const Listed& m : table(static_cast<char>(kind))) v.push_back(m.path);
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<std::string> out_tree() {
        std::vector<std::string> v;
        for (auto it = std::filesystem::recursive_directory_iterator(host("out"));
             it != std::filesystem::recursive_directory_iterator(); ++it)
            if (!it->is_directory()) v.push_back(std::filesystem::relative(it->path(), host("out")).string());
        std::sort(v.begin(), v.end());
        return v;
    }
    void clear_out() {
        std::filesystem::remove_all(host("out"));
        std::filesystem::create_directories(host("out"));
    }
    std::string script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
        return p;
    }

    std::string archive;   // DOS path
    std::vector<std::string> boxes;

private:
    std::string archive_rel_;
};
