// The module is found and answers through the engine's interface.

#include "media/MediaModule.h"

#include <gtest/gtest.h>

namespace ts {
namespace {

TEST(MediaModuleTest, EntryPointGivesTheReaders)
{
    EXPECT_NE(TwinSifterMediaReaders(), nullptr);
}

} // namespace
} // namespace ts
