// Starts that cannot go on say why where the person sees it and end with status 1: a
// report file that cannot be written, no display to open the window on. A program that
// has closed gives the process its signals back: Ctrl-C ends a test program after a whole
// run of the player, as it does before one. And the real program told to end while it
// sets up a stage of a quarter of a million characters ends with 0, as it does with its
// game thread held in a step no quit stops.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "player_harness.h"
#include "support/stage_harness.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildEnd {
    int status = 0;
    std::string out;  // what it wrote on stderr (and stdout, when asked)
};

// What a child wrote on stderr so far, seen after every read, with its process id.
using ChildWatch = std::function<void(pid_t pid, const std::string& out)>;

// Runs program with args in dir, with the environment of this process less the names
// in unset and with the entries of set added; collects its stderr until it ends and
// waits for it.
ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const fs::path& dir, const std::vector<std::string>& unset,
                  const std::vector<std::string>& set, const ChildWatch& watch = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool drop = false;
        for (const std::string& name : unset) drop = drop || entry.rfind(name + "=", 0) == 0;
        for (const std::string& s : set)
            drop = drop || entry.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = args;
    for (std::string& a : argCopy) argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildEnd end;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return end;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(dir.c_str()) != 0) _exit(120);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(121);
    }
    close(pipeFds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        end.out.append(buf, static_cast<size_t>(n));
        if (watch) watch(pid, end.out);
    }
    close(pipeFds[0]);
    while (waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

std::string ThisProgram() {
    return fs::read_symlink("/proc/self/exe").string();
}

std::string PlayerProgram() {
    return (fs::path(ThisProgram()).parent_path().parent_path() / "wrenfold").string();
}

TEST(StartUp, AReportFileThatCannotBeWrittenIsSaidOnStderrAndTheStartFails) {
    wftest::PlayerRun run;
    // A folder where the report file would go: it cannot be written, not even by root.
    fs::create_directory(run.Dir().Path() / "Report_Game.txt");
    testing::internal::CaptureStderr();
    const int status = run.Run("", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kFailedStart);
    EXPECT_EQ(run.Frames(), 0);
    EXPECT_NE(err.find("cannot write the report file"), std::string::npos) << err;
    EXPECT_NE(err.find("Report_Game.txt"), std::string::npos) << err;
}

// The real program started where no display can be reached (no DISPLAY, no
// WAYLAND_DISPLAY, no driver named): one line on stderr says so, and it ends with 1
// instead of playing on without a window.
TEST(StartUp, WithoutADisplayThePlayerSaysSoInOneLineAndEnds) {
    const fs::path player = PlayerProgram();
    ASSERT_TRUE(fs::exists(player)) << player << " is built with the tests";
    wftest::TempDir game;
    const ChildEnd end =
        RunChild(player.string(), {}, game.Path(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                 {"SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + game.Path().string(),
                  // The display libraries keep what they allocate for the process's life.
                  "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(WIFEXITED(end.status)) << end.out;
    EXPECT_EQ(WEXITSTATUS(end.status), kFailedStart) << end.out;
    std::string line = end.out;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    EXPECT_EQ(line.find('\n'), std::string::npos) << "more than one line:\n" << end.out;
    EXPECT_NE(line.find("no display can be reached"), std::string::npos) << end.out;
    EXPECT_NE(line.find("SDL_VIDEODRIVER=dummy"), std::string::npos) << end.out;
}

// Runs `program` (the player, or a program on the player's own main) in a game folder on
// `stage`, started from the command line under the dummy drivers with the debug lines on,
// and sends it SIGTERM once its stderr holds `line`; `signalled` says whether it was sent.
ChildEnd SigtermOnceSaid(const fs::path& program, const wftest::StageSpec& stage,
                         const std::string& line, bool& signalled) {
    wftest::PlayerRun game;
    const std::vector<uint8_t> bytes = wftest::WriteStage(stage);
    std::ofstream(game.GameFile("data\\stg4\\Crowd.stg4_000"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    signalled = false;
    return RunChild(
        program.string(), {"data\\stg4\\Crowd.stg4"}, game.Dir().Path(), {},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "WRENFOLD_DEBUG=1",
         "XDG_RUNTIME_DIR=" + game.Dir().Path().string(), "ASAN_OPTIONS=detect_leaks=0"},
        [&](pid_t pid, const std::string& out) {
            if (!signalled && out.find(line) != std::string::npos)
                signalled = kill(pid, SIGTERM) == 0;
        });
}

// SIGTERM as soon as the player says (a debug line) that it sets up the stage: 1,024
// placements of 256 characters each. The close must not wait for the set-up, nor pull
// the stage from under it: the program ends with 0, not by a signal.
TEST(StartUp, SigtermWhileALargeStageIsSetUpEndsWithZero) {
    ASSERT_TRUE(fs::exists(PlayerProgram())) << "built with the tests";
    wftest::StageSpec spec = wftest::StoredStage(200, 30, 2, 28);
    for (int i = 0; i < 1024; ++i)
        wftest::StoredChara(spec, static_cast<int16_t>(4 + i % 190), 28, 10).values["copies"] = 255;
    bool signalled = false;
    const ChildEnd end =
        SigtermOnceSaid(PlayerProgram(), spec, "setting up 262144 placed characters", signalled);
    EXPECT_TRUE(signalled) << end.out;
    ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status << "\n" << end.out;
    EXPECT_EQ(WEXITSTATUS(end.status), 0) << end.out;
}

// The player's own main with its game thread held in the stage's set-up, in a step no quit
// stops (tests/player/held_in_set_up.cpp): SIGTERM still ends the process, with 0, once the
// close has waited its time for the game thread, and the program's globals are not torn
// down under the held thread (the held program ends with 3 when they would be).
TEST(StartUp, SigtermWithTheGameThreadHeldInAStepEndsTheProcessWithZero) {
    const fs::path held = fs::path(PlayerProgram()).parent_path() / "wrenfold_held";
    ASSERT_TRUE(fs::exists(held)) << "built with the tests";
    wftest::StageSpec spec = wftest::StoredStage(20, 15, 2, 12);
    wftest::StoredChara(spec, 8, 12, 5);
    bool signalled = false;
    const ChildEnd end =
        SigtermOnceSaid(held, spec, "the game thread is held in stage set-up", signalled);
    EXPECT_TRUE(signalled) << end.out;
    ASSERT_TRUE(WIFEXITED(end.status)) << "status " << end.status << "\n" << end.out;
    EXPECT_EQ(WEXITSTATUS(end.status), 0) << end.out;
}

constexpr const char* kSignalChild = "WRENFOLD_TEST_SIGNAL_CHILD";

// In the child: a whole run of the player, then the signal to itself, which must end the
// process as it would have before the run. Reaching the end of the test means the
// player's handlers were left behind.
void WholeRunThenSignal(int signal) {
    {
        wftest::PlayerRun run;
        ASSERT_EQ(run.Run("", 5), 0);
    }
    raise(signal);
    ADD_FAILURE() << "still running after signal " << signal;
}

TEST(StartUp, AfterAWholeRunCtrlCAndSigtermEndTheProgram) {
    if (const char* child = std::getenv(kSignalChild)) {
        WholeRunThenSignal(std::atoi(child));
        return;
    }
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        wftest::TempDir dir;
        const ChildEnd end = RunChild(
            ThisProgram(), {"--gtest_filter=StartUp.AfterAWholeRunCtrlCAndSigtermEndTheProgram"},
            dir.Path(), {}, {std::string(kSignalChild) + "=" + std::to_string(signal)});
        ASSERT_TRUE(WIFSIGNALED(end.status)) << "status " << end.status << "\n" << end.out;
        EXPECT_EQ(WTERMSIG(end.status), signal);
    }
}

}  // namespace
