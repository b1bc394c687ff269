#include "ScratchFolder.h"
#include "app/file/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Each case runs with the unnamed temporary file and with the named one that
// file systems without unnamed files get.
class OutputFile : public ::testing::TestWithParam<TTemporary> {
protected:
    std::string In(const std::string& name) const { return Dir / name; }
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Spit(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<std::string> Files() const { return Dir.Files(); }
    void Save(const std::string& path, const std::string& content) const
    {
        TOutputFile file(path, TDash::File, GetParam());
        file.Stream() << content;
        file.Commit();
    }
    // The error's reason (errno) of a save, or 0 when it succeeded.
    int Refusal(const std::string& path) const
    {
        try {
            Save(path, "new");
        } catch (const EOutputFileError& e) {
            return e.Error();
        }
        return 0;
    }

    TScratchFolder Dir;
};

INSTANTIATE_TEST_SUITE_P(Temporary, OutputFile, ::testing::Values(TTemporary::Unnamed, TTemporary::Named),
                         [](const auto& info) { return info.param == TTemporary::Unnamed ? "Unnamed" : "Named"; });

// Until it is committed the target stays as it was: a new one does not
// exist, an old one keeps its bytes, and only the named way shows a file of
// its own; a file given up leaves nothing.
TEST_P(OutputFile, TheTargetChangesOnlyWhenCommitted)
{
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing file" : "a new file");
        fs::remove(In("t.png"));
        if (existing)
            Spit(In("t.png"), "old");
        const std::vector<std::string> before = Files();
        {
            TOutputFile file(In("t.png"), TDash::File, GetParam());
            file.Stream() << std::string(200000, 'x');
            file.Stream().flush();
            EXPECT_EQ(Files().size(), before.size() + (GetParam() == TTemporary::Named ? 1 : 0));
            EXPECT_EQ(Slurp(In("t.png")), existing ? "old" : "");
        }
        EXPECT_EQ(Files(), before) << "a file given up";
        Save(In("t.png"), "new");
        EXPECT_EQ(Slurp(In("t.png")), "new");
        EXPECT_EQ(Files(), std::vector<std::string>{"t.png"});
    }
}

TEST_P(OutputFile, AReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode)
{
    const mode_t mask = ::umask(022);
    Save(In("new.txt"), "new");
    ::umask(mask);
    EXPECT_EQ(fs::status(In("new.txt")).permissions(), fs::perms(0644));
    for (const int mode : {0640, 0664, 04754, 0600}) {
        Spit(In("old.txt"), "old");
        ASSERT_EQ(::chmod(In("old.txt").c_str(), static_cast<mode_t>(mode)), 0);
        Save(In("old.txt"), "new");
        EXPECT_EQ(Slurp(In("old.txt")), "new");
        struct stat status {};
        ::stat(In("old.txt").c_str(), &status);
        EXPECT_EQ(status.st_mode & 07777, static_cast<mode_t>(mode)) << std::oct << mode;
    }
}

// Only the super-user may give a file to another user: the test needs to be one.
TEST_P(OutputFile, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user can make a file of another user's to replace";
    Spit(In("theirs.txt"), "old");
    ASSERT_EQ(::chown(In("theirs.txt").c_str(), 65534, 65534), 0);
    Save(In("theirs.txt"), "new");
    struct stat status {};
    ::stat(In("theirs.txt").c_str(), &status);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(Slurp(In("theirs.txt")), "new");
}

// A link stays a link and what it leads to is written, even where that does
// not exist yet.
TEST_P(OutputFile, LinksStayLinksAndTheirTargetsAreWritten)
{
    fs::create_directory(In("real"));
    Spit(In("real/model.mat"), "old");
    fs::create_symlink("real/model.mat", In("link.mat"));
    fs::create_symlink("link.mat", In("chain.mat"));
    fs::create_symlink("real/new.mat", In("dangling.mat"));
    fs::create_symlink(In("real/absolute.mat"), In("absolute.mat"));
    for (const char* name : {"link.mat", "chain.mat", "dangling.mat", "absolute.mat"}) {
        Save(In(name), name);
        EXPECT_TRUE(fs::is_symlink(In(name))) << name;
        EXPECT_EQ(Slurp(In(name)), name);
    }
    EXPECT_EQ(Slurp(In("real/model.mat")), "chain.mat");
    EXPECT_EQ(Slurp(In("real/new.mat")), "dangling.mat");
    EXPECT_EQ(Slurp(In("real/absolute.mat")), "absolute.mat");
}

// What cannot be saved is refused with the system's reason and nothing changes.
TEST_P(OutputFile, RefusalsGiveTheSystemsReasonAndChangeNothing)
{
    fs::create_directory(In("folder"));
    Spit(In("plain"), "old");
    fs::create_symlink("loop", In("loop"));
    const std::vector<std::string> before = Files();
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {In("folder"), EISDIR},
        {In("missing/t.png"), ENOENT},
        {In("plain/t.png"), ENOTDIR},
        {In("loop"), ELOOP},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(c.path), c.error) << c.path;
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Slurp(In("plain")), "old");
}

// What is no regular file is written as the bytes come; its failures are told.
TEST_P(OutputFile, DevicesAreWrittenInPlaceAndAFullOneFails)
{
    EXPECT_EQ(Refusal("/dev/null"), 0);
    TOutputFile full("/dev/full", TDash::File, GetParam());
    full.Stream() << std::string(100000, 'x');
    EXPECT_THROW(full.Commit(), EOutputFileError);
    try {
        full.Check();
    } catch (const EOutputFileError& e) {
        EXPECT_EQ(e.Error(), ENOSPC);
    }
}

// A child process that starts a save, says so on the pipe and waits to be
// ended; returns its process id once it is writing.
pid_t StartSave(const std::string& path, TTemporary temporary)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        TOutputFile file(path, TDash::File, temporary);
        file.Stream() << std::string(100000, 'x');
        file.Stream().flush();
        [[maybe_unused]] const auto n = ::write(ready[1], "!", 1);
        for (;;)
            ::pause();
    }
    char said = 0;
    [[maybe_unused]] const auto n = ::read(ready[0], &said, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return child;
}

// SIGTERM, SIGHUP, SIGINT and SIGPIPE end a save as they end the process,
// and leave no temporary file: the named one is removed on the way.
TEST_P(OutputFile, EveryEndingSignalLeavesTheOldFileAlone)
{
    Spit(In("t.mat"), "old");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) {
        SCOPED_TRACE(signal);
        const pid_t child = StartSave(In("t.mat"), GetParam());
        ASSERT_GT(child, 0);
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "ended by the signal, as the parent expects";
        EXPECT_EQ(Files(), std::vector<std::string>{"t.mat"});
        EXPECT_EQ(Slurp(In("t.mat")), "old");
    }
}

// A program's own handler of a signal stays, and so does an ignored signal.
TEST_P(OutputFile, TheProgramsOwnSignalHandlingStays)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ::sigaction(SIGHUP, &ignore, &before);
    {
        TOutputFile file(In("t.mat"), TDash::File, GetParam());
        struct sigaction during {};
        ::sigaction(SIGHUP, nullptr, &during);
        EXPECT_EQ(during.sa_handler, SIG_IGN);
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGHUP, &before, nullptr);
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_DFL) << "the handler goes with the last file";
}

} // namespace

} // namespace kv
