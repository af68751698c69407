// Helpers for the file tests: a private temporary folder, whole-file reads,
// and ImageMagick as an independent reader when it is installed.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using FileBytes = std::vector<uint8_t>;

// A fresh folder under the test temporary directory, removed with its files.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "tsy_files_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr) path = buf.data();
    }
    ~TempFolder() {
        for (const std::string &f : Files()) std::remove((path + "/" + f).c_str());
        rmdir(path.c_str());
    }
    std::string operator/(const std::string &name) const { return path + "/" + name; }
    // Names of the files in the folder, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        if (DIR *d = opendir(path.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

inline FileBytes ReadWholeFile(const std::string &path) {
    FileBytes data;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    }
    return data;
}

inline void WriteWholeFile(const std::string &path, const FileBytes &data) {
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
}

inline bool FileExists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline bool HaveImageMagick() {
    static const int have = std::system("convert -version > /dev/null 2>&1") == 0 ? 1 : 0;
    return have != 0;
}

// Decodes a file with ImageMagick into packed 8-bit pixels of the given
// channels ("rgb" or "rgba"); empty when it cannot.
inline FileBytes MagickPixels(const std::string &path, const char *channels, int *width, int *height) {
    FileBytes none;
    std::string cmd = "identify -format '%w %h' '" + path + "[0]' 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return none;
    int w = 0, h = 0;
    const int got = std::fscanf(p, "%d %d", &w, &h);
    pclose(p);
    if (got != 2) return none;
    *width = w;
    *height = h;
    cmd = "convert '" + path + "[0]' -depth 8 " + channels + ":- 2>/dev/null";
    p = popen(cmd.c_str(), "r");
    if (p == nullptr) return none;
    FileBytes data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) data.insert(data.end(), buf, buf + n);
    pclose(p);
    return data;
}
