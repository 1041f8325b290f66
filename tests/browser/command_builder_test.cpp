/*
 * Checks, character by character, the command line that build_command produces for an archiver
 * definition and an operation. In the table tests, check passes the rows to build, which selects
 * the definition, sets the operation context and the path option, calls build_command, and reads
 * the result back through command_line_text. These steps work on state held outside the test
 * objects, so their order matters and a row must not depend on what the row before it left. The
 * later tests make the same calls directly to cover settings, quoting, refused input, a missing
 * run directory and the prompt for a Windows-compressed file.
 */
#include "browser/command_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder_fixture.h"
#include "pc/shell/command_words.h"
#include "ui/key_script.h"

namespace {

// Passed as the member together with ARG_LIST_FILE. It has no list marker because the builder adds
// the one its definition needs: the expected lines show "@" for zip110, "!" for ARJ and "-@ < "
// for zip_alt.
constexpr const char* kList = R"(T:\Z#\$z.$)";
constexpr const char* kSpecs = R"(T:\SRC\*.*)";

// One line the builder makes: the definition, what the operation sets and
// passes, and the line expected. Extract-type lines run in T:\OUT\ (the
// extraction target); the others get no run directory.
struct Line {
    // Selects the archiver's record through use. check also tests it, because a Windows line does
    // not run in the target directory.
    Def def;
    Op op;
    // Takes the values 0, 1 and 2 in the tables. What a step adds depends on the definition: for
    // an ARJ add, 0 gives "a -e", 1 gives "a -e -e-" and 2 gives "a -e -e- -r".
    int path_option;
    // Holds a member name, a string of file specifications or the path of a list file; form tells
    // build_command which of these it is.
    const char* member;       // null: none
    // Joined in front of the member with "/", so "SUB" and "C.TXT" become "SUB/C.TXT". PAK is an
    // exception: its line carries the bare member name.
    const char* member_dir;   // null: none
    // One of the ARG_ values, and it must agree with member. With ARG_LIST_FILE, kList comes out
    // as a marked list file; with ARG_FILE_SPECS the text may hold several specifications
    // separated by blanks.
    int form;
    // The exact text, without the archiver's program name. Leading and trailing blanks count: " -t
    // T:\ARC\TEST.ZIP " begins and ends with one.
    const char* expected;
};

// Adds the table helpers to the builder fixture. GoogleTest makes a new fixture object for each
// TEST_F but not for each row of a table, so the rows inside one test share whatever state the
// builder keeps.
class CommandBuilderTest : public BuilderTest {
protected:
    // Gives the archive path to the tests that mix definitions in one table and so have no single
    // extension to hand to build.
    static std::string archive_for(Def d) {
        switch (d) {
        case Def::arj: return R"(T:\ARC\TEST.ARJ)";
        case Def::rar: return R"(T:\ARC\TEST.RAR)";
        case Def::arc: return R"(T:\ARC\TEST.ARC)";
        case Def::lzh: return R"(T:\ARC\TEST.LZH)";
        case Def::uc2: return R"(T:\ARC\TEST.UC2)";
        // Serves zip110, zip204 and zip_alt, and also any definition not listed above. A new case
        // for ZOO or PAK, for example, would get TEST.ZIP unless it is added to the switch.
        default: return R"(T:\ARC\TEST.ZIP)";
        }
    }
    // Runs one row and returns the line it produced. The status is checked in here, so a row whose
    // build fails is reported even if the text happens to match.
    std::string build(const Line& l, const char* archive_ext) {
        use(l.def);
        set_context(l.op);
        // Set after set_context, so the row's own value is the one in force when build_command
        // runs.
        path_option = l.path_option;
        int cls = op_class(l.op);
        bool into_target = cls == OP_CLASS_EXTRACT;
        std::string archive = std::string(R"(T:\ARC\TEST.)") + archive_ext;
        // An EXPECT and not an ASSERT: GoogleTest's ASSERT macros return without a value, which
        // does not compile in a function that returns a string. After a failure the text is still
        // read and compared.
        EXPECT_EQ(build_command(archive.c_str(), into_target ? R"(T:\OUT\)" : nullptr, l.member, l.member_dir, cls,
                                l.form),
                  BUILD_OK);
        return command_line_text();
    }
    // Runs the rows in order with one archive extension for the whole table, which is why
    // definitions sharing a table, such as lzh and lzh_alt, both work on the same TEST file.
    void check(const std::vector<Line>& lines, const char* ext) {
        for (const Line& l : lines) {
            // Every row fails at the same source line, so the trace carries the definition's name
            // and the expected text to tell which row it was.
            SCOPED_TRACE(std::string(def_name(l.def)) + ": " + l.expected);
            // Must come before the directory check, since the current directory compared below is
            // the one build_command leaves behind.
            EXPECT_EQ(build(l, ext), l.expected);
            bool runs_in_target = op_class(l.op) == OP_CLASS_EXTRACT && l.def != Def::windows;
            EXPECT_EQ(cwd(), runs_in_target ? R"(T:\OUT)" : R"(T:\HERE)");
        }
    }
};

// A member in a directory reaches the archiver as "SUB/C.TXT": every
// archiver on the host takes "/" between directories, and none "\". The
// word is quoted because "/" is no DOS name character.
TEST_F(CommandBuilderTest, ZipMainRecord) {
    const Def z = Def::zip110;
    // In this record path option 2 replaces the switch of option 1 and does not add to it: an add
    // goes from -P to -Pr. Rows without a member keep the blank after the archive name. The zip204
    // rows start with the three memory switches in place of the leading blank, and their move
    // switch is -m- where zip110 has -m.
    check({
              {z, Op::extract, 0, "C.TXT", "SUB", ARG_NAME, R"( -e T:\ARC\TEST.ZIP "SUB/C.TXT")"},
              {z, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"( -e -d T:\ARC\TEST.ZIP "SUB/C.TXT")"},
              {z, Op::extract, 0, kList, nullptr, ARG_LIST_FILE, R"( -e T:\ARC\TEST.ZIP @T:\Z#\$z.$)"},
              {z, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"( -o T:\ARC\TEST.ZIP A.TXT)"},
              {z, Op::extract_newer, 0, "*.*", nullptr, ARG_NAME, R"( -n T:\ARC\TEST.ZIP *.*)"},
              {z, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -a T:\ARC\TEST.ZIP T:\SRC\*.*)"},
              {z, Op::add, 1, kSpecs, nullptr, ARG_FILE_SPECS, R"( -a -P T:\ARC\TEST.ZIP T:\SRC\*.*)"},
              {z, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"( -a -Pr T:\ARC\TEST.ZIP T:\SRC\*.*)"},
              {z, Op::add, 0, kList, nullptr, ARG_LIST_FILE, R"( -a T:\ARC\TEST.ZIP @T:\Z#\$z.$)"},
              {z, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -m T:\ARC\TEST.ZIP T:\SRC\*.*)"},
              {z, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -f T:\ARC\TEST.ZIP T:\SRC\*.*)"},
              {z, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -u T:\ARC\TEST.ZIP T:\SRC\*.*)"},
              {z, Op::del, 0, "C.TXT", "SUB", ARG_NAME, R"( -d T:\ARC\TEST.ZIP "SUB/C.TXT")"},
              {z, Op::del, 0, kList, nullptr, ARG_LIST_FILE, R"( -d T:\ARC\TEST.ZIP @T:\Z#\$z.$)"},
              {z, Op::test, 0, nullptr, nullptr, ARG_NAME, R"( -t T:\ARC\TEST.ZIP )"},
              {z, Op::vlist, 0, nullptr, nullptr, ARG_NAME, R"( -vc T:\ARC\TEST.ZIP )"},
              {z, Op::comment, 0, nullptr, nullptr, ARG_NAME, R"( -z T:\ARC\TEST.ZIP )"},
              {z, Op::member_comment, 0, "A.TXT", nullptr, ARG_NAME, R"( -c T:\ARC\TEST.ZIP A.TXT)"},
              // With PKZIP and PKUNZIP 2.04 and every memory flag 'N'.
              {Def::zip204, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"(-) -+ -- -e -d T:\ARC\TEST.ZIP "SUB/C.TXT")"},
              {Def::zip204, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-) -+ -- -m- T:\ARC\TEST.ZIP T:\SRC\*.*)"},
          },
          "ZIP");
}

