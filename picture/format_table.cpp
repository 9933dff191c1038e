/*
 * Decides which loader reads a picture from its upper-cased extension, by a linear search of the
 * four built-in extensions and then of the plug-in rows in table order, where the first match
 * wins. It also maps a plug-in's non-zero result code to the reason text shown for it.
 */
#include "picture/format_table.h"

#include <array>

namespace picture {
namespace {

constexpr std::array<std::string_view, 4> kBuiltIn{".BMP", ".ICO", ".WMF", ".EMF"};

// Named so that each row reads as a list of properties; a row writes the negation to leave that
// property off.
constexpr bool kInfoFirst = true, kPreview = true, kAspect = true;

// Tested in this order; the first match decides.
constexpr std::array<PluginFormat, 9> kPlugins{{
    // extension, kind, library, label, reads info first, has a preview, corrects the aspect
    {".JPG", 1, "ifjpeg.spi", "JPG", kInfoFirst, kPreview, !kAspect},
    {".JPE", 1, "ifjpeg.spi", "JPG", kInfoFirst, kPreview, !kAspect},
    {".GIF", 2, "ifgif.spi", "GIF", !kInfoFirst, !kPreview, !kAspect},
    {".TIF", 3, "iftiff.spi", "TIFF", !kInfoFirst, !kPreview, !kAspect},
    {".PIC", 4, "ifpic.spi", "PIC", !kInfoFirst, !kPreview, kAspect},
    {".P2", 5, "ifpic2.spi", "PIC2", !kInfoFirst, !kPreview, kAspect},
    {".MAG", 6, "ifmag.spi", "MAG", !kInfoFirst, !kPreview, !kAspect},
    {".Q4", 7, "ifxld4.spi", "XLD4", !kInfoFirst, !kPreview, !kAspect},
    {".PI", 8, "ifpi.spi", "PI", !kInfoFirst, !kPreview, !kAspect},
}};

} // namespace

bool IsBuiltInExtension(std::string_view upperExtension) {
    for (std::string_view ext : kBuiltIn)
        if (ext == upperExtension) return true;
    return false;
}

// The comparison is exact, so a lower-case or dotless extension finds nothing; the pointer
// returned is into the static table and stays valid.
const PluginFormat* FindPluginFormat(std::string_view upperExtension) {
    for (const PluginFormat& format : kPlugins)
        if (format.extension == upperExtension) return &format;
    return nullptr;
}

// Code 2 shares the text of the built-in loader's refusal; any code outside 2 to 6, including 1
// and -1, falls to the generic text.
std::string_view PluginResultText(int32_t resultCode) {
    switch (resultCode) {
    case 2:
        return kUnknownFormatText;
    case 3:
        return "データが壊れている";
    case 4:
        return "メモリーが確保出来ない";
    case 5:
        return "メモリーエラー";
    case 6:
        return "ファイルリードエラー";
    default:
        return "その他のエラー";
    }
}

// For the GIF row this gives "IFGIF.SPI not found".
std::string PluginMissingText(const PluginFormat& format) {
    return "IF" + std::string(format.label) + ".SPI not found";
}

} // namespace picture
