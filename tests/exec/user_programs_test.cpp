// A user program's template made into its command: the "$" codes at their
// first places, in either case, each value one word; "~" and "|".
#include "exec/user_programs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

UserParams params() {
    UserParams p;
    p.file = "T:\\WORK\\NOTES.TXT";
    p.archive = "T:\\HERE\\P.ZIP";
    p.member = "NOTES.TXT";
    p.list_drive = "T:";
    p.list_dir = "\\HERE\\";
    p.extract_drive = "D:";
    p.extract_dir = "\\OUT\\";
    return p;
}

TEST(UserCommand, CodesMarksAndWords) {
    struct Case {
        const char* tmpl;
        const char* typed;
        const char* command;
        const char* directory;
        bool pause;
    } cases[] = {
        {"view $F", nullptr, "view T:\\WORK\\NOTES.TXT", "", false},
        {"x $a $m $cd$cp $ED$EP", nullptr, "x T:\\HERE\\P.ZIP NOTES.TXT T:\\HERE\\ D:\\OUT\\", "", false},
        // Only the first place of a code is replaced.
        {"x $F $F", nullptr, "x T:\\WORK\\NOTES.TXT $F", "", false},
        // Each code is looked for in the template as written, after the
        // codes before it.
        {"x $CD $F", nullptr, "x T: T:\\WORK\\NOTES.TXT", "", false},
        {"~x $?", "typed text", "x typed text", "", true},
        {"x $?", nullptr, "x $?", "", false},
        {"~x $F|D:\\WORK\\", nullptr, "x T:\\WORK\\NOTES.TXT", "D:\\WORK", true},
        {"x|$EP", nullptr, "x", "\\OUT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        UserCommand u = user_command_expand(c.tmpl, params(), c.typed);
        EXPECT_EQ(u.command, c.command);
        EXPECT_EQ(u.directory, c.directory);
        EXPECT_EQ(u.pause, c.pause);
    }
    EXPECT_TRUE(user_template_asks("x $? y"));
    EXPECT_FALSE(user_template_asks("x $F"));
}

// The directory browser has no archive or member: a blank each.
TEST(UserCommand, BlanksForTheArchiveAndTheMember) {
    UserParams p;
    p.file = "T:\\A.TXT";
    EXPECT_EQ(user_command_expand("x [$A][$M] $F", p, nullptr).command, "x [ ][ ] T:\\A.TXT");
}

// A name from outside is one word: it never adds an operator or a
// redirection, nor ends the command at a "|" of its own.
TEST(UserCommand, NamesFromOutsideStayOneWord) {
    UserParams p;
    p.file = "T:\\W\\A&B|C>D.TXT";
    p.member = "TWO WORDS";
    UserCommand u = user_command_expand("x $F $M", p, nullptr);
    EXPECT_EQ(u.command, "x \"T:\\W\\A&B|C>D.TXT\" \"TWO WORDS\"");
    EXPECT_EQ(u.directory, "");
}

// A code with 256 characters or more after it stays in place.
TEST(UserCommand, ALongTailKeepsTheCode) {
    std::string tail(256, 'y');
    UserCommand u = user_command_expand(("x $F " + tail.substr(1)).c_str(), params(), nullptr);
    EXPECT_EQ(u.command, "x $F " + tail.substr(1));
    u = user_command_expand(("x $F " + tail.substr(2)).c_str(), params(), nullptr);
    EXPECT_EQ(u.command, "x T:\\WORK\\NOTES.TXT " + tail.substr(2));
}

}  // namespace
