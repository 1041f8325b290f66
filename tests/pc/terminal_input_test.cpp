/*
 * Feeds byte strings a terminal can send to pc::term_decode and checks the PC key codes, shift
 * flags and byte counts that come back. One table pairs a sequence with a single expected key, and
 * a second holds runs of sequences mixed with input that yields no key. Both go through a helper
 * that decodes with the final flag set and moves on by the returned count. The remaining tests
 * call the decoder directly, to check that it waits for unfinished sequences, fills in a mouse
 * report and keeps its count within the input.
 */
#include "pc/host/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios/keyboard.h"

namespace {

using pc::TermEvent;
using pc::TermEventKind;

// Flags that are or-ed together in the tables: C | S is a key pressed with both Ctrl and Shift.
constexpr uint8_t S = SHIFT_LEFT, C = SHIFT_CTRL, A = SHIFT_ALT;

// The high byte of key is the scan code and the low byte the character: 0x1E61 is scan code 1Eh
// with 'a' (61h). A key without a character has 0 there, as F1 does with 0x3B00.
struct Key {
    uint16_t key;
    uint8_t shift;
    // EXPECT_EQ needs this both for a single Key and for whole vectors of them.
    bool operator==(const Key&) const = default;
};
// GoogleTest uses this to print a failing key as 3B00/00 instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& o, const Key& k) {
    char buf[32];
    snprintf(buf, sizeof buf, "%04X/%02X", k.key, k.shift);
    return o << buf;
}

// Decodes a whole byte string, as the back-end does once the escape
// timeout has passed.
std::vector<Key> decode_all(const std::string& bytes) {
    std::vector<Key> keys;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = bytes.size(), pos = 0;
    while (pos < n) {
        TermEvent ev;
        // The true says that no more bytes will come, so a lone ESC is decoded as the Esc key
        // instead of being held back.
        size_t used = pc::term_decode(p + pos, n - pos, true, ev);
        EXPECT_GT(used, 0u);
        // EXPECT_GT only records the failure and goes on; without this break a count of 0 would
        // repeat the loop forever.
        if (used == 0) break;
        EXPECT_LE(used, n - pos);
        pos += used;
        // Other events use up their bytes but leave no entry, so a row of pure noise can expect an
        // empty list.
        if (ev.kind == TermEventKind::Key) keys.push_back({ev.key, ev.shift});
    }
    return keys;
}

struct Case {
    const char* bytes;
    uint16_t key;
    uint8_t shift;
};

