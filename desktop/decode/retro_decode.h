/* The five Japanese picture formats as the desktop's own frameworks (gdk-pixbuf, Qt) take them:
   a plain C interface over the decoder libraries the .spi plug-ins are built from, so every
   reader of these files decodes them with the same code and the same limits. */
#ifndef ZORVANE_DESKTOP_RETRO_DECODE_H
#define ZORVANE_DESKTOP_RETRO_DECODE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum RetroFormat {
    RETRO_FORMAT_NONE = 0,
    RETRO_FORMAT_MAG,
    RETRO_FORMAT_PI,
    RETRO_FORMAT_PIC, /* X68000 PIC, not the other vendor's PIC of the same extension */
    RETRO_FORMAT_PIC2,
    RETRO_FORMAT_XLD4
} RetroFormat;

typedef enum RetroResult {
    RETRO_OK = 0,
    RETRO_NOT_THIS_FORMAT, /* the bytes are not a picture of the asked format */
    RETRO_TRUNCATED,       /* the file ends before its picture can be decoded */
    RETRO_BROKEN,          /* the format is right, the content is not */
    RETRO_TOO_LARGE,       /* beyond the decoders' limits, or memory is short */
    RETRO_FAILED           /* any other failure */
} RetroResult;

/* How many of a file's first bytes retro_sniff wants to see to judge it. */
#define RETRO_SNIFF_BYTES 2048u

/* The largest file the decoders read (they take a file whole), in bytes. */
size_t retro_max_input_bytes(void);

/* Which of the formats a file's first bytes (up to RETRO_SNIFF_BYTES) begin, by signature and
   header, never by name; RETRO_FORMAT_NONE for anything else. */
RetroFormat retro_sniff(const uint8_t* head, size_t size);

/* What a file's header says, without decoding its pixels. The densities keep the ratio of
   horizontal to vertical dots per unit length: 1 and 1 for square pixels, 2 and 1 for pixels
   twice as tall as wide. */
typedef struct RetroInfo {
    int32_t width;
    int32_t height;
    uint16_t x_density;
    uint16_t y_density;
} RetroInfo;

RetroResult retro_read_info(RetroFormat format, const uint8_t* file, size_t size, RetroInfo* info);

/* A decoded picture: top-down rows of 32-bit pixels 0xFFRRGGBB in the machine's byte order,
   `stride_bytes` apart. The caller releases `pixels` with retro_free_pixels. */
typedef struct RetroPicture {
    RetroInfo info;
    uint32_t* pixels;
    size_t stride_bytes;
} RetroPicture;

/* Decodes a whole file. Nothing is handed out on failure. */
RetroResult retro_decode(RetroFormat format, const uint8_t* file, size_t size,
                         RetroPicture* picture);

void retro_free_pixels(void* pixels);

/* The pixel aspect as a resolution, for readers that honour a picture's physical size: the
   denser axis gets RETRO_NOMINAL_DPI, the other proportionally less. Returns 0 and leaves both
   alone for square pixels, which state no resolution. */
#define RETRO_NOMINAL_DPI 96.0
int retro_aspect_dpi(const RetroInfo* info, double* x_dpi, double* y_dpi);

/* A short English sentence for a result, for the frameworks' error messages. */
const char* retro_result_text(RetroResult result);

#ifdef __cplusplus
}
#endif

#endif
