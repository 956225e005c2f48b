/*
 * Makes, fills, reads and checks FAT image files for tests by running dosfstools and mtools as
 * child processes, and decides once per process whether such images can be mounted here. RunTool
 * is the single path to every tool: it spawns the program found on PATH with a fixed locale and
 * mtools setting, gathers its standard output and error in one temporary file, and returns the
 * exit code with that text. FatImageFile keeps the image in a temporary folder of its own and uses
 * two fixed names beside it, incoming and outgoing, as staging files for mcopy, so calls on one
 * image should not overlap. MountsBelow and UnmountAllBelow read the process's mount table to
 * clear leftover mounts under a folder.
 */
#include "fat_image.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "headunit/server/fat_image_mount.h"

extern char** environ;

namespace testing_support {

namespace {

// mtools checks the image's geometry against a drive table unless told not to, and needs a
// UTF-8 locale for long names beyond ASCII.
std::vector<std::string> ToolEnvironment() {
    // Copies the parent's environment minus any LANG or LC_ALL entry, so the LC_ALL added below is
    // the only locale setting the tools see.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LANG=", 0) != 0 && entry.rfind("LC_ALL=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.emplace_back("MTOOLS_SKIP_CHECK=1");
    env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Joins the arguments with single spaces, for the report header in Clean.
std::string Quoted(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& a : argv) {
        text += (text.empty() ? "" : " ") + a;
    }
    return text;
}

// Checks from cheapest to dearest: the mount support reported by headunit::FatMountProblem, then
// each tool on PATH through sh's command -v, then a real 16 MiB FAT16 image mounted at mnt beside
// it within ten seconds; the first failure's words come back, or empty text when all pass.
std::string FindProblem() {
    std::string problem = headunit::FatMountProblem();
    if (!problem.empty()) {
        return problem;
    }
    const struct {
        const char* tool;
        const char* package;
    } tools[] = {{"mkfs.fat", "dosfstools"}, {"fsck.fat", "dosfstools"}, {"mcopy", "mtools"}};
    for (const auto& [tool, package] : tools) {
        if (RunTool({"sh", "-c", std::string("command -v ") + tool}).code != 0) {
            return std::string(tool) + " is not installed (Debian package " + package + ")";
        }
    }
    // A trial mount: a machine may have the device and the tools and still refuse FUSE mounts
    // (a container without the right to mount).
    auto image = FatImageFile::Make(16, 16, problem);
    if (!image) {
        return "cannot make a FAT image: " + problem;
    }
    const std::string mountPoint = image->Folder() + "/mnt";
    auto mount = headunit::FatImageMount::Start(image->Path(), mountPoint, true,
                                                image->Folder() + "/fusefat.log", problem);
    if (!mount) {
        return problem;
    }
    if (!mount->WaitMounted(std::chrono::seconds(10))) {
        return "a trial mount with fusefat failed: " + mount->Problem();
    }
    return {};
}

} // namespace

const std::string& FatImagesProblem() {
    // A function-local static, so FindProblem runs once, on the first call, and every later call
    // gets the same text.
    static const std::string problem = FindProblem();
    return problem;
}

// Empty argv, a failed temporary folder or a failed spawn all give the default ToolRun: code -1
// and no output.
ToolRun RunTool(const std::vector<std::string>& argv) {
    auto output = platform::TemporaryFolder::Make("tool-output");
    if (!output || argv.empty()) {
        return {};
    }
    const std::string outputPath = output->Path() + "/out";
    std::vector<std::string> env = ToolEnvironment();
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // Copies of the arguments, since the spawn call takes non-const char pointers into them; env
    // and args must outlive the spawn.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads /dev/null, so a tool that asks a question gets end of file instead of
    // waiting; standard output goes to the file and standard error is made a copy of it, so output
    // holds both streams interleaved.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawnp looks argv[0] up on PATH, so tool names need no folder.
    const int error = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return {};
    }
    int status = 0;
    // Waits again when a signal interrupts waitpid; a tool ended by a signal reports -1.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(outputPath)};
}

FatImageFile::FatImageFile(platform::TemporaryFolder folder, std::string path)
    : folder_(std::move(folder)), path_(std::move(path)) {}

std::optional<FatImageFile> FatImageFile::Make(int fatBits, int sizeMiB, std::string& problem) {
    auto folder = platform::TemporaryFolder::Make("fat-image");
    if (!folder) {
        problem = "no temporary folder";
        return std::nullopt;
    }
    const std::string path = folder->Path() + "/disk.img";
    // mkfs.fat -C creates the image file itself; its size argument counts 1 KiB blocks, so 16 MiB
    // becomes 16384.
    const ToolRun made = RunTool({"mkfs.fat", "-C", "-F", std::to_string(fatBits), "-n", "STICK",
                                  path, std::to_string(sizeMiB * 1024)});
    if (made.code != 0) {
        problem = made.output;
        return std::nullopt;
    }
    return FatImageFile(std::move(*folder), path);
}

bool FatImageFile::MakeFolder(const std::string& imagePath, std::string& problem) const {
    // Each missing folder on the way, as mkdir -p makes them.
    for (size_t slash = imagePath.find('/');; slash = imagePath.find('/', slash + 1)) {
        const std::string part = imagePath.substr(0, slash);
        if (RunTool({"mdir", "-b", "-i", path_, "::" + part}).code != 0) {
            const ToolRun made = RunTool({"mmd", "-i", path_, "::" + part});
            if (made.code != 0) {
                problem = made.output;
                return false;
            }
        }
        // The whole path has just been handled, so every folder on the way exists.
        if (slash == std::string::npos) {
            return true;
        }
    }
}

