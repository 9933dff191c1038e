/* What each loader module tells gdk-pixbuf about its format: the name, the MIME type of our
   shared-mime-info file (gdk-pixbuf picks a module by the MIME type the file's content and name
   give), the extension and the signature (used where no MIME database is at hand). */
#ifndef ZORVANE_DESKTOP_PIXBUF_FORMATS_H
#define ZORVANE_DESKTOP_PIXBUF_FORMATS_H

#include <gdk-pixbuf/gdk-pixbuf-io.h>

#include "desktop/decode/retro_decode.h"

typedef struct PixbufFormat {
    RetroFormat format;
    const char* name;
    const char* description;
    const char* const* mime_types;
    const char* const* extensions;
    const GdkPixbufModulePattern* signature;
} PixbufFormat;

/* Pattern masks: ' ' the byte must match, 'x' any byte. */
static const char* const kMagMime[] = {"image/x-mag", NULL};
static const char* const kMagExtensions[] = {"mag", NULL};
static const GdkPixbufModulePattern kMagSignature[] = {{"MAKI02  ", NULL, 100}, {NULL, NULL, 0}};

static const char* const kPiMime[] = {"image/x-pi", NULL};
static const char* const kPiExtensions[] = {"pi", NULL};
static const GdkPixbufModulePattern kPiSignature[] = {{"Pi", NULL, 50}, {NULL, NULL, 0}};

static const char* const kPicMime[] = {"image/x-x68k-pic", NULL};
static const char* const kPicExtensions[] = {"pic", NULL};
static const GdkPixbufModulePattern kPicSignature[] = {{"PIC", NULL, 80}, {NULL, NULL, 0}};

static const char* const kPic2Mime[] = {"image/x-pic2", NULL};
static const char* const kPic2Extensions[] = {"p2", NULL};
static const GdkPixbufModulePattern kPic2Signature[] = {{"P2DT", NULL, 100}, {NULL, NULL, 0}};

static const char* const kXld4Mime[] = {"image/x-xld4", NULL};
static const char* const kXld4Extensions[] = {"q4", NULL};
static const GdkPixbufModulePattern kXld4Signature[] = {
    {"xxxxxxxxxxxMAJYO", "xxxxxxxxxxx     ", 100}, {NULL, NULL, 0}};

static const PixbufFormat kPixbufFormats[] = {
    {RETRO_FORMAT_MAG, "mag", "MAG (MAKI02) picture", kMagMime, kMagExtensions, kMagSignature},
    {RETRO_FORMAT_PI, "pi", "Pi picture", kPiMime, kPiExtensions, kPiSignature},
    {RETRO_FORMAT_PIC, "x68k-pic", "X68000 PIC picture", kPicMime, kPicExtensions, kPicSignature},
    {RETRO_FORMAT_PIC2, "pic2", "PIC2 picture", kPic2Mime, kPic2Extensions, kPic2Signature},
    {RETRO_FORMAT_XLD4, "xld4", "XLD4 (Q4) picture", kXld4Mime, kXld4Extensions, kXld4Signature},
};

static inline const PixbufFormat* pixbuf_format(RetroFormat format) {
    for (size_t i = 0; i < sizeof kPixbufFormats / sizeof kPixbufFormats[0]; ++i)
        if (kPixbufFormats[i].format == format) return &kPixbufFormats[i];
    return &kPixbufFormats[0];
}

#endif
