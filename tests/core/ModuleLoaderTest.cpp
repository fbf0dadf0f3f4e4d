/*
 * Checks ModuleEntry against the C library: a known entry gives a non-null pointer, and an unknown
 * entry or module throws EModuleUnavailable whose text names what failed and each place tried.
 */
#include "engine/ModuleLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ts {
namespace {

// The C library stands in for a module that the loader's path finds.
TEST(ModuleEntryTest, FindsTheEntryOrNamesEveryPlaceTried)
{
    // MessageParts lists text the error must contain; an empty list means the call must succeed.
    struct TCase {
        const char* Module;
        const char* Entry;
        std::vector<std::string> MessageParts; // none: the entry is found
    };
    // The last case needs a failure for the bare name after a semicolon and for each of three
    // paths that end in the module's name.
    const std::vector<TCase> cases = {
        {"libc.so.6", "strlen", {}},
        {"libc.so.6", "TwinSifterNoSuchEntry",
         {"the module libc.so.6 cannot be loaded", "libc.so.6: no entry point TwinSifterNoSuchEntry"}},
        {"libtwinsifter-no-such-module.so", "Entry",
         {"the module libtwinsifter-no-such-module.so cannot be loaded", "/libtwinsifter-no-such-module.so:",
          "/../lib/libtwinsifter-no-such-module.so:", "/../lib/twinsifter/libtwinsifter-no-such-module.so:",
          "; libtwinsifter-no-such-module.so:"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Module) + " " + c.Entry);
        // Success and failure are each checked against the case, so an unexpected throw or an
        // unexpected success fails the test.
        try {
            EXPECT_NE(ModuleEntry(c.Module, c.Entry), nullptr);
            EXPECT_TRUE(c.MessageParts.empty());
        } catch (const EModuleUnavailable& error) {
            const std::string message = error.what();
            EXPECT_FALSE(c.MessageParts.empty()) << message;
            // Each part only has to appear somewhere in the message; the order of the parts is not
            // checked.
            for (const std::string& part : c.MessageParts)
                EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
        }
    }
}

} // namespace
} // namespace ts
