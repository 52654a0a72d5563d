// The command processor over MS-DOS EXEC, and the way out through terminate, on a machine whose
// host records the programs it is asked to start.
#include "screen/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/command_line.h"
#include "screen/text.h"
#include "support/test_machine.h"

namespace game {
namespace {

using pc98::testing::memory_row;

// Runs command lines through run_command against a host that records the program name and its
// arguments and hands back a chosen status. The Command fixture joins that host to a machine and
// makes the machine current, since the functions under test take no machine argument. A status
// travels from ExecHost::exec back through run_command, while the tests that end the program read
// theirs from exit_status_of. The splitting rules are also checked directly on split_command_line,
// which needs no machine.
struct Started {
    std::string name;
    std::vector<std::string> args;
};

// Starts nothing; answers with `status` for the program named "kavel2" and -1 for any other.
class ExecHost : public pc98::host::HeadlessHost {
public:
    ExecHost() : HeadlessHost(pc98::host::HeadlessOptions{}) {}
    int exec(pc98::Machine& m, std::string_view name, const std::vector<std::string>& args) override {
        started.push_back({std::string(name), args});
        // Set from inside exec, so the machine is already closed when run_command gets control
        // back from the child.
        if (close_during) m.state().closed = 1;
        return name == "kavel2" ? status : -1;
    }
    std::vector<Started> started;
    int status = 0;
    bool close_during = false;
};

class Command : public ::testing::Test {
protected:
    Command() : machine_(pc98::MachineConfig{}, host_) { pc98::set_current_machine(&machine_); }
    // The current machine is cleared in the destructor body, before the members go, so no pointer
    // to a dead machine outlives a test.
    ~Command() override { pc98::set_current_machine(nullptr); }
    // Declared before machine_, whose constructor takes it: members are built in this order and
    // destroyed in reverse, so the host outlives the machine.
    ExecHost host_;
    pc98::Machine machine_;
};

TEST_F(Command, TheFirstWordIsTheProgramAndTheRestItsArguments) {
    struct Case {
        const char* line;
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"kavel2 yokoku.scr 1 0 1 20 1 4", "kavel2", {"yokoku.scr", "1", "0", "1", "20", "1", "4"}},
        {"kavel2 staff.scr 1 0 1 17 1 6 ", "kavel2", {"staff.scr", "1", "0", "1", "17", "1", "6"}},
        {"  kavel2,a;b\t\"c d\"", "kavel2", {"a", "b", "c d"}},
        {"kavel2", "kavel2", {}},
    };
    for (const Case& c : cases) {
        // One host serves all the cases, so without this started[0] would still be the first
        // case's program.
        host_.started.clear();
        EXPECT_EQ(run_command(c.line), 0) << c.line;
        ASSERT_EQ(host_.started.size(), 1u) << c.line;
        EXPECT_EQ(host_.started[0].name, c.name) << c.line;
        EXPECT_EQ(host_.started[0].args, c.args) << c.line;
    }
}

TEST_F(Command, TheChildsExitStatusComesBackWhole) {
    // 255 has to stay 255: -1 is the answer for a program that could not be started.
    for (int status : {0, 1, 3, 255}) {
        host_.status = status;
        EXPECT_EQ(run_command("kavel2 x"), status);
    }
}

TEST_F(Command, AProgramThatCannotBeStartedIsReportedOnTheLastRow) {
    EXPECT_EQ(run_command("kavel3 yokoku.scr"), -1);
    EXPECT_EQ(memory_row(machine_, 24), "Bad command or file name");
    // The row is blanked so that the second check can pass only if the blank line prints the
    // message again.
    text_clear_rect(0, 24, 79, 24);
    EXPECT_EQ(run_command("   "), -1);
    EXPECT_TRUE(host_.started.size() == 1) << "an empty line starts nothing";
    EXPECT_EQ(memory_row(machine_, 24), "Bad command or file name");
}

TEST_F(Command, AWindowClosedWhileTheChildRanEndsTheParent) {
    host_.close_during = true;
    // The host answers 0 here, so the 1 can only come from the closed window, not from the child.
    EXPECT_EQ(pc98::testing::exit_status_of([] { run_command("kavel2 x"); }), 1);
}

TEST_F(Command, TerminateUnwindsWithItsStatus) {
    struct Witness {
        // A reference to a flag outside the lambda, because the Witness itself is gone when the
        // test looks.
        bool& gone;
        ~Witness() { gone = true; }
    };
    bool gone = false;
    const auto status = pc98::testing::exit_status_of([&] {
        Witness w{gone};
        end_program(42);
    });
    EXPECT_EQ(status, 42);
    EXPECT_TRUE(gone) << "the destructors on the way out ran";
}

TEST(CommandLine, SplitsAsMsDosDoes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Adjacent separators make no empty words, but a quoted nothing standing alone is one empty
    // word; attached to x it adds nothing.
    const Case cases[] = {
        {"", {}},
        {" a  b ", {"a", "b"}},
        {"a,b;c\td\r\n", {"a", "b", "c", "d"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"\"", {"x"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(pc98::split_command_line(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace game
