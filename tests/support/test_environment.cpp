// Settings every test program runs with, whoever starts it.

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

}  // namespace
