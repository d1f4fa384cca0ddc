// Photos as cameras write them, made by libjpeg itself: YCbCr with colour
// at half resolution both ways (4:2:0, libjpeg's default), baseline or
// progressive with libjpeg's own scan script (ten scans).
#pragma once

#include <QByteArray>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace photos {

// A libjpeg compression into memory: the caller sets the picture's fields
// on `cinfo`, starts, writes its rows, then takes the bytes by Finish().
class MemoryJpeg {
public:
    jpeg_compress_struct cinfo{};

    MemoryJpeg()
    {
        cinfo.err = jpeg_std_error(&jerr_);
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &buffer_, &size_);
    }
    ~MemoryJpeg()
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer_);
    }
    MemoryJpeg(const MemoryJpeg&) = delete;
    MemoryJpeg& operator=(const MemoryJpeg&) = delete;

    // libjpeg sets the buffer and its size as the compression ends.
    QByteArray Finish()
    {
        jpeg_finish_compress(&cinfo);
        return QByteArray(reinterpret_cast<const char*>(buffer_), qsizetype(size_));
    }

private:
    jpeg_error_mgr jerr_{};
    unsigned char* buffer_ = nullptr;
    unsigned long size_ = 0;
};

// Light that runs red across and green down over tiles of two blues. It
// compresses as well as a photo of a wall: a 4000 x 3000 progressive one
// at quality 85 is about 500 kB, and is made in a fraction of a second.
// With fullColour every component is sampled 1 x 1 (4:4:4).
inline QByteArray LibjpegPhoto(int width, int height, bool progressive, int quality = 85, bool fullColour = false)
{
    MemoryJpeg jpeg;
    jpeg_compress_struct& cinfo = jpeg.cinfo;
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (fullColour) {
        for (int i = 0; i < cinfo.num_components; ++i)
            cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(x * 255 / width);
            row[size_t(x) * 3 + 1] = JSAMPLE(y * 255 / height);
            row[size_t(x) * 3 + 2] = JSAMPLE((x / 97 + y / 89) % 2 ? 200 : 60);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    return jpeg.Finish();
}

}  // namespace photos
