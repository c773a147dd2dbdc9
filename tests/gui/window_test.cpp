#include "support/window_fixture.h"

using namespace tarvosk;
using namespace tarvosk::test;

TEST_F(WindowTest, StartsCollapsed)
{
    EXPECT_EQ(window->outerHeightTwips(), 3225);
    EXPECT_EQ(window->cmdPATTER->text(), "6");
}
