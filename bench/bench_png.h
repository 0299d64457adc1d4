// Plain libpng writing of BGRA frames straight to a file, as a program without the frame
// dumper would write them, and the serial dump as it was before the dumper had workers:
// the baselines of the dump benchmarks.
#pragma once

#include <string>

#include "am_videofile.h"

namespace zolvane::bench {

// level and filters -1 keep libpng's defaults. False when the file cannot be written.
bool writePngRaw(const std::string& name, const unsigned char* bgra, int width, int height, int level, int filters);

// The frame dumper's encoder on one frame, the file written with one plain write: the raw
// encoding the dumps are measured against.
bool writeEncoded(const std::string& name, const unsigned char* bgra, int width, int height);

// The earlier dump of one frame: libpng at zlib level 1 with the none, sub and up filters,
// into a temporary file that is synced and renamed.
bool writePngAsBefore(const std::string& name, const unsigned char* bgra, int width, int height);

// The earlier frame dumper: every frame written by writePngAsBefore inside writeFrame, as
// "<directory>/f.NNNNNN.png".
class SerialDumperAsBefore : public am::VideoFile {
public:
    explicit SerialDumperAsBefore(const std::string& directory) : mDirectory(directory) {}
    const am::Image& setImage(const am::Image& image) override { return mImage = image; }
    void writeFrame() override;
    am::VideoInfo getInfo() const override { return am::VideoInfo(); }
    int getWidth() const override { return 0; }
    int getHeight() const override { return 0; }

private:
    std::string mDirectory;
    am::Image mImage;
    int mCounter = 0;
};

} // namespace zolvane::bench
