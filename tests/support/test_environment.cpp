// Settings every test program runs with, whoever starts it.

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct CTestEnvironment {
    CTestEnvironment()
    {
        // An error box closes by itself: no test ever waits for a person.
        setenv("VORBIX_MESSAGE_BOX_TIMEOUT_MS", "1000", 0);
        // Sound goes nowhere unless a test listens for it itself.
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
};

const CTestEnvironment s_Environment;

// Death tests re-run their program instead of forking it: a fork copies
// the mutexes that the sound library's mixer thread and the GL driver's
// threads hold at that moment, and the child then waits on them for good.
class CDeathTestStyle : public ::testing::Environment {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

::testing::Environment* const s_pDeathTestStyle = ::testing::AddGlobalTestEnvironment(new CDeathTestStyle);

}  // namespace
