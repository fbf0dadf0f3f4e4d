/*
 * Runs a command-line program as a child process and returns its exit code, stdout and stderr. The
 * child writes both streams into files in a fresh temporary tree, XDG_CACHE_HOME points into that
 * tree, and the given variables are set on top. The parent waits for the child before reading the
 * files. Files instead of pipes mean a child with a lot of output can never block while the parent
 * only waits.
 */
#include "CliRunner.h"

#include "fixtures/TempTree.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace ts::test {

TCliResult RunCli(const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment, const std::string& program)
{
    TempTree outputs;
    const std::string outPath = outputs.Path("out");
    const std::string errPath = outputs.Path("err");
    const pid_t child = fork();
    if (child == 0) {
        // Mode 0600; the files are truncated, so each run starts empty.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // The fingerprint store of the user stays untouched; a test may give its own place.
        setenv("XDG_CACHE_HOME", outputs.Path("cache").c_str(), 1);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // 127 becomes the exit code when execv fails.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    TCliResult result;
    // -1 when the child did not exit normally, for example when a signal killed it.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = ReadAll(outPath);
    result.Err = ReadAll(errPath);
    return result;
}

} // namespace ts::test
