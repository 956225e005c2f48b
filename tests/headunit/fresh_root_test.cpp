// The fresh device roots of servers started without --root: a server killed with SIGKILL cannot
// remove its own, and the next server removes it; the root of a server that lives, and a folder
// that merely looks like a root, are never touched.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "headunit_fixture.h"
#include "platform/display_socket.h"
#include "platform/temporary_folder.h"

namespace headunit_testing {
namespace {

namespace fs = std::filesystem;

class FreshRootTest : public HeadUnitTest {
protected:
    void SetUp() override {
        HeadUnitTest::SetUp();
        temp = platform::TemporaryFolder::Make("fresh-roots");
        ASSERT_TRUE(temp.has_value());
    }
    void TearDown() override {
        for (auto& [name, process] : servers) {
            if (process.pid != 0 && !WaitExit(process, 0)) {
                kill(process.pid, SIGKILL);
                WaitExit(process);
            }
        }
        HeadUnitTest::TearDown();
    }

    // A server whose root is fresh, made in this test's temporary folder; true when it answers.
    bool Serve(const std::string& name) {
        const std::string runtimeFolder = temp->Path() + "/run-" + name;
        if (mkdir(runtimeFolder.c_str(), 0700) != 0) {
            return false;
        }
        auto process = Spawn({HEADUNIT_PROGRAM, "serve", "--headless", "--no-install", "--no-disk",
                              "--runtime", runtimeFolder},
                             runtimeFolder + ".out", {"TMPDIR=" + temp->Path()});
        if (!process) {
            return false;
        }
        servers[name] = *process;
        const std::string socketPath = runtimeFolder + "/" + platform::display::kSocketName;
        return WaitUntil([&] {
            std::string error;
            return headunit::ControlClient::Connect(socketPath, error).has_value();
        });
    }
    bool End(const std::string& name, int signal) {
        Process& process = servers[name];
        kill(process.pid, signal);
        const bool ended = WaitExit(process).has_value();
        process.pid = 0;
        return ended;
    }
    // The names in the temporary folder that belong to the fresh roots.
    std::set<std::string> RootNames() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp->Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("headunit-root-", 0) == 0) {
                names.insert(name);
            }
        }
        return names;
    }
    // The one root (folder and lock) that appeared since `before`.
    std::set<std::string> NewSince(const std::set<std::string>& before) const {
        std::set<std::string> added;
        for (const std::string& name : RootNames()) {
            if (before.count(name) == 0) {
                added.insert(name);
            }
        }
        return added;
    }

    std::optional<platform::TemporaryFolder> temp;
    std::map<std::string, Process> servers;
};

TEST_F(FreshRootTest, TheNextServerRemovesTheRootsOfKilledServersOnly) {
    // An older run's folder without a lock stays; a lock whose folder is gone is swept.
    const std::string lockless = "headunit-root-before";
    fs::create_directory(temp->Path() + "/" + lockless);
    std::ofstream(temp->Path() + "/headunit-root-orphan.lock").put('\n');
    const std::set<std::string> planted = RootNames();

    ASSERT_TRUE(Serve("a"));
    const std::set<std::string> rootA = NewSince(planted);
    ASSERT_EQ(rootA.size(), 2u) << "a folder and its lock";
    ASSERT_TRUE(End("a", SIGKILL));
    EXPECT_EQ(NewSince(planted), rootA) << "a killed server leaves its root";

    ASSERT_TRUE(Serve("b"));
    const std::set<std::string> rootB = NewSince({lockless});
    EXPECT_EQ(rootB.size(), 2u) << "only b's root beside the lockless folder";
    for (const std::string& name : rootA) {
        EXPECT_EQ(rootB.count(name), 0u) << name;
    }
    EXPECT_EQ(RootNames().count(lockless), 1u);

    // A server starting while b lives leaves b's root alone.
    ASSERT_TRUE(Serve("c"));
    const std::set<std::string> withC = RootNames();
    for (const std::string& name : rootB) {
        EXPECT_EQ(withC.count(name), 1u) << name;
    }
    EXPECT_EQ(withC.size(), 5u) << "b's, c's and the lockless folder";

    ASSERT_TRUE(End("b", SIGTERM));
    ASSERT_TRUE(End("c", SIGTERM));
    EXPECT_EQ(RootNames(), std::set<std::string>{lockless}) << "each removes its own at its end";
}

} // namespace
} // namespace headunit_testing
