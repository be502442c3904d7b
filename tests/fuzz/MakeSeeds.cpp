// Writes the fuzz targets' starting inputs: fuzz_make_seeds <folder> creates
// <folder>/fuzz_decoder/<name> and <folder>/fuzz_registry/<name>.

#include <QByteArray>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

std::vector<std::pair<const char*, QByteArray>> FuzzDecoderSeeds();
std::vector<std::pair<const char*, QByteArray>> FuzzRegistrySeeds();

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    // The folder names have to equal the m_pszName values in FuzzReplay.cpp, which looks for the
    // seeds under them.
    const std::pair<const char*, std::vector<std::pair<const char*, QByteArray>>> targets[] = {
        {"fuzz_decoder", FuzzDecoderSeeds()},
        {"fuzz_registry", FuzzRegistrySeeds()},
    };
    for (const auto& [pszTarget, seeds] : targets) {
        const fs::path dir = fs::path(argv[1]) / pszTarget;
        fs::create_directories(dir);
        for (const auto& [pszName, bytes] : seeds) {
            // Replaces a file of the same name but deletes no others: after a seed is renamed the
            // old file stays, and the count check in FuzzReplay fails until it is removed.
            std::ofstream out(dir / pszName, std::ios::binary | std::ios::trunc);
            out.write(bytes.constData(), bytes.size());
            // A failed open ends up here too. Files written before the failure remain.
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", (dir / pszName).c_str());
                return 1;
            }
        }
    }
    return 0;
}
