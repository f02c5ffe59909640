#pragma once
// The command-line harness: the whole program as its command line runs it (options, scripted run,
// output writer), in a temporary folder of the things an output can meet: an existing file with
// mode 0600, a link to it and a hard link, a dangling link, a loop of links, a folder, a FIFO with
// a reader, a link to standard output. One input: a count and choices of options and their
// values, then the key script. Whatever the command line, the program must leave no temporary,
// change no link, folder or FIFO into something else, never touch the key script, and on a
// refusal leave every file as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"

// src/main.cpp built under this name for the fuzz target.
int TraxplotMain(int argc, char** argv);

namespace traxplot::fuzz {

inline constexpr std::string_view EarlierText = "earlier\n";
inline constexpr std::size_t MaxScriptBytes = 4096;

class CommandLineFolder {
public:
    CommandLineFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "traxplot-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_folder = pattern;
    }
    ~CommandLineFolder() {
        if (m_reader >= 0) ::close(m_reader);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A fresh folder for one input.
    void Lay(std::string_view script) {
        if (m_reader >= 0) ::close(m_reader);
        m_reader = -1;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) std::filesystem::remove_all(entry);
        std::ofstream(m_folder / "k.keys", std::ios::binary) << script;
        std::ofstream(m_folder / "old.txt", std::ios::binary) << EarlierText;
        ::chmod((m_folder / "old.txt").c_str(), 0600);
        std::filesystem::create_symlink("old.txt", m_folder / "link.txt");
        std::filesystem::create_hard_link(m_folder / "old.txt", m_folder / "hard.txt");
        std::filesystem::create_symlink("nowhere", m_folder / "dangling");
        std::filesystem::create_symlink("loop-b", m_folder / "loop-a");
        std::filesystem::create_symlink("loop-a", m_folder / "loop-b");
        std::filesystem::create_directory(m_folder / "dir");
        std::filesystem::create_symlink("/proc/self/fd/1", m_folder / "fd1");
        ::mkfifo((m_folder / "fifo").c_str(), 0600);
        // A reader with room for every output at once, so the writer never waits on it.
        m_reader = ::open((m_folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_reader >= 0) ::fcntl(m_reader, F_SETPIPE_SZ, 1 << 20);
    }

    // The program runs in the folder, so relative names reach its entries; the fuzzer's own
    // paths are relative to where it started.
    // What the program does to the process as it ends (standard output closed after --help, its
    // stream's error state) is undone, as the end of a real process would.
    int RunInside(std::vector<char*>& argv) {
        const std::filesystem::path before = std::filesystem::current_path();
        const int saved_output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        std::filesystem::current_path(m_folder);
        const int status = TraxplotMain(static_cast<int>(argv.size() - 1), argv.data());
        std::filesystem::current_path(before);
        if (saved_output >= 0) {
            ::dup2(saved_output, STDOUT_FILENO);
            ::close(saved_output);
        }
        std::cout.clear();
        std::clearerr(stdout);
        return status;
    }

    // The problem with the folder after a run that ended with `status`, or nothing.
    // `outputs` are the outputs of a scripted run that was made (none for --help or --version).
    std::optional<std::string> Check(int status, const std::vector<std::string>& outputs, std::string_view script) {
        if (m_reader >= 0) {
            std::array<char, 65536> buffer{};
            while (::read(m_reader, buffer.data(), buffer.size()) > 0) {}
        }
        if (status != 0 && status != 2 && status != 3) return "exit status " + std::to_string(status);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) {
            if (entry.path().filename().string().starts_with(".")) return "left behind: " + entry.path().string();
        }
        namespace fs = std::filesystem;
        const std::pair<const char*, fs::file_type> kinds[] = {
            {"link.txt", fs::file_type::symlink}, {"dangling", fs::file_type::symlink},
            {"loop-a", fs::file_type::symlink},   {"loop-b", fs::file_type::symlink},
            {"fd1", fs::file_type::symlink},      {"dir", fs::file_type::directory},
            {"fifo", fs::file_type::fifo},        {"k.keys", fs::file_type::regular},
        };
        for (const auto& [name, kind] : kinds) {
            if (fs::symlink_status(m_folder / name).type() != kind) return std::string(name) + " changed its kind";
        }
        if (Contents("k.keys") != script) return "the key script was changed";
        if (!fs::is_empty(m_folder / "dir")) return "something was written into the folder";
        if (status == 2) {
            if (Contents("old.txt") != EarlierText) return "a refused run changed old.txt";
            if (fs::exists(m_folder / "new.txt")) return "a refused run made new.txt";
        } else {
            for (const std::string& output : outputs) {
                if (output.find("new.txt") != std::string::npos && !fs::exists(m_folder / "new.txt")) {
                    return "an output was not written: " + output;
                }
            }
        }
        struct stat old {};
        if (::stat((m_folder / "old.txt").c_str(), &old) != 0 || (old.st_mode & 07777) != 0600) {
            return "old.txt lost its mode";
        }
        return std::nullopt;
    }

private:
    std::string Contents(const char* name) const {
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_folder;
    int m_reader = -1;
};

inline std::optional<std::string> RunCommandLine(std::span<const std::uint8_t> data) {
    static constexpr std::array<const char*, 11> Options = {
        "--keys",        "--screen-text", "--screen-image", "--state",    "--state",      "--screen-text",
        "--max-seconds", "--help",        "--version",      "--terminal", "--frobnicate",
    };
    // Never the FIFO or standard input as the key script: a read of either would wait for a writer.
    static constexpr std::array<const char*, 6> Scripts = {"k.keys",   "k.keys", "./k.keys",
                                                           "dangling", "dir",    "missing"};
    static constexpr std::array<const char*, 22> Outputs = {
        "new.txt",
        "./new.txt",
        "dir/../new.txt",
        "old.txt",
        "link.txt",
        "hard.txt",
        "dangling",
        "loop-a",
        "dir",
        "dir/",
        "fifo",
        "fd1",
        "-",
        "k.keys",
        "./k.keys",
        "missing/x",
        "",
        "/proc/self/fd/0",
        "/proc/self/fd/99",
        "new.txt/",
        "new.txt",
        "fifo",
    };
    static constexpr std::array<const char*, 7> Seconds = {"0.05", "0", "-1", "nan", "1e-9", "0.02", "x"};

    static CommandLineFolder folder;
    FuzzBytes bytes(data);
    std::vector<std::string> arguments = {"traxplot"};
    std::vector<std::string> outputs;
    bool keys = false;
    bool limited = false;
    const int count = bytes.Choice(7);
    for (int i = 0; i < count; ++i) {
        const std::string option = Options[static_cast<std::size_t>(bytes.Choice(static_cast<int>(Options.size())))];
        arguments.push_back(option);
        const int pick = bytes.Byte();
        if (option == "--keys") {
            keys = true;
            arguments.emplace_back(Scripts[static_cast<std::size_t>(pick) % Scripts.size()]);
        } else if (option == "--max-seconds") {
            limited = true;
            arguments.emplace_back(Seconds[static_cast<std::size_t>(pick) % Seconds.size()]);
        } else if (option.starts_with("--s")) {
            outputs.emplace_back(Outputs[static_cast<std::size_t>(pick) % Outputs.size()]);
            arguments.push_back(outputs.back());
        }
    }
    // Every run is bounded: a short limit unless the input chose one (or chose a bad one).
    if (keys && !limited) {
        arguments.emplace_back("--max-seconds");
        arguments.emplace_back("0.05");
    }
    const std::span<const std::uint8_t> rest = bytes.Take(MaxScriptBytes);
    const std::string_view script(reinterpret_cast<const char*>(rest.data()), rest.size());
    folder.Lay(script);

    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int status = folder.RunInside(argv);
    const bool scripted = keys && std::find(arguments.begin(), arguments.end(), "--help") == arguments.end() &&
                          std::find(arguments.begin(), arguments.end(), "--version") == arguments.end();
    return folder.Check(status, scripted ? outputs : std::vector<std::string>{}, script);
}

}  // namespace traxplot::fuzz
