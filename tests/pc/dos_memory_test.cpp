#include "pc/dos/dos_memory.h"

#include <gtest/gtest.h>

#include "pc/host/backend.h"
#include "pc/machine.h"
#include "pc/clib/runtime.h"
#include "pc_fixture.h"

class DosMemoryTest : public PcTest {};

TEST_F(DosMemoryTest, AllocateFreeAndResizeKeepTheChainSound) {
    uint16_t before = dos_largest_free();
    uint16_t a = 0, b = 0;
    ASSERT_EQ(dos_alloc(0x100, a), 0);
    ASSERT_EQ(dos_alloc(0x200, b), 0);
    EXPECT_EQ(b, a + 0x101);
    EXPECT_EQ(mcb_at(a - 1)->owner, dos_get_psp());
    EXPECT_EQ(dos_largest_free(), before - 0x302);

    // Shrinking leaves a free block that a later allocation reuses.
    ASSERT_EQ(dos_resize(a, 0x80), 0);
    uint16_t c = 0;
    ASSERT_EQ(dos_alloc(0x40, c), 0);
    EXPECT_EQ(c, a + 0x81);

    // Growing into a block that is in use fails and reports the most it could be.
    uint16_t largest = 0;
    EXPECT_EQ(dos_resize(a, 0x100, &largest), DOSERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(largest, 0x80);

    EXPECT_EQ(dos_free(b), 0);
    EXPECT_EQ(dos_free(c), 0);
    EXPECT_EQ(dos_free(a), 0);
    EXPECT_TRUE(pc::mcb_chain_valid());
    EXPECT_EQ(dos_largest_free(), before);
}

TEST_F(DosMemoryTest, TooLargeAnAllocationReportsTheLargestBlock) {
    uint16_t seg = 0, largest = 0;
    EXPECT_EQ(dos_alloc(0xFFFF, seg, &largest), DOSERR_INSUFFICIENT_MEMORY);
    EXPECT_EQ(largest, dos_largest_free());
    EXPECT_GT(largest, 0x6000);   // most of 640 KB is free after TRUX is loaded
}

TEST_F(DosMemoryTest, BootLoadsTruxWithAnEnvironmentAndAPsp) {
    const pc::Process& p = pc::process();
    ASSERT_NE(p.psp_seg, 0);
    EXPECT_EQ(pc::rd16(pc::linear(p.psp_seg, 0x2C)), p.env_seg);
    EXPECT_EQ(mcb_at(p.psp_seg - 1)->size, pc::kImageParas);
    EXPECT_EQ(mcb_at(p.env_seg - 1)->owner, p.psp_seg);
    // The environment block is a list of strings ended by an empty one.
    const char* env = reinterpret_cast<const char*>(pc::at(p.env_seg, 0));
    EXPECT_STREQ(env, "PATH=");
}

class SmallMemoryTest : public PcTest {
    pc::Settings settings_for_test() override {
        pc::Settings s;
        s.conventional_kb = 256;
        return s;
    }
};

TEST_F(SmallMemoryTest, ConventionalMemorySizeIsASetting) {
    EXPECT_EQ(pc::rd16(pc::linear(pc::kBiosDataSeg, 0x13)), 256);
    uint32_t top_para = 256u * 64u;
    uint32_t used_to = pc::process().psp_seg + pc::kImageParas;
    EXPECT_EQ(dos_largest_free(), top_para - used_to - 1);
}

TEST(BootTest, AProgramTooBigForMemoryIsNotLoaded) {
    pc::Settings s;
    s.conventional_kb = 150;   // less than TRUX's image
    try {
        pc::boot_for_tests(s);
        FAIL() << "the program was loaded";
    } catch (const pc::ProcessExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_NE(pc::headless()->console_output.find("Program too big to fit in memory"), std::string::npos);
    pc::boot_for_tests();
}
