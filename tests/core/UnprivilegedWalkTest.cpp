// What the walk leaves alone. ctest also runs these cases as an unprivileged user
// (tests/run-unprivileged.sh), who may not even look into much of the system.

#include "engine/Progress.h"
#include "engine/SearchMethods.h"
#include "engine/SearchOptions.h"
#include "engine/UsePropertyFile.h"
#include "filter/SearchFilter.h"
#include "fixtures/TempTree.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ts {
namespace {

using TPaths = std::vector<std::string>;

// Unlike the other fixture, Collect takes and returns full paths and reports progress nowhere.
class UnprivilegedWalkTest : public testing::Test {
protected:
    // Full paths in sorted order.
    TPaths Collect(const TPaths& included)
    {
        TMethodSet methods;
        methods.Include(smContent);
        list_.SetRequest(methods, included, false, "", {});
        list_.Collect(nullptr, TNullProgress::Instance());
        TPaths paths;
        for (std::int32_t i = 0; i < list_.Count(); ++i)
            paths.push_back(list_.FullPath(i));
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    TSearchFilter filter_;
    TSearchOptions options_;
    TUseFileList list_{filter_, options_};
};

// A listening socket's entry in the file system.
void Socket(const std::string& path)
{
    // A descriptor that is not inherited by any child process.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating null that strcpy writes, hence strictly less.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    // bind creates the socket's entry in the file system; it stays there after close, which is all
    // the test needs.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    close(fd);
}

TEST_F(UnprivilegedWalkTest, TakesNoLinkAndNoSpecialFile)
{
    struct TCase {
        const char* Label;
        std::function<void(test::TempTree&)> Make;
    };
    // Each case adds one link or special file to the same small tree. The expected result never
    // changes, so the walk must neither follow a link, which would loop for "LinkUpwards" and
    // "LinkToItself", nor take a pipe or socket.
    const std::vector<TCase> cases = {
        {"LinkToFile", [](test::TempTree& t) { t.Symlink(t.Path("real.txt"), "link"); }},
        {"LinkToFolder", [](test::TempTree& t) { t.Symlink(t.Path("dir"), "link"); }},
        {"LinkUpwards", [](test::TempTree& t) { t.Symlink("..", "dir/loop"); }},
        {"LinkToItself", [](test::TempTree& t) { t.Symlink("self", "self"); }},
        {"DanglingLink", [](test::TempTree& t) { t.Symlink(t.Path("nowhere"), "link"); }},
        {"LinkOutOfTheTree", [](test::TempTree& t) { t.Symlink("/etc", "link"); }},
        {"LinkToASystemFolder", [](test::TempTree& t) { t.Symlink("/proc/self", "link"); }},
        {"LinkToADevice", [](test::TempTree& t) { t.Symlink("/dev/null", "link"); }},
        {"NamedPipe", [](test::TempTree& t) { t.Fifo("dir/pipe"); }},
        {"Socket", [](test::TempTree& t) { Socket(t.Path("dir/socket")); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // A fresh tree per case keeps one case's extra entry out of the next.
        test::TempTree tree;
        tree.File("real.txt", "real");
        tree.File("dir/inner.txt", "inner");
        c.Make(tree);
        EXPECT_EQ(Collect({tree.Root()}), (TPaths{tree.Path("dir/inner.txt"), tree.Path("real.txt")}));
    }
}

TEST_F(UnprivilegedWalkTest, SystemFoldersAreNotWalked)
{
    // Both with and without a trailing slash, each such folder searched directly yields nothing.
    for (const char* folder : {"/proc", "/proc/", "/sys/", "/dev/", "/dev", "/run/"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(Collect({folder}), TPaths{});
    }
    // Only the folders themselves: one of these names further down is walked.
    test::TempTree tree;
    tree.File("proc/a.txt", "a");
    tree.File("run/b.txt", "b");
    // Folders named like system folders but inside the tree are walked normally.
    EXPECT_EQ(Collect({tree.Root()}), (TPaths{tree.Path("proc/a.txt"), tree.Path("run/b.txt")}));
}

} // namespace
} // namespace ts