// One key per sequence, as xterm-256color and screen/tmux send them.
const Case kSingleKeys[] = {
    // printable keys and their scan codes
    {"a", 0x1E61, 0}, {"A", 0x1E41, S}, {"z", 0x2C7A, 0}, {"q", 0x1071, 0}, {"m", 0x326D, 0},
    {"1", 0x0231, 0}, {"0", 0x0B30, 0}, {"!", 0x0221, S}, {" ", 0x3920, 0}, {"/", 0x352F, 0},
    {"?", 0x353F, S}, {"`", 0x2960, 0}, {"\\", 0x2B5C, 0}, {"|", 0x2B7C, S}, {"=", 0x0D3D, 0},
    // control keys
    {"\r", 0x1C0D, 0}, {"\x1b", 0x011B, 0}, {"\t", 0x0F09, 0}, {"\x7f", 0x0E08, 0}, {"\b", 0x0E08, 0},
    {"\n", 0x1C0A, C}, {"", 0x3920, C},  // "" stands for a NUL byte
    {"\x01", 0x1E01, C}, {"\x11", 0x1011, C}, {"\x1a", 0x2C1a, C}, {"\x18", 0x2D18, C},
    {"\x03", 0x2E03, C}, {"\x1d", 0x1B1D, C}, {"\x1c", 0x2B1C, C},
    // Shift-Tab
    {"\x1b[Z", 0x0F00, S},
    // F1-F12, xterm and screen
    {"\x1bOP", 0x3B00, 0}, {"\x1bOQ", 0x3C00, 0}, {"\x1bOR", 0x3D00, 0}, {"\x1bOS", 0x3E00, 0},
    {"\x1b[15~", 0x3F00, 0}, {"\x1b[17~", 0x4000, 0}, {"\x1b[18~", 0x4100, 0}, {"\x1b[19~", 0x4200, 0},
    {"\x1b[20~", 0x4300, 0}, {"\x1b[21~", 0x4400, 0}, {"\x1b[23~", 0x8500, 0}, {"\x1b[24~", 0x8600, 0},
    // rxvt and the Linux console
    {"\x1b[11~", 0x3B00, 0}, {"\x1b[14~", 0x3E00, 0}, {"\x1b[[A", 0x3B00, 0}, {"\x1b[[E", 0x3F00, 0},
    // with modifiers
    {"\x1b[1;2P", 0x5400, S}, {"\x1b[1;5Q", 0x5F00, C}, {"\x1b[1;3R", 0x6A00, A},
    {"\x1b[15;2~", 0x5800, S}, {"\x1b[21;5~", 0x6700, C}, {"\x1b[21;3~", 0x7100, A},
    {"\x1b[23;2~", 0x8700, S}, {"\x1b[24;2~", 0x8800, S}, {"\x1b[23;5~", 0x8900, C},
    {"\x1b[24;5~", 0x8A00, C}, {"\x1b[23;3~", 0x8B00, A}, {"\x1b[24;3~", 0x8C00, A},
    {"\x1b[1;7P", 0x6800, C | A}, {"\x1b[1;6S", 0x6100, C | S}, {"\x1bO2P", 0x5400, S},
    {"\x1b[25~", 0x5600, S}, {"\x1b[34~", 0x5D00, S}, {"\x1b[11^", 0x5E00, C},
    // cursor and editing keys: normal, application and vt220 forms
    {"\x1b[A", 0x4800, 0}, {"\x1bOA", 0x4800, 0}, {"\x1b[B", 0x5000, 0}, {"\x1b[C", 0x4D00, 0},
    {"\x1b[D", 0x4B00, 0}, {"\x1b[H", 0x4700, 0}, {"\x1bOH", 0x4700, 0}, {"\x1b[F", 0x4F00, 0},
    {"\x1b[1~", 0x4700, 0}, {"\x1b[4~", 0x4F00, 0}, {"\x1b[7~", 0x4700, 0}, {"\x1b[8~", 0x4F00, 0},
    {"\x1b[2~", 0x5200, 0}, {"\x1b[3~", 0x5300, 0}, {"\x1b[5~", 0x4900, 0}, {"\x1b[6~", 0x5100, 0},
    {"\x1b[1;5D", 0x7300, C}, {"\x1b[1;5C", 0x7400, C}, {"\x1b[1;5F", 0x7500, C},
    {"\x1b[6;5~", 0x7600, C}, {"\x1b[1;5H", 0x7700, C}, {"\x1b[5;5~", 0x8400, C},
    {"\x1b[1;5A", 0x8D00, C}, {"\x1b[1;5B", 0x9100, C}, {"\x1b[2;5~", 0x9200, C},
    {"\x1b[3;5~", 0x9300, C}, {"\x1b[1;2A", 0x4800, S}, {"\x1b[1;3B", 0xA000, A},
    {"\x1b[4;5~", 0x7500, C}, {"\x1b[1;9A", 0x9800, A}, {"\x1bOd", 0x7300, C}, {"\x1b[a", 0x4800, S},
    // Alt with letters and digits: ESC prefix, meta bit, CSI u
    {"\x1bx", 0x2D00, A}, {"\x1bX", 0x2D00, A | S}, {"\x1bq", 0x1000, A}, {"\x1b" "1", 0x7800, A},
    {"\x1b" "9", 0x8000, A}, {"\x1b" "0", 0x8100, A}, {"\x1b-", 0x8200, A}, {"\x1b=", 0x8300, A},
    {"\xf8", 0x2D00, A}, {"\xb1", 0x7800, A}, {"\x1b\r", 0x1C00, A}, {"\x1b\x7f", 0x0E00, A},
    {"\x1b\x18", 0x2D00, A | C}, {"\x1b[120;3u", 0x2D00, A},
    // xterm's modifyOtherKeys: Ctrl-Enter, Ctrl-Space
    {"\x1b[27;5;13~", 0x1C0A, C}, {"\x1b[27;5;32~", 0x3920, C}, {"\x1b[27;2;9~", 0x0F00, S},
    // keypad in application mode
    {"\x1bOM", 0x1C0D, 0}, {"\x1bOp", 0x5230, 0}, {"\x1bOy", 0x4939, 0}, {"\x1bOk", 0x4E2B, 0},
    // typed Unicode becomes the code page character
    {"\xc3\xa9", 0x0082, 0}, {"\xe2\x95\x90", 0x00CD, 0},
};

TEST(TerminalInputTest, SingleKeys) {
    for (const auto& c : kSingleKeys) {
        std::string bytes = c.bytes;
        // A C string ends at its first NUL, so the empty entry is made into a one-byte string
        // here. Left empty, it would decode to no key at all.
        if (bytes.empty()) bytes = std::string(1, '\0');
        SCOPED_TRACE(testing::PrintToString(bytes));
        std::vector<Key> keys = decode_all(bytes);
        // This has to be an ASSERT, because keys[0] below must not be read from an empty vector.
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0], (Key{c.key, c.shift}));
    }
}

