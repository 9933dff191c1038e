/* A gdk-pixbuf loader module for one of the five Japanese picture formats. The same source is
   built once per format (RETRO_PIXBUF_FORMAT names it), so that each format has its own name,
   MIME type, extension and signature, as gdk-pixbuf-query-loaders lists them. Decoding is the
   decoder libraries' through retro_decode.h; this file only feeds them and hands the picture to
   gdk-pixbuf. */
#include <stdio.h>
#include <string.h>

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "desktop/decode/retro_decode.h"
#include "desktop/gdkpixbuf/pixbuf_formats.h"

/* Carries the loader state from begin_load through each load_increment to stop_load, which frees
   it: the client's callbacks and user data as given, and the bytes gathered so far. */
typedef struct LoadContext {
    GdkPixbufModuleSizeFunc size_func;
    GdkPixbufModulePreparedFunc prepared_func;
    GdkPixbufModuleUpdatedFunc updated_func;
    gpointer user_data;
    GByteArray* bytes; /* the decoders take a whole file */
} LoadContext;

/* Looks up this build's row in the shared format table; pixbuf_format gives the first row when the
   format is not in it. */
static const PixbufFormat* this_format(void) {
    return pixbuf_format(RETRO_PIXBUF_FORMAT);
}

/* Prefixes the reason with the format's description, for example "Pi picture: " followed by the
   decoder's text. */
static void fail(GError** error, int code, const char* reason) {
    g_set_error(error, GDK_PIXBUF_ERROR, code, "%s: %s", this_format()->description, reason);
}

/* Only RETRO_TOO_LARGE counts as a memory failure; every other decoder result is reported as a
   corrupt picture. */
static int error_code(RetroResult result) {
    return result == RETRO_TOO_LARGE ? GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY
                                     : GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
}

/* Never fails: nothing is parsed until stop_load, so the error argument is unused. */
static gpointer begin_load(GdkPixbufModuleSizeFunc size_func,
                           GdkPixbufModulePreparedFunc prepared_func,
                           GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data,
                           GError** error) {
    (void)error;
    LoadContext* context = g_new0(LoadContext, 1);
    context->size_func = size_func;
    context->prepared_func = prepared_func;
    context->updated_func = updated_func;
    context->user_data = user_data;
    context->bytes = g_byte_array_new();
    return context;
}

static gboolean load_increment(gpointer data, const guchar* buffer, guint size, GError** error) {
    LoadContext* context = data;
    /* Written as a subtraction from the limit so that len plus size cannot overflow; len never
       exceeds the limit because every append has passed this check. With a limit of 100 and 90
       bytes held, a 20-byte chunk fails since 20 > 10. */
    if (size > retro_max_input_bytes() - context->bytes->len) {
        fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, retro_result_text(RETRO_TOO_LARGE));
        return FALSE;
    }
    g_byte_array_append(context->bytes, buffer, size);
    return TRUE;
}

/* Destroy notify for gdk_pixbuf_new_from_data, so the pixbuf releases the decoder's buffer when
   its last reference goes. */
static void free_pixels(guchar* pixels, gpointer data) {
    (void)data;
    retro_free_pixels(pixels);
}

/* 0xFFRRGGBB words to R, G, B bytes, in place: each row keeps its stride. */
static void pack_rgb(RetroPicture* picture) {
    /* Working forward keeps the in-place rewrite sound: pixel x is read into a local before bytes
       3x to 3x+2 are written, and those bytes all lie below 4x+4, where the next unread word
       starts. The row stride is left unchanged. */
    for (int32_t y = 0; y < picture->info.height; ++y) {
        guchar* row = (guchar*)picture->pixels + picture->stride_bytes * (size_t)y;
        const uint32_t* words = (const uint32_t*)row;
        for (int32_t x = 0; x < picture->info.width; ++x) {
            const uint32_t pixel = words[x];
            guchar* out = row + 3 * (size_t)x;
            /* The shifts and the byte casts keep red, green and blue; the top byte is dropped. */
            out[0] = (guchar)(pixel >> 16);
            out[1] = (guchar)(pixel >> 8);
            out[2] = (guchar)pixel;
        }
    }
}

