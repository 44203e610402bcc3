// The serving tool as another process would use it: started with a folder, it links COM1..COMn,
// says it is ready, reports each packet its boxes receive, and on SIGTERM removes its links and
// sums up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// posix_spawn below hands this environment to the served tool, so it runs with the test's own
// environment.
extern char **environ;

namespace {

using namespace std::chrono_literals;

// Reads lines from a pipe until one starts with `prefix` or the deadline passes.
bool ReadUntil(int fd, const std::string &prefix, std::string &all, std::chrono::milliseconds limit) {
    // The deadline is checked only between polls, so a call can return up to one 50 ms poll after
    // `limit` has passed.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Every pass searches all text read so far, including text read by earlier calls. A match
        // counts only at the very start or right after a newline, so the prefix must begin a line.
        for (std::size_t at = 0; (at = all.find(prefix, at)) != std::string::npos; ++at) {
            if (at == 0 || all[at - 1] == '\n') return true;
        }
        pollfd p{fd, POLLIN, 0};
        // A timeout or a poll error both just go round again until the deadline.
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // End of file (the tool closed its stdout or exited) or a read error ends the wait at once
        // with false.
        if (n <= 0) return false;
        all.append(buf, static_cast<std::size_t>(n));
    }
    return false;
}

TEST(BoxSimServe, LinksItsBoxesReportsPacketsAndCleansUpOnSigterm) {
    char tmpl[] = "/tmp/boxsim_serveXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool writes its stdout into the pipe. The child closes the read end, and the parent
    // closes its write end after spawning, so the read end reports end of file once the tool
    // exits.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{BOXSIM_SERVE_PATH, "--count", "2", "--dir", dir};
    std::vector<char *> argv;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, BOXSIM_SERVE_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    std::string text;
    ASSERT_TRUE(ReadUntil(out[0], "ready 2", text, 5s)) << text;
    // COM2 is the link the tool made in the temporary folder. O_NOCTTY keeps the terminal from
    // becoming the test's controlling terminal.
    const int port = ::open((dir + "/COM2").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);
    // A link-check packet, which the tool reports as command 0x100 with parameter 0.
    const unsigned char linkCheck[] = {0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(::write(port, linkCheck, sizeof linkCheck), ssize_t(sizeof linkCheck));
    EXPECT_TRUE(ReadUntil(out[0], "COM2 rx 0x100 0", text, 5s)) << text;
    ::close(port);

    ::kill(pid, SIGTERM);
    // The summary is printed only after SIGTERM, once the tool has removed its links.
    EXPECT_TRUE(ReadUntil(out[0], "summary COM2", text, 5s)) << text;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // packets=1 shows the box received only the one link check written above.
    EXPECT_NE(text.find("summary COM2 packets=1 linkchecks=1 downloads=0"), std::string::npos) << text;
    std::error_code ec;
    // COM1 was never opened, yet its link must be gone too.
    EXPECT_FALSE(std::filesystem::exists(dir + "/COM1", ec));
    ::close(out[0]);
    std::filesystem::remove_all(dir);
}

TEST(BoxSimServe, RefusesAMissingFolderOrCount) {
    for (const char *cmd : {BOXSIM_SERVE_PATH " --dir /tmp", BOXSIM_SERVE_PATH " --count 13 --dir /tmp",
                            BOXSIM_SERVE_PATH " --count 1"}) {
        // The three commands lack the count (it stays 0), give a count above 12, or lack the
        // folder. WEXITSTATUS turns the wait status from system into the exit code 2 that the tool
        // returns for unparsable options.
        const int rc = std::system((std::string(cmd) + " >/dev/null 2>&1").c_str());
        EXPECT_EQ(WEXITSTATUS(rc), 2) << cmd;
    }
}

}  // namespace