// The path option works the other way round here: 0 adds -j and 1 leaves it out, so an add goes
// from "-j" to nothing and then to "-r" for 2. An add has no operation switch, which leaves the
// line starting with a blank. The list file arrives through an input redirection that the builder
// writes itself, unquoted; a "<" inside a member name is quoted instead.
TEST_F(CommandBuilderTest, ZipAlternativeRecord) {
    const Def z = Def::zip_alt;
    // The blank at the end belongs to the member: "A.TXT " has one after it, while a row with no
    // member ends in the single blank that follows the archive name.
    check({
              {z, Op::extract, 0, "C.TXT", "SUB", ARG_NAME, R"(-C -j T:\ARC\TEST.ZIP "SUB/C.TXT" )"},
              {z, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"(-C T:\ARC\TEST.ZIP "SUB/C.TXT" )"},
              {z, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"(-o -C -j T:\ARC\TEST.ZIP A.TXT )"},
              {z, Op::extract_newer, 0, "*.*", nullptr, ARG_NAME, R"(-u -C -j T:\ARC\TEST.ZIP *.* )"},
              {z, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -j T:\ARC\TEST.ZIP T:\SRC\*.* )"},
              {z, Op::add, 1, kSpecs, nullptr, ARG_FILE_SPECS, R"( T:\ARC\TEST.ZIP T:\SRC\*.* )"},
              {z, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"( -r T:\ARC\TEST.ZIP T:\SRC\*.* )"},
              {z, Op::add, 0, kList, nullptr, ARG_LIST_FILE, R"( -j T:\ARC\TEST.ZIP -@ < T:\Z#\$z.$ )"},
              {z, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-m -j T:\ARC\TEST.ZIP T:\SRC\*.* )"},
              {z, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-f -j T:\ARC\TEST.ZIP T:\SRC\*.* )"},
              {z, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-u -j T:\ARC\TEST.ZIP T:\SRC\*.* )"},
              {z, Op::del, 0, "C.TXT", "SUB", ARG_NAME, R"(-d -j T:\ARC\TEST.ZIP "SUB/C.TXT" )"},
              {z, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(-t -j T:\ARC\TEST.ZIP )"},
              {z, Op::vlist, 0, "*.*", nullptr, ARG_NAME, R"(-v -j T:\ARC\TEST.ZIP *.* )"},
              {z, Op::comment, 0, nullptr, nullptr, ARG_NAME, R"(-z -j T:\ARC\TEST.ZIP )"},
              {z, Op::member_comment, 0, "A.TXT", nullptr, ARG_NAME, R"(-l -j T:\ARC\TEST.ZIP A.TXT )"},
              {z, Op::sfx, 0, nullptr, nullptr, ARG_NAME, R"( -j T:\ARC\TEST.ZIP )"},
          },
          "ZIP");
}

// Path option 1 changes the extract command itself, from "e" to "x -jyco", whereas for an add the
// switches pile up behind "a -e". Overwriting keeps "e" and adds -y. Deleting carries no -e,
// unlike add, move, freshen and update.
TEST_F(CommandBuilderTest, ArjRecord) {
    const Def a = Def::arj;
    check({
              {a, Op::extract, 0, "C.TXT", "SUB", ARG_NAME, R"(e T:\ARC\TEST.ARJ "SUB/C.TXT" )"},
              {a, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"(x -jyco T:\ARC\TEST.ARJ "SUB/C.TXT" )"},
              {a, Op::extract, 0, kList, nullptr, ARG_LIST_FILE, R"(e T:\ARC\TEST.ARJ !T:\Z#\$z.$ )"},
              {a, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"(e -y T:\ARC\TEST.ARJ A.TXT )"},
              {a, Op::extract_newer, 0, "*.*", nullptr, ARG_NAME, R"(e -u T:\ARC\TEST.ARJ *.* )"},
              {a, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(a -e T:\ARC\TEST.ARJ T:\SRC\*.* )"},
              {a, Op::add, 1, kSpecs, nullptr, ARG_FILE_SPECS, R"(a -e -e- T:\ARC\TEST.ARJ T:\SRC\*.* )"},
              {a, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"(a -e -e- -r T:\ARC\TEST.ARJ T:\SRC\*.* )"},
              {a, Op::add, 0, kList, nullptr, ARG_LIST_FILE, R"(a -e T:\ARC\TEST.ARJ !T:\Z#\$z.$ )"},
              {a, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(m -e T:\ARC\TEST.ARJ T:\SRC\*.* )"},
              {a, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(f -e T:\ARC\TEST.ARJ T:\SRC\*.* )"},
              {a, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(u -e T:\ARC\TEST.ARJ T:\SRC\*.* )"},
              {a, Op::del, 0, "C.TXT", "SUB", ARG_NAME, R"(d T:\ARC\TEST.ARJ "SUB/C.TXT" )"},
              {a, Op::del, 0, kList, nullptr, ARG_LIST_FILE, R"(d T:\ARC\TEST.ARJ !T:\Z#\$z.$ )"},
              {a, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(t T:\ARC\TEST.ARJ )"},
              {a, Op::vlist, 0, nullptr, nullptr, ARG_NAME, R"(v T:\ARC\TEST.ARJ )"},
              {a, Op::comment, 0, "...", nullptr, ARG_NAME, R"(c T:\ARC\TEST.ARJ ... )"},
              {a, Op::member_comment, 0, "A.TXT", nullptr, ARG_NAME, R"(c T:\ARC\TEST.ARJ A.TXT )"},
              {a, Op::sfx, 0, nullptr, nullptr, ARG_NAME, R"( f -je T:\ARC\TEST.ARJ )"},
          },
          "ARJ");
}

// The path option has no effect in this record: extracting gives the same line for 0 and 1, and
// adding gives the same line for 0 and 2. These pairs guard against a directory switch slipping
// into the line.
TEST_F(CommandBuilderTest, ArcRecord) {
    const Def a = Def::arc;
    check({
              {a, Op::extract, 0, "A.TXT", nullptr, ARG_NAME, R"( -x T:\ARC\TEST.ARC A.TXT)"},
              {a, Op::extract, 1, "A.TXT", nullptr, ARG_NAME, R"( -x T:\ARC\TEST.ARC A.TXT)"},
              {a, Op::extract, 0, kList, nullptr, ARG_LIST_FILE, R"( -x T:\ARC\TEST.ARC @T:\Z#\$z.$)"},
              {a, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"( -r T:\ARC\TEST.ARC A.TXT)"},
              {a, Op::extract_newer, 0, "*.*", nullptr, ARG_NAME, R"( -n T:\ARC\TEST.ARC *.*)"},
              {a, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -a T:\ARC\TEST.ARC T:\SRC\*.*)"},
              {a, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"( -a T:\ARC\TEST.ARC T:\SRC\*.*)"},
              {a, Op::add, 0, kList, nullptr, ARG_LIST_FILE, R"( -a T:\ARC\TEST.ARC @T:\Z#\$z.$)"},
              {a, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -m T:\ARC\TEST.ARC T:\SRC\*.*)"},
              {a, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -f T:\ARC\TEST.ARC T:\SRC\*.*)"},
              {a, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( -u T:\ARC\TEST.ARC T:\SRC\*.*)"},
              {a, Op::del, 0, "A.TXT", nullptr, ARG_NAME, R"( -d T:\ARC\TEST.ARC A.TXT)"},
              {a, Op::test, 0, nullptr, nullptr, ARG_NAME, R"( -t T:\ARC\TEST.ARC )"},
              {a, Op::vlist, 0, nullptr, nullptr, ARG_NAME, R"( -vc T:\ARC\TEST.ARC )"},
              {a, Op::comment, 0, nullptr, nullptr, ARG_NAME, R"( -x T:\ARC\TEST.ARC )"},
              {a, Op::member_comment, 0, "A.TXT", nullptr, ARG_NAME, R"( -c T:\ARC\TEST.ARC A.TXT)"},
          },
          "ARC");
}

// Covers two records for one archive type. lzh answers path option 1 with /x, while lzh_alt
// extracts with "e /c" whether the option is 0 or 1. The list file rows use lzh_alt, where the
// marker is "@". Both records split the specification when freshening.
TEST_F(CommandBuilderTest, LzhRecords) {
    const Def l = Def::lzh, la = Def::lzh_alt;
    // Extracting newer files is not the plain extract line plus a switch: /c drops out, so "x /c"
    // becomes "x /m", while overwriting keeps both as "x /c /m".
    check({
              {l, Op::extract, 0, "C.TXT", "SUB", ARG_NAME, R"(x /c T:\ARC\TEST.LZH "SUB/C.TXT")"},
              {l, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"(x /c /x T:\ARC\TEST.LZH "SUB/C.TXT")"},
              {l, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"(x /c /m T:\ARC\TEST.LZH A.TXT)"},
              {l, Op::extract_newer, 0, "*.*", nullptr, ARG_NAME, R"(x /m T:\ARC\TEST.LZH *.*)"},
              {l, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(a T:\ARC\TEST.LZH T:\SRC\*.*)"},
              {l, Op::add, 1, kSpecs, nullptr, ARG_FILE_SPECS, R"(a /x T:\ARC\TEST.LZH T:\SRC\*.*)"},
              {l, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"(a /x /r T:\ARC\TEST.LZH T:\SRC\*.*)"},
              {l, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(m T:\ARC\TEST.LZH T:\SRC\*.*)"},
              // Freshening takes the directory and the names as two words,
              // and only the first specification.
              {l, Op::freshen, 0, R"(T:\SRC\*.* T:\X\*.*)", nullptr, ARG_FILE_SPECS, R"(f T:\ARC\TEST.LZH T:\SRC\ *.*)"},
              {l, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(u T:\ARC\TEST.LZH T:\SRC\*.*)"},
              {l, Op::del, 0, "C.TXT", "SUB", ARG_NAME, R"(d T:\ARC\TEST.LZH "SUB/C.TXT")"},
              {l, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(t T:\ARC\TEST.LZH )"},
              {l, Op::sfx, 0, nullptr, nullptr, ARG_NAME, R"( s /x T:\ARC\TEST.LZH )"},
              {la, Op::extract, 0, "C.TXT", "SUB", ARG_NAME, R"(e /c T:\ARC\TEST.LZH "SUB/C.TXT")"},
              {la, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"(e /c T:\ARC\TEST.LZH "SUB/C.TXT")"},
              {la, Op::extract, 0, kList, nullptr, ARG_LIST_FILE, R"(e /c T:\ARC\TEST.LZH @T:\Z#\$z.$)"},
              {la, Op::del, 0, kList, nullptr, ARG_LIST_FILE, R"(d T:\ARC\TEST.LZH @T:\Z#\$z.$)"},
              {la, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(f T:\ARC\TEST.LZH T:\SRC\ *.*)"},
          },
          "LZH");
}

// ZOO modifiers are letters inside the command word, not separate switches: extracting is xS,
// overwriting xOS and taking newer files xO. In zoo_alt the letters go before the closing "P:", so
// ahP: becomes ahMP: for a move, ahuP: for a freshen and ahunP: for an update.
TEST_F(CommandBuilderTest, ZooRecords) {
    const Def z = Def::zoo, za = Def::zoo_alt;
    check({
              {z, Op::extract, 0, "A.TXT", nullptr, ARG_NAME, R"(xS T:\ARC\TEST.ZOO A.TXT)"},
              {z, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"(xOS T:\ARC\TEST.ZOO A.TXT)"},
              {z, Op::extract_newer, 0, "*", nullptr, ARG_NAME, R"(xO T:\ARC\TEST.ZOO *)"},
              {z, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-a T:\ARC\TEST.ZOO T:\SRC\*.*)"},
              {z, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-m T:\ARC\TEST.ZOO T:\SRC\*.*)"},
              {z, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-f T:\ARC\TEST.ZOO T:\SRC\*.*)"},
              {z, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(-u T:\ARC\TEST.ZOO T:\SRC\*.*)"},
              {z, Op::del, 0, "A.TXT", nullptr, ARG_NAME, R"(-d T:\ARC\TEST.ZOO A.TXT)"},
              {z, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(xNd T:\ARC\TEST.ZOO )"},
              {z, Op::vlist, 0, nullptr, nullptr, ARG_NAME, R"(V T:\ARC\TEST.ZOO )"},
              {z, Op::comment, 0, nullptr, nullptr, ARG_NAME, R"(cA T:\ARC\TEST.ZOO )"},
              {z, Op::member_comment, 0, "A.TXT", nullptr, ARG_NAME, R"(c T:\ARC\TEST.ZOO A.TXT)"},
              {za, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(ahP: T:\ARC\TEST.ZOO T:\SRC\*.*)"},
              {za, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(ahMP: T:\ARC\TEST.ZOO T:\SRC\*.*)"},
              {za, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(ahuP: T:\ARC\TEST.ZOO T:\SRC\*.*)"},
              {za, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(ahunP: T:\ARC\TEST.ZOO T:\SRC\*.*)"},
          },
          "ZOO");
}

// -std appears in every row. -ep goes with path option 0 on add, move, freshen, update and delete;
// option 1 drops it and option 2 puts -r in its place.
TEST_F(CommandBuilderTest, RarRecord) {
    const Def r = Def::rar;
    // Overwriting and extracting newer files use "x" even with path option 0, where the plain
    // extract uses "e".
    check({
              {r, Op::extract, 0, "C.TXT", "SUB", ARG_NAME, R"(e -std T:\ARC\TEST.RAR "SUB/C.TXT" )"},
              {r, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"(x -y -std T:\ARC\TEST.RAR "SUB/C.TXT" )"},
              {r, Op::extract, 0, kList, nullptr, ARG_LIST_FILE, R"(e -std T:\ARC\TEST.RAR @T:\Z#\$z.$ )"},
              {r, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"(x -o+ -std T:\ARC\TEST.RAR A.TXT )"},
              {r, Op::extract_newer, 0, "*.*", nullptr, ARG_NAME, R"(x -u -std T:\ARC\TEST.RAR *.* )"},
              {r, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(a -std -ep T:\ARC\TEST.RAR T:\SRC\*.* )"},
              {r, Op::add, 1, kSpecs, nullptr, ARG_FILE_SPECS, R"(a -std T:\ARC\TEST.RAR T:\SRC\*.* )"},
              {r, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"(a -std -r T:\ARC\TEST.RAR T:\SRC\*.* )"},
              {r, Op::add, 0, kList, nullptr, ARG_LIST_FILE, R"(a -std -ep T:\ARC\TEST.RAR @T:\Z#\$z.$ )"},
              {r, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(m -std -ep T:\ARC\TEST.RAR T:\SRC\*.* )"},
              {r, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(f -std -ep T:\ARC\TEST.RAR T:\SRC\*.* )"},
              {r, Op::update, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(u -std -ep T:\ARC\TEST.RAR T:\SRC\*.* )"},
              {r, Op::del, 0, "C.TXT", "SUB", ARG_NAME, R"(d -std -ep T:\ARC\TEST.RAR "SUB/C.TXT" )"},
              {r, Op::del, 0, kList, nullptr, ARG_LIST_FILE, R"(d -std -ep T:\ARC\TEST.RAR @T:\Z#\$z.$ )"},
              {r, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(t -std T:\ARC\TEST.RAR )"},
              {r, Op::vlist, 0, nullptr, nullptr, ARG_NAME, R"(v -std T:\ARC\TEST.RAR )"},
              {r, Op::comment, 0, nullptr, nullptr, ARG_NAME, R"(c -std T:\ARC\TEST.RAR )"},
              {r, Op::member_comment, 0, "A.TXT", nullptr, ARG_NAME, R"(cf -std T:\ARC\TEST.RAR A.TXT )"},
              {r, Op::sfx, 0, nullptr, nullptr, ARG_NAME, R"( s -std T:\ARC\TEST.RAR )"},
          },
          "RAR");
}

// The kinds Debian has no archiver for: PAK, SQZ, UC2, HAP.
TEST_F(CommandBuilderTest, PakRecord) {
    const Def p = Def::pak;
    // The add rows show path option 2 as /I. The list file takes the "@" marker, and a move
    // carries /WO as part of its command.
    check({
              // No "W" in the template: the member's directory is not passed.
              {p, Op::extract, 0, "C.TXT", "SUB", ARG_NAME, R"(E T:\ARC\TEST.PAK C.TXT)"},
              {p, Op::extract_over, 0, "A.TXT", nullptr, ARG_NAME, R"(E /WA T:\ARC\TEST.PAK A.TXT)"},
              {p, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(A T:\ARC\TEST.PAK T:\SRC\*.*)"},
              {p, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"(A /I T:\ARC\TEST.PAK T:\SRC\*.*)"},
              {p, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(M /WO T:\ARC\TEST.PAK T:\SRC\*.*)"},
              {p, Op::del, 0, kList, nullptr, ARG_LIST_FILE, R"(D T:\ARC\TEST.PAK @T:\Z#\$z.$)"},
              {p, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(T T:\ARC\TEST.PAK )"},
              {p, Op::sfx, 0, nullptr, nullptr, ARG_NAME, R"( c /exe T:\ARC\TEST.PAK )"},
          },
          "PAK");
}

// For an add, path option 0 gives /p3, 1 gives /p0 and 2 gives /p0 /s, so the first step swaps a
// switch and the second adds one. sqz_alt is checked on a move, where the command is "am".
TEST_F(CommandBuilderTest, SqzRecords) {
    const Def s = Def::sqz;
    check({
              {s, Op::extract, 0, "A.TXT", nullptr, ARG_NAME, R"(e /o2 T:\ARC\TEST.SQZ A.TXT)"},
              // Extracting with directories, SQZ's whole command changes.
              {s, Op::extract, 1, "A.TXT", nullptr, ARG_NAME, R"(x T:\ARC\TEST.SQZ A.TXT)"},
              {s, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(a /p3 T:\ARC\TEST.SQZ T:\SRC\*.*)"},
              {s, Op::add, 1, kSpecs, nullptr, ARG_FILE_SPECS, R"(a /p0 T:\ARC\TEST.SQZ T:\SRC\*.*)"},
              {s, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"(a /p0 /s T:\ARC\TEST.SQZ T:\SRC\*.*)"},
              {s, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(t T:\ARC\TEST.SQZ )"},
              {s, Op::sfx, 0, nullptr, nullptr, ARG_NAME, R"( S T:\ARC\TEST.SQZ )"},
              {Def::sqz_alt, Op::move, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(am /p3 T:\ARC\TEST.SQZ T:\SRC\*.*)"},
          },
          "SQZ");
}

TEST_F(CommandBuilderTest, Uc2Records) {
    const Def u = Def::uc2;
    check({
              {u, Op::extract, 0, "A.TXT", nullptr, ARG_NAME, R"(e #T:\OUT\ T:\ARC\TEST.UC2 A.TXT)"},
              {u, Op::extract, 1, "C.TXT", "SUB", ARG_NAME, R"(e #T:\OUT\SUB T:\ARC\TEST.UC2 "SUB/C.TXT")"},
              {u, Op::extract, 2, "C.TXT", "SUB", ARG_NAME, R"(e -S #T:\OUT\SUB T:\ARC\TEST.UC2 "SUB/C.TXT")"},
              {u, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"(a T:\ARC\TEST.UC2 T:\SRC\*.*)"},
              {u, Op::add, 1, kSpecs, nullptr, ARG_FILE_SPECS, R"(a #\SRC\ T:\ARC\TEST.UC2 T:\SRC\*.*)"},
              {u, Op::add, 2, kSpecs, nullptr, ARG_FILE_SPECS, R"(a -S #\SRC\ T:\ARC\TEST.UC2 T:\SRC\*.*)"},
              {u, Op::del, 0, "C.TXT", "SUB", ARG_NAME, R"(d T:\ARC\TEST.UC2 "SUB/C.TXT")"},
              {u, Op::test, 0, nullptr, nullptr, ARG_NAME, R"(t T:\ARC\TEST.UC2 )"},
              {u, Op::alt_test, 0, nullptr, nullptr, ARG_NAME, R"(O T:\ARC\TEST.UC2 )"},
              {Def::uc2_200, Op::freshen, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"($FRE T:\ARC\TEST.UC2 T:\SRC\*.*)"},
          },
          "UC2");
}

// The lines keep a leading blank before the command letter. Testing goes out as the "l" command
// and is given *.* as its member.
TEST_F(CommandBuilderTest, HapRecord) {
    const Def h = Def::hap;
    check({
              {h, Op::extract, 0, "A.TXT", nullptr, ARG_NAME, R"( e T:\ARC\TEST.HAP A.TXT)"},
              {h, Op::add, 0, kSpecs, nullptr, ARG_FILE_SPECS, R"( a T:\ARC\TEST.HAP T:\SRC\*.*)"},
              {h, Op::del, 0, "A.TXT", nullptr, ARG_NAME, R"( d T:\ARC\TEST.HAP A.TXT)"},
              {h, Op::test, 0, "*.*", nullptr, ARG_NAME, R"( l T:\ARC\TEST.HAP *.*)"},
          },
          "HAP");
}

// Switches that depend on settings rather than on the operation.
TEST_F(CommandBuilderTest, SettingsReachTheLine) {
    // Like Line, but with a step that changes one setting and with no path option or member
    // directory, so a difference from the plain line comes from the setting.
    struct Case {
        const char* what;
        Def def;
        Op op;
        // Changes global settings in place. The lambdas capture nothing, so they can be stored in
        // the table and run later, once the row's context exists.
        std::function<void()> set;
        const char* member;
        int form;
        const char* expected;
    };
    // Where a setting lands depends on the record: the ARC password is glued to the command as
    // -xgSECRET, and the LZH line ignores it. Setting memory flags 1 and 3 to 'Y' leaves "--" out
    // of "-) -+ --". The pending volume switch comes last, after the member. A member version is
    // joined with ";", which makes the word quoted. Two blanks between specifications shrink to
    // one.
    const Case cases[] = {
        {"ARJ password", Def::arj, Op::extract, [] { copy_text(password, sizeof password, "SECRET"); }, "A.TXT",
         ARG_NAME, R"(e -gSECRET T:\ARC\TEST.ARJ A.TXT )"},
        {"ZIP password", Def::zip110, Op::extract, [] { copy_text(password, sizeof password, "SECRET"); }, "A.TXT",
         ARG_NAME, R"( -e -sSECRET T:\ARC\TEST.ZIP A.TXT)"},
        {"RAR password", Def::rar, Op::extract, [] { copy_text(password, sizeof password, "SECRET"); }, "A.TXT",
         ARG_NAME, R"(e -std -pSECRET T:\ARC\TEST.RAR A.TXT )"},
        {"ARC password", Def::arc, Op::extract, [] { copy_text(password, sizeof password, "SECRET"); }, "A.TXT",
         ARG_NAME, R"( -xgSECRET T:\ARC\TEST.ARC A.TXT)"},
        // A password with blanks stays one word, glued to its switch.
        {"ARJ password with a blank", Def::arj, Op::extract,
         [] { copy_text(password, sizeof password, "TWO WORDS"); }, "A.TXT", ARG_NAME,
         R"(e "-gTWO WORDS" T:\ARC\TEST.ARJ A.TXT )"},
        {"no password switch", Def::lzh, Op::extract, [] { copy_text(password, sizeof password, "SECRET"); },
         "A.TXT", ARG_NAME, R"(x /c T:\ARC\TEST.LZH A.TXT)"},
        {"compression factor", Def::arj, Op::add, [] { op_context.option1 = "-m1 -jm"; }, kSpecs, ARG_FILE_SPECS,
         R"(a -e -m1 -jm T:\ARC\TEST.ARJ T:\SRC\*.* )"},
        {"archiver work drive", Def::zip110, Op::add, [] { std::strcpy(cfg().archiver_work_drive, "X:"); },
         kSpecs, ARG_FILE_SPECS, R"( -bX: -a T:\ARC\TEST.ZIP T:\SRC\*.*)"},
        {"authenticity verification", Def::zip110, Op::add, [] { authenticity_on = true; }, kSpecs,
         ARG_FILE_SPECS, R"(-! -xavextra.txt -a T:\ARC\TEST.ZIP T:\SRC\*.*)"},
        {"PKUNZIP 2.04 alone", Def::zip110, Op::extract, [] { cfg().pkunzip_version = 204; }, "A.TXT", ARG_NAME,
         R"(-) -+ -- -e T:\ARC\TEST.ZIP A.TXT)"},
        {"memory flags 'Y'", Def::zip204, Op::extract,
         [] { cfg().pkzip_memory_1 = cfg().pkzip_memory_3 = 'Y'; }, "A.TXT", ARG_NAME,
         R"(-- -e T:\ARC\TEST.ZIP A.TXT)"},
        {"volume flag on extract", Def::zip110, Op::extract, [] { volume_labels_on = true; }, "A.TXT", ARG_NAME,
         R"( -e -$ T:\ARC\TEST.ZIP A.TXT)"},
        {"pending volume switch", Def::arj, Op::add, [] { std::strcpy(pending_volume_switch, "-$ A"); }, "...",
         ARG_NAME, R"(a -e T:\ARC\TEST.ARJ ... -$ A)"},
        {"UC2 member version", Def::uc2, Op::del, [] { std::strcpy(pending_member_version, "3"); }, "A.TXT",
         ARG_NAME, R"(d T:\ARC\TEST.UC2 "A.TXT;3")"},
        {"several specifications", Def::arj, Op::add, [] {}, R"(T:\SRC\*.TXT  T:\SRC\*.DOC)", ARG_FILE_SPECS,
         R"(a -e T:\ARC\TEST.ARJ T:\SRC\*.TXT T:\SRC\*.DOC )"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both calls come before the row's own setting so that they cannot overwrite it. The
        // expected lines also rely on earlier settings being gone: the zip110 extract with the
        // volume flag shows no password, work drive or memory switches from the rows above it.
        use(k.def);
        set_context(k.op);
        // The work value points at the configuration field, set now.
        k.set();
        int cls = op_class(k.op);
        // The status is not checked here; a failed build shows up as a wrong text. The string
        // returned by archive_for is a temporary that lives until the call ends, so its c_str()
        // stays valid for the builder.
        build_command(archive_for(k.def).c_str(), cls == OP_CLASS_EXTRACT ? R"(T:\OUT\)" : nullptr, k.member, nullptr,
                      cls, k.form);
        EXPECT_EQ(command_line_text(), k.expected);
    }
    // The pending volume switch is taken once.
    EXPECT_EQ(pending_volume_switch[0], 0);
}

// The archive's own name is passed as it is, with or without an extension.
TEST_F(CommandBuilderTest, ExtensionlessArchiveKeepsItsName) {
    use(Def::arj);
    set_context(Op::test);
    // Nothing is appended to the name although ARJ is the selected definition. The form is left to
    // its default, as there is no member to interpret.
    build_command(R"(T:\A\ARCHIVE)", nullptr, nullptr, nullptr, OP_CLASS_OTHER);
    EXPECT_EQ(command_line_text(), R"(t T:\A\ARCHIVE )");
}

// A member name that starts like a switch or a list file is extracted
// under a pattern that matches it and nothing the archiver would read as
// one; on a delete the name is passed as it is (the adapters end the
// options before names).
TEST_F(CommandBuilderTest, NamesThatLookLikeSwitchesOrListsOnExtract) {
    // The directory has a field of its own because its first character matters too: "-R" with
    // "A.TXT" must come out as "?R/A.TXT".
    struct Case {
        Def def;
        Op op;
        const char* member;
        const char* dir;
        const char* expected;
    };
    // Just the first character is replaced, by the one-character wildcard "?": "-FOO.TXT" becomes
    // ?FOO.TXT and "@$Z.$" becomes ?$Z.$. The "?" alone causes no quoting; "?R/A.TXT" is quoted
    // for its slash. The delete row keeps "-RF" as it is, since a pattern there could match, and
    // remove, other members.
    const Case cases[] = {
        {Def::arj, Op::extract, "-FOO.TXT", nullptr, R"(e T:\ARC\TEST.ARJ ?FOO.TXT )"},
        {Def::zip110, Op::extract, "@FOO.TXT", nullptr, R"( -e T:\ARC\TEST.ZIP ?FOO.TXT)"},
        // The list file's own name is no exception for a member.
        {Def::zip110, Op::extract, "@$Z.$", nullptr, R"( -e T:\ARC\TEST.ZIP ?$Z.$)"},
        {Def::arj, Op::extract, "!LIST", nullptr, R"(e T:\ARC\TEST.ARJ ?LIST )"},
        {Def::arj, Op::extract, "A.TXT", "-R", R"(e T:\ARC\TEST.ARJ "?R/A.TXT" )"},
        {Def::zip_alt, Op::extract, "-RF", nullptr, R"(-C -j T:\ARC\TEST.ZIP ?RF )"},
        {Def::arj, Op::del, "-RF", nullptr, R"(d T:\ARC\TEST.ARJ -RF )"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        use(k.def);
        set_context(k.op);
        int cls = op_class(k.op);
        // The class decides whether a target directory is passed, so the delete row gets null
        // while the extract rows run in T:\OUT\.
        build_command(archive_for(k.def).c_str(), cls == OP_CLASS_EXTRACT ? R"(T:\OUT\)" : nullptr, k.member, k.dir, cls);
        EXPECT_EQ(command_line_text(), k.expected);
    }
}

// What a hostile member name holds stays inside one quoted word.
TEST_F(CommandBuilderTest, OutsideWordsAreQuoted) {
    // The rows share one definition and one operation, ARJ extract, so the expected lines differ
    // in the last word and nowhere else.
    struct Case {
        const char* member;
        const char* dir;
        const char* expected;
    };
    // A quote inside a name is doubled, so say"hi becomes "say""hi". Runs of blanks survive,
    // unlike those between file specifications. When a directory is present the whole path is
    // quoted as one word, and a backslash in it turns into "/": OLD~1\X gives
    // "OLD~1/X/READ-ME.$$$".
    const Case cases[] = {
        {"a|touch", nullptr, R"(e T:\ARC\TEST.ARJ "a|touch" )"},
        {"x>file", nullptr, R"(e T:\ARC\TEST.ARJ "x>file" )"},
        {"<in", nullptr, R"(e T:\ARC\TEST.ARJ "<in" )"},
        {"a b.txt", nullptr, R"(e T:\ARC\TEST.ARJ "a b.txt" )"},
        {"a  b", nullptr, R"(e T:\ARC\TEST.ARJ "a  b" )"},
        {"say\"hi", nullptr, R"(e T:\ARC\TEST.ARJ "say""hi" )"},
        {"%PATH%", nullptr, R"(e T:\ARC\TEST.ARJ "%PATH%" )"},
        {"a;id>p", nullptr, R"(e T:\ARC\TEST.ARJ "a;id>p" )"},
        {"c.txt", "d i|r", R"(e T:\ARC\TEST.ARJ "d i|r/c.txt" )"},
        // Plain DOS names keep their look.
        {"READ-ME.$$$", nullptr, R"(e T:\ARC\TEST.ARJ READ-ME.$$$ )"},
        {"READ-ME.$$$", "OLD~1\\X", R"(e T:\ARC\TEST.ARJ "OLD~1/X/READ-ME.$$$" )"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.member);
        // The definition and context are set again for each row, so every name starts from the
        // same state.
        use(Def::arj);
        set_context(Op::extract);
        build_command(R"(T:\ARC\TEST.ARJ)", R"(T:\OUT\)", k.member, k.dir, OP_CLASS_EXTRACT);
        EXPECT_EQ(command_line_text(), k.expected);
        // The command processor and EXEC read it back as that one word.
        std::vector<std::string> words = pc::command_word_texts(command_line_text());
        // The three words are the command "e", the archive and the member. This one is an ASSERT
        // because words[2] is read next and would be out of range if the line split into fewer
        // words.
        ASSERT_EQ(words.size(), 3u);
        // Compared with member_path, not with the quoted text: after parsing, the quotes are gone
        // and the doubled quote is single again.
        EXPECT_EQ(words[2], member_path(k.dir, k.member));
    }
}

// Line ends get a status of their own instead of being quoted like blanks or "|". One call puts
// "\n" in the member and the other "\r" in the directory, so both arguments and both characters
// are covered.
TEST_F(CommandBuilderTest, LineEndsInANameAreRefused) {
    use(Def::arj);
    set_context(Op::del);
    EXPECT_EQ(build_command(R"(T:\ARC\TEST.ARJ)", nullptr, "A\nB", nullptr, OP_CLASS_ADD), BUILD_LINE_END);
    EXPECT_EQ(build_command(R"(T:\ARC\TEST.ARJ)", nullptr, "A.TXT", "S\rT", OP_CLASS_ADD), BUILD_LINE_END);
}

TEST_F(CommandBuilderTest, MissingRunDirectoryIsReported) {
    use(Def::arj);
    set_context(Op::extract);
    EXPECT_EQ(build_command(R"(T:\ARC\TEST.ARJ)", R"(T:\NONE\)", "A.TXT", nullptr, OP_CLASS_EXTRACT),
              BUILD_NO_RUN_DIR);
    EXPECT_EQ(cwd(), R"(T:\HERE)");
}

// The Windows-compressed file expands to the name the user completes.
TEST_F(CommandBuilderTest, WindowsLineAsksForTheReplacementCharacter) {
    use(Def::windows);
    std::string title, prompt;
    // The keys have to be queued before build_command is called, because the builder prompts and
    // reads them while it runs. The callback captures title and prompt by reference, so they are
    // filled in during that call and can be compared once it returns.
    KeyScript keys;
    keys.then([&] {
            // The last argument is the length of the text to read: the title has 47 characters and
            // the prompt 17. If either wording changes, its number has to change with it.
            title = text(5, 16, 47);
            prompt = text(6, 2, 17);
        })
        .text("_")
        .text("T");
    // Two characters are queued, "_" and then "T", and the expanded name contains the "T":
    // SETUP.TX_ becomes SETUP.TXT, placed under the target directory.
    EXPECT_EQ(build_command(R"(T:\ARC\SETUP.TX_)", R"(T:\OUT\)", "SETUP.TX_", nullptr, OP_CLASS_EXTRACT), BUILD_OK);
    EXPECT_EQ(title, "[ENTER REPLACEMENT CHARACTER FOR _ IN FILENAME]");
    EXPECT_EQ(prompt, "REPLACEMENT CHAR:");
    EXPECT_EQ(command_line_text(), R"(T:\ARC\SETUP.TX_ T:\OUT\SETUP.TXT)");
    // No run directory is entered: the line names its target.
    EXPECT_EQ(cwd(), R"(T:\HERE)");

    // Each build prompts anew and needs its own script. With no target directory the expanded name
    // stands alone, and just the final "_" is replaced, so A_B.TX_ keeps its first one. The typed
    // "|" then makes the name a quoted word.
    KeyScript more;
    more.text("|");
    build_command(R"(T:\ARC\A_B.TX_)", nullptr, "A_B.TX_", nullptr, OP_CLASS_EXTRACT);
    EXPECT_EQ(command_line_text(), R"(T:\ARC\A_B.TX_ "A_B.TX|")");

    // Leaving the prompt with Escape has to be told apart from a failed build, so it returns its
    // own status.
    KeyScript esc;
    esc.key(KEY_ESC);
    EXPECT_EQ(build_command(R"(T:\ARC\SETUP.TX_)", nullptr, "SETUP.TX_", nullptr, OP_CLASS_EXTRACT),
              BUILD_CANCELLED);
}

}  // namespace
