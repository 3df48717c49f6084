// make_samples [DIRECTORY]: writes symdemo's twelve sample images into
// DIRECTORY (default "Samples"), creating it when needed.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "bmp_writer.h"
#include "demo_samples.h"

int main(int argc, char** argv) {
    // More than one argument prints the usage and exits with 2.
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [DIRECTORY]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argc == 2 ? argv[1] : "Samples";
    try {
        // Does nothing when the directory already exists; a filesystem failure throws and is
        // caught below.
        std::filesystem::create_directories(directory);
        for (const symdemo::SampleImage& sample : symdemo::DemoSamples()) {
            const std::string path = (directory / sample.fileName).string();
            // The first file that cannot be written stops the run with 1; files already written
            // stay on disk.
            if (!symdemo::WriteBmp(path, sample.picture, sample.bitsPerPixel)) {
                std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
                return 1;
            }
            std::printf("%-18s %2d bits %5d x %-5d %s\n", sample.fileName.c_str(), sample.bitsPerPixel,
                        sample.picture.width, sample.picture.height, sample.content.c_str());
        }
    } catch (const std::exception& error) {
        // Catches both libzint refusals from DemoSamples and filesystem errors.
        std::fprintf(stderr, "make_samples: %s\n", error.what());
        return 1;
    }
    return 0;
}