/* The pixel aspect as gdk-pixbuf's own resolution options, which its PNG and TIFF writers keep. */
static void set_aspect_options(GdkPixbuf* pixbuf, const RetroInfo* info) {
    /* Nothing is set when retro_aspect_dpi gives no resolution; otherwise each value is rounded by
       adding 0.5 and truncating, so 71.6 becomes "72". */
    double x_dpi = 0, y_dpi = 0;
    if (!retro_aspect_dpi(info, &x_dpi, &y_dpi)) return;
    char text[G_ASCII_DTOSTR_BUF_SIZE];
    g_snprintf(text, sizeof text, "%d", (int)(x_dpi + 0.5));
    gdk_pixbuf_set_option(pixbuf, "x-dpi", text);
    g_snprintf(text, sizeof text, "%d", (int)(y_dpi + 0.5));
    gdk_pixbuf_set_option(pixbuf, "y-dpi", text);
}

static gboolean decode(LoadContext* context, GError** error) {
    const RetroFormat format = this_format()->format;
    const guint8* file = context->bytes->data;
    const size_t size = context->bytes->len;
    RetroInfo info;
    /* Only the header is read here, so that size_func can be asked, and a zero size refused,
       before the full decode. */
    RetroResult result = retro_read_info(format, file, size, &info);
    if (result != RETRO_OK) {
        fail(error, error_code(result), retro_result_text(result));
        return FALSE;
    }
    /* The client may ask for another size (gdk-pixbuf scales afterwards) or for none at all. */
    int width = info.width, height = info.height;
    /* The asked size is only tested for zero; the pixbuf is still built at the decoded width and
       height. */
    if (context->size_func) context->size_func(&width, &height, context->user_data);
    if (width == 0 || height == 0) {
        fail(error, GDK_PIXBUF_ERROR_FAILED, "the picture was asked for at no size");
        return FALSE;
    }
    RetroPicture picture;
    result = retro_decode(format, file, size, &picture);
    if (result != RETRO_OK) {
        fail(error, error_code(result), retro_result_text(result));
        return FALSE;
    }
    /* Must run before wrapping the buffer, which gdk-pixbuf reads as 3-byte RGB without alpha at
       the decoder's stride. */
    pack_rgb(&picture);
    /* Ownership of the pixel buffer passes to the pixbuf here, released later through free_pixels. */
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data((const guchar*)picture.pixels, GDK_COLORSPACE_RGB,
                                                 FALSE, 8, picture.info.width, picture.info.height,
                                                 (int)picture.stride_bytes, free_pixels, NULL);
    if (!pixbuf) {
        /* The pixbuf was not made, so the buffer is still ours to free. */
        retro_free_pixels(picture.pixels);
        fail(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, retro_result_text(RETRO_TOO_LARGE));
        return FALSE;
    }
    set_aspect_options(pixbuf, &picture.info);
    /* The whole picture is ready at once, so prepared is followed by a single update covering the
       full area. */
    if (context->prepared_func) context->prepared_func(pixbuf, NULL, context->user_data);
    if (context->updated_func)
        context->updated_func(pixbuf, 0, 0, picture.info.width, picture.info.height,
                              context->user_data);
    /* Drops the reference from gdk_pixbuf_new_from_data; the pixbuf lives on only through
       references the callbacks took. */
    g_object_unref(pixbuf);
    return TRUE;
}

/* All decoding happens here, once every byte has arrived; the context is freed whether or not it
   succeeds. */
static gboolean stop_load(gpointer data, GError** error) {
    LoadContext* context = data;
    const gboolean done = decode(context, error);
    g_byte_array_unref(context->bytes);
    g_free(context);
    return done;
}

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module);
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info);

/* Only the incremental-loading entry points are set. */
void fill_vtable(GdkPixbufModule* module) {
    module->begin_load = begin_load;
    module->stop_load = stop_load;
    module->load_increment = load_increment;
}

/* Hands out the table's static strings and patterns by pointer; the casts only drop const. */
void fill_info(GdkPixbufFormat* info) {
    const PixbufFormat* format = this_format();
    info->name = (gchar*)format->name;
    info->signature = (GdkPixbufModulePattern*)format->signature;
    info->description = (gchar*)format->description;
    info->mime_types = (gchar**)format->mime_types;
    info->extensions = (gchar**)format->extensions;
    info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
}
