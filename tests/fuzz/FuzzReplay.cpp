// Runs every saved fuzz input (regressions and starting inputs) through the fuzz targets'
// checks, and makes sure the starting inputs on disk are the ones the targets describe.

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Declared by hand, so they have to match the targets' definitions. With C linkage the parameter
// types are not part of the symbol, and a mismatch in them would still link.
extern "C" int FuzzDecoderInput(const std::uint8_t* pInput, std::size_t nInput);
extern "C" int FuzzRegistryInput(const std::uint8_t* pInput, std::size_t nInput);
std::vector<std::pair<const char*, QByteArray>> FuzzDecoderSeeds();
std::vector<std::pair<const char*, QByteArray>> FuzzRegistrySeeds();

namespace {

namespace fs = std::filesystem;

using FEntry = int (*)(const std::uint8_t*, std::size_t);
using FSeeds = std::vector<std::pair<const char*, QByteArray>> (*)();

struct STarget
{
    const char* m_pszName;
    FEntry m_pEntry;
    FSeeds m_pSeeds;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside STarget;
// without it a failing parameter is printed as raw bytes.
void PrintTo(const STarget& target, std::ostream* pOut)
{
    *pOut << target.m_pszName;
}

const fs::path kRoot = VELINTO_FUZZ_DIR;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of one folder, sorted by name; none when the folder does not exist.
std::map<std::string, std::string> FilesIn(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    // With an error code a missing folder reads as false instead of throwing.
    if (!fs::is_directory(dir, error))
        return files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        // Subfolders and dot files are left out, so a placeholder such as .gitkeep is neither run
        // nor counted against the seeds.
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
}

// A folder without files runs nothing and passes. A failed check does not stop the loop, and the
// trace names the input that caused it.
void RunAll(const STarget& target, const fs::path& dir)
{
    for (const auto& [strName, strBytes] : FilesIn(dir)) {
        SCOPED_TRACE((dir / strName).string());
        EXPECT_EQ(target.m_pEntry(reinterpret_cast<const std::uint8_t*>(strBytes.data()),
                                  strBytes.size()),
                  0);
    }
}

class FuzzReplay : public testing::TestWithParam<STarget>
{
};

TEST_P(FuzzReplay, RegressionInputsPassTheChecks)
{
    RunAll(GetParam(), kRoot / "regressions" / GetParam().m_pszName);
}

TEST_P(FuzzReplay, StartingInputsPassTheChecks)
{
    RunAll(GetParam(), kRoot / "corpus-seed" / GetParam().m_pszName);
}

TEST_P(FuzzReplay, StartingInputsOnDiskAreTheDescribedOnes)
{
    const auto files = FilesIn(kRoot / "corpus-seed" / GetParam().m_pszName);
    const auto seeds = GetParam().m_pSeeds();
    ASSERT_FALSE(seeds.empty());
    for (const auto& [pszName, bytes] : seeds) {
        SCOPED_TRACE(pszName);
        const auto it = files.find(pszName);
        // Has to be an ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(it, files.end()) << "regenerate with fuzz_make_seeds";
        EXPECT_EQ(it->second, bytes.toStdString()) << "regenerate with fuzz_make_seeds";
    }
    // The loop has found each seed on disk, so with distinct seed names equal counts mean there is
    // no extra file: two seeds and three files fail here.
    EXPECT_EQ(files.size(), seeds.size());
}

// m_pszName serves as the folder name and the test name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzReplay,
    testing::Values(STarget{"fuzz_decoder", FuzzDecoderInput, FuzzDecoderSeeds},
                    STarget{"fuzz_registry", FuzzRegistryInput, FuzzRegistrySeeds}),
    [](const testing::TestParamInfo<STarget>& info) { return std::string(info.param.m_pszName); });

} // namespace
