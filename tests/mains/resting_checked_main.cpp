// The main of the test programs that play stages: every test runs with the resting check
// standing (a resting character that changes fails the test).
#include <gtest/gtest.h>

#include "support/resting_check.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wftest::CheckRestingInEveryTest();
    return RUN_ALL_TESTS();
}
