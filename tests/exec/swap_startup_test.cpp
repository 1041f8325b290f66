// Start-up hands the configuration's swap permissions to the executor, and
// asks it to make the directory current again after every child.
#include <gtest/gtest.h>

#include "exec/swap_state.h"
#include "startup_machine.h"

class SwapStartupTest : public StartedMachine {};

TEST_F(SwapStartupTest, ConfigurationDecidesWhereTheImageMayGo) {
    struct Case {
        char to_ems, to_xms;
    } cases[] = {{'N', 'N'}, {'Y', 'N'}, {'N', 'Y'}, {'Y', 'Y'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.to_ems) + c.to_xms);
        ASSERT_TRUE(start({}, [&](ConfigBlock& b) {
            b.swap_to_ems = c.to_ems;
            b.swap_to_xms = c.to_xms;
        }));
        EXPECT_EQ(swap_state.ems_allowed, c.to_ems == 'Y');
        EXPECT_EQ(swap_state.xms_allowed, c.to_xms == 'Y');
        EXPECT_TRUE(swap_state.restore_directory);
        end_program();
    }
}
