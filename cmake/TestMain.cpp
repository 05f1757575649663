// Entry of every test binary: runs headless unless told otherwise, so tests behave the
// same from CTest and by hand.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("LUMO_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The software GL driver otherwise keeps a pool of worker threads and a shader-cache
    // writer alive until exit, where the leak checker has to stop every one of them; on a
    // busy machine that has crashed the checker after all tests had passed. Drawing in the
    // calling thread gives the same pictures, and tests leave no cache in the home folder.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("LUMO_SOURCE_DIR", LUMO_SOURCE_DIR, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