TEST(TerminalInputTest, SequencesInARowAndNoise) {
    struct Row {
        std::string bytes;
        std::vector<Key> keys;
    };
    // A literal is split where a hex digit follows a \x escape, since "\xaca" would be read as one
    // escape. In the X10 row the three bytes after ESC [ M, a space and two '!', belong to the
    // report, so only the 'b' after them is a key.
    const Row rows[] = {
        {"\x1b\x1b", {{0x011B, 0}, {0x011B, 0}}},                       // Esc twice, not Alt-Esc
        {"\x1bOP\x1b[A" "ab", {{0x3B00, 0}, {0x4800, 0}, {0x1E61, 0}, {0x3062, 0}}},
        {"\x1b[200~hi\x1b[201~", {{0x2368, 0}, {0x1769, 0}}},             // paste marks vanish
        {"\x1b[<0;10;5M\x1b[<0;10;5mz", {{0x2C7A, 0}}},                   // mouse is not a key
        {"\x1b[I\x1b[O\x1b[?1;2cq", {{0x1071, 0}}},                       // focus, device reply
        {"\x1b[99~\x1b[1;5Jq", {{0x1071, 0}}},                            // unknown keys
        {"\x1b[", {{0x1A00, A}}},                                          // cut short: Alt-[
        {"\x1bO", {{0x1800, A | S}}},
        {"\x1b[1;5\x03", {{0x2E03, C}}},                                  // control byte breaks in
        {"\xe2\x82\xac" "a", {{0x1E61, 0}}},                               // no such character
        {"\x1b[M !!b", {{0x3062, 0}}},                                     // X10 mouse report
        {std::string("\x1b[") + std::string(100, '1'), {}},               // endless parameters
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.bytes));
        // Whole lists are compared, so a lost key, an extra one or a wrong order fails as well as
        // a wrong code.
        EXPECT_EQ(decode_all(r.bytes), r.keys);
    }
}

TEST(TerminalInputTest, WaitsForTheRestOfASequence) {
    // Prefixes of longer sequences take nothing until the timeout says final.
    for (std::string prefix : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x95",
                               "\x1b\xc3", "\x1b[<0;1", "\x1b[M "}) {
        SCOPED_TRACE(testing::PrintToString(prefix));
        TermEvent ev;
        const auto* p = reinterpret_cast<const uint8_t*>(prefix.data());
        // A count of 0 tells the caller to keep the bytes and try again when more have arrived.
        EXPECT_EQ(pc::term_decode(p, prefix.size(), false, ev), 0u);
        // With final set the same bytes have to be used up at least in part, or a loop such as the
        // one in decode_all could not advance.
        EXPECT_GT(pc::term_decode(p, prefix.size(), true, ev), 0u);
    }
    TermEvent ev;
    // With no bytes the answer is 0 even when final is set, and the null pointer must not be read.
    EXPECT_EQ(pc::term_decode(nullptr, 0, true, ev), 0u);
}

TEST(TerminalInputTest, MouseReport) {
    // The fields are button, column and row, and the closing letter gives the direction: 'm' for a
    // release, 'M' for a press. Column 71 and row 24 are expected just as sent, not counted from
    // 0. The sequence is complete, so it must decode without the final flag.
    std::string b = "\x1b[<2;71;24m";
    TermEvent ev;
    EXPECT_EQ(pc::term_decode(reinterpret_cast<const uint8_t*>(b.data()), b.size(), false, ev), b.size());
    EXPECT_EQ(ev.kind, TermEventKind::Mouse);
    EXPECT_EQ(ev.mouse_button, 2);
    EXPECT_EQ(ev.mouse_col, 71);
    EXPECT_EQ(ev.mouse_row, 24);
    EXPECT_FALSE(ev.mouse_press);
}

// Every prefix of every input decodes without reading past its end.
TEST(TerminalInputTest, NeverReadsPastTheEnd) {
    std::vector<std::string> inputs;
    for (const auto& c : kSingleKeys) inputs.emplace_back(*c.bytes ? std::string(c.bytes) : std::string(1, '\0'));
    // Several sequences back to back, then bytes that are not valid UTF-8, so the prefixes below
    // also end in the middle of a later sequence.
    inputs.push_back("\x1b[<0;10;5M\x1b[27;5;13~\x1b[[B\x1bO5P\xff\xfe\x80");
    for (const auto& in : inputs) {
        for (size_t len = 1; len <= in.size(); ++len) {
            // The bytes are copied to a vector of just this length, so that a memory checker can
            // notice a read beyond them. In a std::string the terminating NUL would follow and
            // could hide a read one too far. The test itself checks only the returned counts.
            std::vector<uint8_t> exact(in.begin(), in.begin() + static_cast<long>(len));
            for (bool final : {false, true}) {
                size_t pos = 0;
                while (pos < exact.size()) {
                    TermEvent ev;
                    size_t used = pc::term_decode(exact.data() + pos, exact.size() - pos, final, ev);
                    ASSERT_LE(used, exact.size() - pos);
                    // Here 0 is accepted for both values of final; that a final call makes
                    // progress is checked by the tests above.
                    if (used == 0) break;
                    pos += used;
                }
            }
        }
    }
}

}  // namespace
