/* A gdk-pixbuf client that reads our formats through whatever modules GDK_PIXBUF_MODULE_FILE
   lists (the tests point it at a cache made from a staged install):
     equal FILE REF.png DX DY  FILE reads, picked by its MIME type, to exactly REF's pixels, with
                               the pixel aspect of densities DX:DY in its resolution options
     sweep FOLDER...           every file, whole and cut short, through every one of our
                               modules: no crash, and a failure comes with an error */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* const kModules[] = {"mag", "pi", "x68k-pic", "pic2", "xld4"};
static int failures = 0;

static void check(gboolean ok, const char* what, const char* detail) {
    if (ok) return;
    ++failures;
    fprintf(stderr, "FAILED: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
}

static guint32 pixel_at(const GdkPixbuf* pixbuf, int x, int y) {
    const guchar* p = gdk_pixbuf_read_pixels(pixbuf) +
                      (size_t)y * gdk_pixbuf_get_rowstride(pixbuf) +
                      (size_t)x * gdk_pixbuf_get_n_channels(pixbuf);
    return (guint32)p[0] << 16 | (guint32)p[1] << 8 | p[2];
}

/* zorvane-decode shows pixels that are not square stretched, as the view window does; the
   modules never stretch. The fixtures' aspects are whole ratios, so the reference is met by
   repeating rows or columns. */
static gboolean stretched_to(int w, int h, int dx, int dy, int rw, int rh) {
    if (dx <= 0 || dy <= 0) return FALSE;
    return dx < dy ? (rw == w * dy / dx && rh == h) : (rw == w && rh == h * dx / dy);
}

static double option_number(GdkPixbuf* pixbuf, const char* key) {
    const char* value = gdk_pixbuf_get_option(pixbuf, key);
    return value ? g_ascii_strtod(value, NULL) : 0;
}

static int equal(const char* file, const char* reference_file, int dx, int dy) {
    GError* error = NULL;
    GdkPixbuf* reference = gdk_pixbuf_new_from_file(reference_file, &error);
    check(reference != NULL, "reference readable", error ? error->message : NULL);
    g_clear_error(&error);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file, &error);
    check(pixbuf != NULL, file, error ? error->message : NULL);
    g_clear_error(&error);
    if (!pixbuf || !reference) return failures;

    int width = 0, height = 0;
    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(file, &width, &height);
    check(format != NULL, "file info", file);
    if (format) {
        gchar* name = gdk_pixbuf_format_get_name(format);
        gboolean ours = FALSE;
        for (size_t i = 0; i < G_N_ELEMENTS(kModules); ++i)
            ours = ours || strcmp(name, kModules[i]) == 0;
        check(ours, "read by one of our modules, not", name);
        g_free(name);
    }
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    check(width == w && height == h, "file info gives the picture's size", NULL);
    const int rw = gdk_pixbuf_get_width(reference), rh = gdk_pixbuf_get_height(reference);
    const gboolean comparable = (w == rw && h == rh) || stretched_to(w, h, dx, dy, rw, rh);
    check(comparable, "the reference's size", NULL);
    if (comparable) {
        long differing = 0;
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                differing += pixel_at(pixbuf, x * w / rw, y * h / rh) != pixel_at(reference, x, y);
        char text[64];
        g_snprintf(text, sizeof text, "%ld pixels differ", differing);
        check(differing == 0, "pixels equal the reference", text);
    }
    const double x_dpi = option_number(pixbuf, "x-dpi"), y_dpi = option_number(pixbuf, "y-dpi");
    if (dx == dy) {
        check(x_dpi == 0 && y_dpi == 0, "square pixels state no resolution", NULL);
    } else {
        char text[96];
        g_snprintf(text, sizeof text, "x-dpi %g, y-dpi %g for densities %d:%d", x_dpi, y_dpi, dx,
                   dy);
        check(y_dpi > 0 && fabs(x_dpi / y_dpi - (double)dx / dy) < 0.02, "aspect options", text);
    }
    g_object_unref(pixbuf);
    g_object_unref(reference);
    return failures;
}

/* Feeds bytes to one of our modules by name; a failure must come with an error. */
static void read_once(const guchar* bytes, gsize size, const char* module, const char* what) {
    GError* error = NULL;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(module, &error);
    check(loader != NULL, "our module is listed", error ? error->message : module);
    g_clear_error(&error);
    if (!loader) return;
    const gsize chunk = 4096;
    gboolean ok = TRUE;
    for (gsize at = 0; ok && at < size; at += chunk)
        ok = gdk_pixbuf_loader_write(loader, bytes + at, MIN(chunk, size - at), &error);
    if (ok)
        ok = gdk_pixbuf_loader_close(loader, &error);
    else
        gdk_pixbuf_loader_close(loader, NULL);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (ok)
        check(pixbuf != NULL, what, "reported success without a picture");
    else
        check(error != NULL, what, "failed without an error");
    g_clear_error(&error);
    g_object_unref(loader);
}

static int sweep(int count, char** folders) {
    int files = 0;
    for (int i = 0; i < count; ++i) {
        GDir* dir = g_dir_open(folders[i], 0, NULL);
        if (!dir) continue;
        const char* entry;
        while ((entry = g_dir_read_name(dir)) != NULL) {
            gchar* path = g_build_filename(folders[i], entry, NULL);
            gchar* bytes = NULL;
            gsize size = 0;
            if (g_file_test(path, G_FILE_TEST_IS_REGULAR) &&
                g_file_get_contents(path, &bytes, &size, NULL)) {
                ++files;
                GError* error = NULL;
                GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path, &error);
                check(pixbuf != NULL || error != NULL, path, "failed without an error");
                g_clear_error(&error);
                if (pixbuf) g_object_unref(pixbuf);
                const gsize cuts[] = {size, size / 2, size * 9 / 10, 64};
                for (size_t m = 0; m < G_N_ELEMENTS(kModules); ++m)
                    for (size_t c = 0; c < G_N_ELEMENTS(cuts); ++c)
                        if (cuts[c] <= size)
                            read_once((const guchar*)bytes, cuts[c], kModules[m], path);
            }
            g_free(bytes);
            g_free(path);
        }
        g_dir_close(dir);
    }
    printf("%d files read\n", files);
    check(files > 0, "some files to read", NULL);
    return failures;
}

int main(int argc, char** argv) {
    if (argc == 6 && strcmp(argv[1], "equal") == 0)
        return equal(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]));
    if (argc >= 3 && strcmp(argv[1], "sweep") == 0) return sweep(argc - 2, argv + 2);
    fprintf(stderr, "usage: %s equal FILE REF DX DY | sweep FOLDER...\n", argv[0]);
    return 64;
}
