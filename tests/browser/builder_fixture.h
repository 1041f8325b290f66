// A headless PC with one archiver definition chosen as the configuration
// would choose it, the browser's settings at their defaults, and the
// places the archive operations use: T:\ARC (archives), T:\OUT (the
// extraction target), T:\SRC (files to add), T:\Z# (the work directory),
// T:\BIN (on the PATH), T:\PROG (TRUX's own directory) and T:\HERE (the
// current directory).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "archive/member_table.h"
#include "browser/browser_state.h"
#include "browser/command_builder.h"
#include "browser/operation_context.h"
#include "dirbrowse/dir_browse.h"
#include "pc/clib/runtime.h"
#include "pc/dos/dos_files.h"
#include "config/archivers.h"
#include "startup/config.h"
#include "config/startup_state.h"
#include "ui/paths.h"
#include "ui/strings.h"
#include "ui/screen_fixture.h"

// The definitions, each with the configured versions that select it.
enum class Def { zip110, zip204, zip_alt, arc, lzh, lzh_alt, zoo, zoo_alt, pak, arj, sqz, sqz_alt, uc2, uc2_200, hap,
                 windows, rar };

inline const char* def_name(Def d) {
    static const char* const names[] = {"ZIP 1.10", "ZIP 2.04", "ZIP alternative", "ARC", "LZH", "LZH alternative",
                                        "ZOO", "ZOO alternative", "PAK", "ARJ", "SQZ", "SQZ alternative", "UC2",
                                        "UC2 2.00", "HAP", "Windows", "RAR"};
    return names[static_cast<int>(d)];
}

// The operations, each setting the context as the archive operations do.
enum class Op { extract, extract_over, extract_newer, add, move, freshen, update, del, test, alt_test, vlist,
                member_comment, comment, sfx };

class BuilderTest : public ScreenTest {
protected:
    // C: is the scratch directory as well, so that the COMSPEC of the
    // environment block TRUX was loaded with (C:\COMMAND.COM) is there.
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.drives['C' - 'A'] = scratch;
        return s;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* d : {"arc", "out", "src", "bin", "prog", "here", "Z#"})
            std::filesystem::create_directories(scratch + "/" + d);
        put_file("COMMAND.COM", "the command processor\r\n");
    }

    // A fresh machine with `d` in CurrentArchiver; `edit` changes the
    // configuration before the versions are applied.
    void use(Def d, const std::function<void(ConfigBlock&)>& edit = nullptr) {
        boot(settings_for_test());
        pc::headless()->console_output.clear();
        video_state = VideoState{};
        cursor_tracking = 0;
        vid_detect();
        vid_set_layout(false);
        ConfigBlock& c = cfg();
        c.use_alt_zip = 'N';
        c.pkzip_version = c.pkunzip_version = 110;
        c.lha_version = 200;
        c.zoo_version = 200;
        c.ctrl_break_intercept = 'N';
        std::strcpy(c.swap_dirs, "T:\\");
        int record = ARC_ZIP;
        switch (d) {
        case Def::zip110: break;
        case Def::zip204: c.pkzip_version = c.pkunzip_version = 204; break;
        case Def::zip_alt: c.use_alt_zip = 'Y'; break;
        case Def::arc: record = ARC_ARC; break;
        case Def::lzh: record = ARC_LZH; break;
        case Def::lzh_alt: c.lha_version = 211; record = ARC_LZH; break;
        case Def::zoo: record = ARC_ZOO; break;
        case Def::zoo_alt: c.zoo_version = 210; record = ARC_ZOO; break;
        case Def::pak: record = ARC_PAK; break;
        case Def::arj: record = ARC_ARJ; break;
        case Def::sqz: record = ARC_SQZ; break;
        case Def::sqz_alt: c.sqz_version = 1083; record = ARC_SQZ; break;
        case Def::uc2: record = ARC_UC2; break;
        case Def::uc2_200: c.uc2_version = 200; record = ARC_UC2; break;
        case Def::hap: record = ARC_HAP; break;
        case Def::windows: record = ARC_WINDOWS; break;
        case Def::rar: record = ARC_RAR; break;
        }
        if (edit) edit(c);
        arc_apply_versions();
        CurrentArchiver = arc_record(record);
        browser_state_reset();
        volume_labels_on = false;
        authenticity_on = false;
        pending_volume_switch[0] = 0;
        sfx_check_suspended = false;
        sfx_row = 0;
        op_context_reset();
        std::strcpy(program_dir, "T:\\PROG\\");
        std::strcpy(work_dir, "T:\\Z#");
        std::strcpy(response_list_path, "T:\\Z#\\$z.$");
        rt_putenv("PATH=T:\\BIN");
        rt_putenv("COMSPEC=T:\\COMMAND.COM");
        ASSERT_EQ(change_dir("T:\\HERE"), 0);
    }

    // Sets the context the way the archive operations do for `op`.
    static void set_context(Op op) {
        const ArchiverDef& d = CurrentArchiver;
        switch (op) {
        case Op::extract: op_set_command(d.extract_cmd); break;
        case Op::extract_over: op_set_command(d.extract_overwrite_cmd); break;
        case Op::extract_newer: op_set_command(d.extract_newer_cmd); break;
        case Op::add: op_set_command(d.add_cmd); break;
        case Op::move: op_set_command(d.move_cmd); break;
        case Op::freshen: op_set_command(d.freshen_cmd); break;
        case Op::update: op_set_command(d.update_cmd); break;
        case Op::del: op_set_command(d.delete_cmd); break;
        case Op::test: op_set_command(d.test_cmd); break;
        case Op::alt_test: op_set_command(d.alt_test_cmd); break;
        case Op::vlist: op_set_command(d.verbose_list_cmd); break;
        case Op::member_comment: op_set_command(d.member_comment_cmd); break;
        case Op::comment: op_set_command(d.archive_comment_cmd); break;
        case Op::sfx: break;
        }
        if (op == Op::add || op == Op::move || op == Op::freshen || op == Op::update) op_set_options();
        if (op == Op::add || op == Op::move || op == Op::freshen || op == Op::update || op == Op::del ||
            op == Op::member_comment || op == Op::comment)
            op_set_work();
    }

    static int op_class(Op op) {
        switch (op) {
        case Op::extract:
        case Op::extract_over:
        case Op::extract_newer: return OP_CLASS_EXTRACT;
        case Op::test:
        case Op::alt_test:
        case Op::vlist:
        case Op::member_comment:
        case Op::comment: return OP_CLASS_OTHER;
        case Op::sfx: return OP_CLASS_SFX;
        default: return OP_CLASS_ADD;
        }
    }

    static std::string cwd() {
        char d[80];
        d[0] = static_cast<char>('A' + dos_get_drive());
        d[1] = ':';
        d[2] = '\\';
        if (dos_get_cwd(0, d + 3) != 0) d[3] = 0;
        return d;
    }

    std::string script(const std::string& rel, const std::string& body) {
        std::string p = put_file(rel, "#!/bin/sh\n" + body + "\n");
        chmod(p.c_str(), 0755);
        return p;
    }
};