bool FatImageFile::Add(const std::string& imagePath, std::string_view bytes,
                       std::string& problem) const {
    // Only the part before the last slash is made as folders: "Music/a.m4a" makes "Music", and a
    // name without a slash goes straight into the root.
    const size_t slash = imagePath.rfind('/');
    if (slash != std::string::npos && !MakeFolder(imagePath.substr(0, slash), problem)) {
        return false;
    }
    // The bytes go through a staging file beside the image because mcopy copies from a host file;
    // it is removed afterwards whatever the outcome.
    const std::string source = Folder() + "/incoming";
    std::ofstream(source, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    // An existing name is overwritten; a short name that clashes gets another. mcopy now and then
    // ends with 1 and no word on a long name of more than 255 bytes of UTF-8 (as 255 units beyond
    // ASCII are), having written nothing: such a copy is tried again.
    ToolRun copied;
    // copied starts at -1, so at least one attempt runs; up to eight run while the code stays
    // nonzero, and any printed words end the retries, since only the silent failure described
    // above is worth trying again.
    for (int attempt = 0; attempt < 8 && copied.code != 0; ++attempt) {
        copied = RunTool({"mcopy", "-D", "oA", "-i", path_, source, "::" + imagePath});
        if (!copied.output.empty()) {
            break;
        }
    }
    unlink(source.c_str());
    // problem is set even on success, then holding code 0 and whatever mcopy printed.
    problem = "mcopy ended with " + std::to_string(copied.code) + ": " + copied.output;
    return copied.code == 0;
}

bool FatImageFile::AddTree(const std::string& hostFolder, std::string& problem) const {
    // Six fixed arguments; each entry of the host folder is added after them so one mcopy -s run
    // copies them all into the root.
    std::vector<std::string> argv{"mcopy", "-s", "-D", "oA", "-i", path_};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(hostFolder, error)) {
        argv.push_back(entry.path().string());
    }
    // Still six means the folder was empty or could not be listed (the error_code form of
    // directory_iterator yields nothing then), so there is nothing to copy and true comes back.
    if (argv.size() == 6) {
        return true;
    }
    argv.emplace_back("::/");
    const ToolRun copied = RunTool(argv);
    problem = copied.output;
    return copied.code == 0;
}

bool FatImageFile::Delete(const std::string& imagePath, std::string& problem) const {
    const ToolRun deleted = RunTool({"mdel", "-i", path_, "::" + imagePath});
    problem = deleted.output;
    return deleted.code == 0;
}

std::optional<std::string> FatImageFile::Read(const std::string& imagePath) const {
    // Any copy left from an earlier read is removed first, so the bytes returned can only come
    // from this mcopy run.
    const std::string target = Folder() + "/outgoing";
    unlink(target.c_str());
    if (RunTool({"mcopy", "-n", "-i", path_, "::" + imagePath, target}).code != 0) {
        return std::nullopt;
    }
    std::string bytes = ReadAll(target);
    unlink(target.c_str());
    return bytes;
}

std::string FatImageFile::Bytes() const {
    return ReadAll(path_);
}

std::vector<std::string> FatImageFile::List(const std::string& imagePath) const {
    // mdir -b prints one bare path per line: "::/Music/a.m4a" gives "a.m4a" and "::/Music/Live/"
    // gives "Live" once the trailing slash is dropped; lines not starting with :: are skipped.
    const ToolRun listed = RunTool({"mdir", "-b", "-i", path_, "::" + imagePath});
    std::vector<std::string> names;
    std::istringstream lines(listed.output);
    std::string line;
    while (std::getline(lines, line)) {
        // "::/Folder/Name" for a file, with a slash at the end for a folder.
        if (!line.empty() && line.back() == '/') {
            line.pop_back();
        }
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.rfind("::", 0) == 0) {
            names.push_back(line.substr(slash + 1));
        }
    }
    return names;
}

bool FatImageFile::Clean(std::string& report) const {
    const ToolRun checked = RunTool({"fsck.fat", "-n", path_});
    report = "fsck.fat -n " + Quoted({path_}) + ":\n" + checked.output;
    // It exits 0 on a clean file system; a mended (or mendable) one, or a dirty bit, is not clean.
    return checked.code == 0 && checked.output.find("Dirty bit") == std::string::npos &&
           checked.output.find("Leaving filesystem unchanged") == std::string::npos;
}

// The fifth field of each mountinfo line is the mount point; matching on folder plus a slash
// leaves out the folder itself and a sibling such as folder2.
std::vector<std::string> MountsBelow(const std::string& folder) {
    std::vector<std::string> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string skip;
        std::string point;
        fields >> skip >> skip >> skip >> skip >> point;
        if (point.rfind(folder + "/", 0) == 0) {
            mounts.push_back(point);
        }
    }
    return mounts;
}

bool UnmountAllBelow(const std::string& folder) {
    // mountinfo lists a mount after the one it sits on, so walking the list backwards meets inner
    // mounts first.
    const auto mounts = MountsBelow(folder);
    // The deepest first, so that one mount inside another goes before it.
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
        // A lazy detach first; where the process may not unmount, fusermount -uz takes the FUSE
        // mount down instead, and its result is not checked.
        if (umount2(it->c_str(), MNT_DETACH | UMOUNT_NOFOLLOW) != 0) {
            RunTool({"fusermount", "-uz", *it});
        }
    }
    // True only when nothing was mounted to begin with; the mounts are not listed again after
    // unmounting.
    return mounts.empty();
}

} // namespace testing_support
