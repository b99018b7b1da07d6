// The library's folders stand in layers (scripts/layers.txt): every
// `#include "folder/..."` in a library source must name its own folder or one
// the layer file lists for it. This reads the layer file and every source of
// the library folders and names each include that points anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ParseLayers turns the layer file into an order and a set of permitted folders for each folder,
// collecting bad lines as faults instead of stopping. CheckSource then scans one source line by
// line, asks IncludedFolder where an include points, and records a Violation when the layers do
// not permit it. Describe words the violation, using the order to tell an upward include from an
// unlisted one. The first two tests try this on small texts, and the last runs it over the real
// tree.
struct Layers {
    std::vector<std::string> order;                   // lowest first
    std::map<std::string, std::set<std::string>> uses;  // folder -> lower folders it may include
    std::vector<std::string> faults;                  // lines of the file itself that are wrong
};

Layers ParseLayers(std::istream& in) {
    Layers layers;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Comments are cut before the colon is looked for, so a colon inside a comment does not
        // count. The line number has already advanced, which keeps it true to the file when lines
        // are skipped.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        auto colon = line.find(':');
        if (colon == std::string::npos) {
            // Blank and comment-only lines pass silently, including those that end in a carriage
            // return.
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                layers.faults.push_back("line " + std::to_string(number) + ": no colon");
            continue;
        }
        std::istringstream head(line.substr(0, colon));
        std::string folder;
        head >> folder;
        std::set<std::string> uses;
        std::istringstream rest(line.substr(colon + 1));
        for (std::string lower; rest >> lower;) {
            // Only folders from earlier lines are in the order yet, so the uses cannot form a
            // cycle without a fault. A folder that names itself is a fault too, since it is added
            // only after this loop.
            if (std::find(layers.order.begin(), layers.order.end(), lower) == layers.order.end())
                layers.faults.push_back("line " + std::to_string(number) + ": " + folder + " uses " +
                                        lower + ", which is not listed before it");
            // A faulty name is still permitted, so the mistake is reported once here and not again
            // for each include that relies on it.
            uses.insert(lower);
        }
        layers.order.push_back(folder);
        layers.uses[folder] = uses;
    }
    return layers;
}

// One include of a library source that its layer does not allow.
struct Violation {
    std::string file;
    int line;
    std::string from;
    std::string to;
};

// The folder an include names ("world" for "world/face.h"), or "" when it
// names no folder of the tree.
std::string IncludedFolder(const std::string& text, const std::set<std::string>& treeFolders) {
    // The pattern allows spaces around the hash but needs a quoted path with a slash. `<vector>`
    // and "a.h" therefore give no folder.
    static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)");
    std::smatch match;
    if (!std::regex_search(text, match, include)) return "";
    std::string folder = match[1];
    // A folder outside the tree gives "", so includes of outside headers are not judged.
    return treeFolders.count(folder) ? folder : "";
}

void CheckSource(const Layers& layers, const std::string& folder, const std::string& name,
                 std::istream& source, const std::set<std::string>& treeFolders,
                 std::vector<Violation>* out) {
    // The folder must have a line in the layer file, as at() throws for an unknown key.
    const std::set<std::string>& allowed = layers.uses.at(folder);
    std::string text;
    for (int line = 1; std::getline(source, text); ++line) {
        std::string to = IncludedFolder(text, treeFolders);
        // A folder may include itself without listing itself.
        if (to.empty() || to == folder || allowed.count(to)) continue;
        out->push_back({name, line, folder, to});
    }
}

std::string Describe(const Layers& layers, const Violation& v) {
    auto at = [&](const std::string& f) {
        // A folder that is not in the order gets the position one past the end, which is the
        // order's size.
        return std::find(layers.order.begin(), layers.order.end(), f) - layers.order.begin();
    };
    // With low, mid, high, an include from mid (1) to high (2) points up. For tests the position
    // is 3, equal to the size, so the other wording is used.
    bool up = at(v.to) < std::ptrdiff_t(layers.order.size()) && at(v.to) > at(v.from);
    return v.file + ":" + std::to_string(v.line) + ": " + v.from + " includes " + v.to +
           (up ? ", which stands above it" : ", which its line in scripts/layers.txt does not list");
}

TEST(Layering, CheckerNamesAnUpwardInclude) {
    std::istringstream file("# comment\nlow:\nmid: low\nhigh: low mid\n");
    Layers layers = ParseLayers(file);
    ASSERT_TRUE(layers.faults.empty());
    EXPECT_EQ(layers.order, (std::vector<std::string>{"low", "mid", "high"}));

    const std::set<std::string> tree{"low", "mid", "high", "tests"};
    std::istringstream source(
        "#include \"mid/a.h\"\n#include <vector>\n  # include \"high/b.h\"\n"
        "#include \"tests/c.h\"\n#include \"other/d.h\"\n#include \"low/e.h\"\n");
    std::vector<Violation> found;
    CheckSource(layers, "mid", "mid/x.cpp", source, tree, &found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(Describe(layers, found[0]), "mid/x.cpp:3: mid includes high, which stands above it");
    EXPECT_EQ(Describe(layers, found[1]),
              "mid/x.cpp:4: mid includes tests, which its line in scripts/layers.txt does not list");
}

TEST(Layering, LayerFileListsOnlyLowerFolders) {
    std::istringstream file("a:\nb: a c\nc: a\n");
    Layers layers = ParseLayers(file);
    ASSERT_EQ(layers.faults.size(), 1u);
    EXPECT_EQ(layers.faults[0], "line 2: b uses c, which is not listed before it");
}

TEST(Layering, EveryLibraryIncludePointsDown) {
    const fs::path root = ZS_SOURCE_DIR;
    std::ifstream file(root / "scripts" / "layers.txt");
    ASSERT_TRUE(file) << "scripts/layers.txt is missing";
    Layers layers = ParseLayers(file);
    // ADD_FAILURE does not end the test, so all faults appear in one run and the sources are still
    // checked.
    for (const std::string& fault : layers.faults) ADD_FAILURE() << "scripts/layers.txt " << fault;

    std::set<std::string> treeFolders;
    // The folders come from the disk, not from the layer file, so an include of an unlisted one
    // such as tests is also caught.
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory()) treeFolders.insert(entry.path().filename().string());

    std::vector<Violation> found;
    int sources = 0;
    for (const std::string& folder : layers.order) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream source(entry.path());
            CheckSource(layers, folder, fs::relative(entry.path(), root).string(), source,
                        treeFolders, &found);
            ++sources;
        }
    }
    // A wrong root or a layer file with no usable folders would find no violations and seem to
    // pass; the count of sources rules that out.
    EXPECT_GT(sources, 100);
    for (const Violation& v : found) ADD_FAILURE() << Describe(layers, v);
}

}  // namespace
