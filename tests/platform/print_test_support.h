#pragma once
// Helpers of the printing tests: pictures to print, the PDF tools that read
// what was printed (as a printer or a viewer would), and pages rendered back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/print_backend.h"

namespace print_test {

struct CommandResult {
    int status = -1;
    std::string output;  // standard output
};

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The PDF tools come with tools/setup.sh (qpdf, poppler-utils).
inline ::testing::AssertionResult HasTool(const char* name)
{
    if (RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1").status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " is not installed (tools/setup.sh installs it)";
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The value of "Key:" in pdfinfo's output, without the padding.
inline std::string InfoField(const std::string& info, const std::string& key)
{
    std::istringstream lines(info);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size() + 1, key + ":") != 0)
            continue;
        const size_t start = line.find_first_not_of(' ', key.size() + 1);
        return start == std::string::npos ? "" : line.substr(start);
    }
    return "";
}

// The images that pdfimages -list reports: page, width and height of each.
struct ListedImage {
    int page = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ListedImage&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const ListedImage& image)
{
    return out << "page " << image.page << " " << image.width << "x" << image.height;
}

inline std::vector<ListedImage> ListImages(const std::string& pdfPath)
{
    std::vector<ListedImage> images;
    std::istringstream lines(RunCommand("pdfimages -list '" + pdfPath + "'").output);
    std::string line;
    while (std::getline(lines, line)) {
        ListedImage image;
        int number = 0;
        char type[16] = "";
        if (std::sscanf(line.c_str(), "%d %d %15s %d %d", &image.page, &number, type, &image.width, &image.height) ==
                5 &&
            std::string(type) == "image") {
            images.push_back(image);
        }
    }
    return images;
}

// A 32-bit BGRX picture; the fourth byte is set, as a texture's alpha would be.
struct Picture {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint32_t> pixels;

    Picture(int w, int h, int p, uint32_t fill) : width(w), height(h), pitch(p), pixels(size_t(p) * h, fill) { }
    uint32_t& At(int x, int y) { return pixels[size_t(y) * pitch + x]; }
};

inline uint32_t Bgrx(int red, int green, int blue)
{
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// Twelve colours far apart, one for each block of a 4 x 3 grid.
inline uint32_t BlockColour(int column, int row)
{
    static const uint32_t colours[12] = {
        Bgrx(255, 0, 0), Bgrx(0, 255, 0), Bgrx(0, 0, 255), Bgrx(255, 255, 0), Bgrx(255, 0, 255), Bgrx(0, 255, 255),
        Bgrx(0, 0, 0),   Bgrx(128, 0, 0), Bgrx(0, 128, 0), Bgrx(0, 0, 128),   Bgrx(128, 128, 0), Bgrx(0, 128, 128),
    };
    return colours[row * 4 + column];
}

// 1024 x 768 in blocks of 256 x 256, as a window printed whole would be.
inline Picture Blocks()
{
    Picture picture(1024, 768, 1024, 0);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            picture.At(x, y) = BlockColour(x / 256, y / 256);
    return picture;
}

// A page that pdftoppm rendered, as RGB.
struct RenderedPage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    uint32_t At(int x, int y) const
    {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return Bgrx(p[0], p[1], p[2]);
    }
};

// Every page of the PDF rendered at `dpi` by pdftoppm; empty when it failed.
inline std::vector<RenderedPage> RenderPages(const std::string& pdfPath, int dpi, const std::string& prefix)
{
    std::vector<RenderedPage> pages;
    if (RunCommand("pdftoppm -r " + std::to_string(dpi) + " '" + pdfPath + "' '" + prefix + "'").status != 0)
        return pages;
    for (int number = 1;; ++number) {
        const std::string data = ReadFile(prefix + "-" + std::to_string(number) + ".ppm");
        RenderedPage page;
        int maximum = 0;
        int consumed = 0;
        if (data.empty() ||
            std::sscanf(data.c_str(), "P6 %d %d %d%n", &page.width, &page.height, &maximum, &consumed) != 3)
            break;
        const size_t size = size_t(page.width) * page.height * 3;
        if (data.size() < consumed + 1 + size)
            break;
        page.rgb.assign(data.begin() + consumed + 1, data.begin() + consumed + 1 + size);
        pages.push_back(std::move(page));
    }
    return pages;
}

// Channels within 16 of each other (a rendered page is smoothed a little).
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (actual >> shift) & 0xFF;
        const int e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 16)
            return ::testing::AssertionFailure()
                   << std::hex << "colour " << (actual & 0xFFFFFF) << ", expected " << (expected & 0xFFFFFF);
    }
    return ::testing::AssertionSuccess();
}

inline const uint32_t kWhite = Bgrx(255, 255, 255);

// A fixed creation date, so that equal documents are equal bytes.
inline std::time_t FixedDate()
{
    return 1577934245;
}  // 2020-01-02 03:04:05 UTC

}  // namespace print_test
