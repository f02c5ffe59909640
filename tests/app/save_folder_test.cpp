// Where F2 and F12 save when --save-dir is not given, in a made-up home and environment: the
// current folder when it can be written, else the pictures folder, else home; from the checkout
// the pictures folder's traxplot subfolder. And --save-dir itself: a folder that is there.
#include "app/save_folder.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_folder.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

class SaveFolderChoice : public test::TempFolderTest {
protected:
    // The base's set-up runs first because home is built below m_folder.
    void SetUp() override {
        TempFolderTest::SetUp();
        home = m_folder / "home";
        fs::create_directories(home);
        variables["HOME"] = home.string();
    }

    // The made-up environment, with `current` as the current folder.
    SaveFolderContext Context(const fs::path& current = {}) const {
        SaveFolderContext context;
        // Looks the name up at each call, so a test may change variables between calls. An absent
        // name gives nullptr and an empty one a pointer to "", as getenv does; the pointer holds
        // only until that entry is changed or erased.
        context.environment = [this](const char* name) -> const char* {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second.c_str();
        };
        context.current_folder = current;
        return context;
    }
    SaveFolder Chosen(const fs::path& current) const { return DefaultSaveFolder(Context(current)); }

    // Each call replaces the whole file, so only the last line written counts. $HOME is written
    // literally and left for the code under test to expand.
    void WriteUserDirs(const std::string& line) const {
        fs::create_directories(home / ".config");
        std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << line << "\n";
    }

    fs::path home;
    std::map<std::string, std::string> variables;
};

TEST_F(SaveFolderChoice, TheCurrentFolderWhenItCanBeWritten) {
    const fs::path work = m_folder / "work";
    fs::create_directories(work);
    EXPECT_EQ(Chosen(work), (SaveFolder{work, MissingFolder::Refuse}));
}

// The steps build on each other: each adds a place that wins over the one before, while the
// earlier ones stay available, so the order of precedence is what is tested.
TEST_F(SaveFolderChoice, ElseThePicturesFolderElseHome) {
    // A current folder that is gone cannot be written, whoever runs the test.
    const fs::path gone = m_folder / "gone";
    EXPECT_EQ(Chosen(gone), (SaveFolder{home, MissingFolder::Refuse})) << "no pictures folder yet";
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(Chosen(gone), (SaveFolder{home / "Pictures", MissingFolder::Refuse}));
    WriteUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"");
    fs::create_directories(home / "Bilder");
    EXPECT_EQ(Chosen(gone), (SaveFolder{home / "Bilder", MissingFolder::Refuse})) << "user-dirs.dirs names it";
    const fs::path set = m_folder / "set";
    fs::create_directories(set);
    variables["XDG_PICTURES_DIR"] = set.string();
    EXPECT_EQ(Chosen(gone), (SaveFolder{set, MissingFolder::Refuse})) << "the variable comes first";
    // Without HOME neither the home folder nor the user-dirs.dirs below it can be found, so the
    // current folder is given back although it cannot be written.
    variables.erase("HOME");
    variables.erase("XDG_PICTURES_DIR");
    EXPECT_EQ(Chosen(gone), (SaveFolder{gone, MissingFolder::Refuse})) << "nowhere else: the saves say why";
}

TEST_F(SaveFolderChoice, FromTheCheckoutThePicturesFoldersTraxplotSubfolderMadeWhenNeeded) {
    const fs::path checkout = m_folder / "checkout";
    fs::create_directories(checkout);
    // The checkout itself can be written, yet it is passed over. The pictures folder does not
    // exist here either, which outside a checkout would mean falling back to home; with
    // MissingFolder::Make it is chosen all the same.
    variables[FromCheckoutVariable] = "1";
    EXPECT_EQ(Chosen(checkout), (SaveFolder{home / "Pictures" / "traxplot", MissingFolder::Make}));
    variables["XDG_PICTURES_DIR"] = (m_folder / "pics").string();
    EXPECT_EQ(Chosen(checkout), (SaveFolder{m_folder / "pics" / "traxplot", MissingFolder::Make}));
    // Set to empty rather than erased, so the lookup gives "" and not nullptr.
    variables[FromCheckoutVariable] = "";
    EXPECT_EQ(Chosen(checkout), (SaveFolder{checkout, MissingFolder::Refuse})) << "an empty variable is not set";
}

TEST_F(SaveFolderChoice, UserDirsThatTurnThePicturesFolderOffOrAreNotUnderstoodAreLeftAside) {
    // A relative expected path is taken below home, an absolute one as it stands. In order: home
    // itself, a relative path and a missing closing quote all give the default Pictures; the last
    // two lines are accepted. Path comparison does not resolve "..", so the last case passes only
    // if the result is already normalised to home/Bilder.
    const struct {
        const char* line;
        fs::path expected;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/\"", "Pictures"},
        {"XDG_PICTURES_DIR=\"relative/path\"", "Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/Fotos", "Pictures"},
        {"XDG_PICTURES_DIR=\"/abs/pics\"", "/abs/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/Fotos/../Bilder\"", "Bilder"},
    };
    for (const auto& one : cases) {
        WriteUserDirs(one.line);
        const fs::path expected = one.expected.is_absolute() ? one.expected : home / one.expected;
        EXPECT_EQ(PicturesFolder(Context()), expected) << one.line;
    }
}

TEST_F(SaveFolderChoice, AUserDirsThatIsNoRegularFileIsNotRead) {
    // A FIFO would hold the start for ever if it were opened.
    fs::create_directories(home / ".config");
    // Opening a FIFO for reading blocks until a writer comes, so a regression here shows as a test
    // that hangs, not one that fails.
    ASSERT_EQ(::mkfifo((home / ".config" / "user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(PicturesFolder(Context()), home / "Pictures");
}

TEST_F(SaveFolderChoice, AGivenFolderMustBeThere) {
    SaveFolder folder;
    // The result holds the problem, or nothing when the folder is accepted; the folder itself
    // comes back through the second argument.
    EXPECT_FALSE(GivenSaveFolder(m_folder.string(), folder));
    EXPECT_EQ(folder, (SaveFolder{m_folder, MissingFolder::Refuse}));
    EXPECT_EQ(GivenSaveFolder((m_folder / "none").string(), folder),
              "--save-dir " + (m_folder / "none").string() + ": no such folder");
    std::ofstream(m_folder / "file") << "x";
    EXPECT_EQ(GivenSaveFolder((m_folder / "file").string(), folder),
              "--save-dir " + (m_folder / "file").string() + " is not a folder");
}

}  // namespace
}  // namespace traxplot
