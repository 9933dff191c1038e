/*
 * Turns the byte strings and face names of font records into Unicode text and installed font
 * families. DecodeText looks the charset up in the code-page table and falls back to the Western
 * entry unless the charset is the symbol set. It then decodes the whole buffer in one call, or one
 * character at a time when the page is double-byte or per-character byte counts are wanted.
 * MapFaceName folds a face name with compatibility normalisation, lower case and no spaces before
 * matching the Japanese Mincho and Gothic faces, so full-width and spaced spellings match too.
 */
#include "imageio/metafile/text_codec.h"

#include "platform/paths.h"

#include <QStringDecoder>

#include <array>

namespace imageio::metafile {
namespace {

// Pairs a font-record character-set number with the codec name given to QStringDecoder, and says
// whether a character may take two bytes.
struct Codepage {
    uint8_t charset;
    const char* name;
    bool doubleByte;
};

constexpr std::array kCodepages{
    Codepage{0, "windows-1252", false},   Codepage{128, "Shift_JIS", true},
    Codepage{129, "windows-949", true},   Codepage{130, "windows-949", true},
    Codepage{134, "GBK", true},           Codepage{136, "Big5", true},
    Codepage{161, "windows-1253", false}, Codepage{162, "windows-1254", false},
    Codepage{163, "windows-1258", false}, Codepage{177, "windows-1255", false},
    Codepage{178, "windows-1256", false}, Codepage{186, "windows-1257", false},
    Codepage{204, "windows-1251", false}, Codepage{222, "windows-874", false},
    Codepage{238, "windows-1250", false}, Codepage{255, "IBM437", false},
};

// Linear search over the sixteen entries. Any charset not listed gives nullptr, which DecodeText
// turns into the Western entry or the symbol path.
const Codepage* Find(uint8_t charset) {
    for (const Codepage& c : kCodepages)
        if (c.charset == charset) return &c;
    return nullptr;
}

bool IsLeadByte(const Codepage& cp, uint8_t b) {
    // Shift_JIS lead bytes are asked of the platform; the other double-byte pages here take any
    // byte from 0x81 to 0xFE as a lead.
    if (cp.charset == kShiftJisCharset) return platform::IsDBCSLeadByte(b);
    return b >= 0x81 && b <= 0xFE;
}

} // namespace

QString DecodeText(std::span<const uint8_t> bytes, uint8_t charset,
                   std::vector<int>* bytesPerChar) {
    // DEFAULT_CHARSET and the unlisted ones are taken as the Western code page; the symbol set
    // keeps its byte values.
    const Codepage* cp = Find(charset);
    // Example: charset 1, which is not in the table, gets windows-1252, while charset 2 stays null
    // and goes to the byte-for-byte path below.
    if (!cp && charset != kSymbolCharset) cp = Find(0);
    QString out;
    // Cleared first so the vector always matches this result's UTF-16 units, even when the caller
    // reuses it.
    if (bytesPerChar) bytesPerChar->clear();
    if (!cp) {
        // Symbol path: each byte becomes the code point of the same value, one unit per byte, so
        // 0x61 stays U+0061 until MapSymbolCodes remaps it.
        for (uint8_t b : bytes) {
            out.append(QChar(b));
            if (bytesPerChar) bytesPerChar->push_back(1);
        }
        return out;
    }
    QStringDecoder decoder(cp->name);
    // A codec name this Qt build does not know falls back to Latin-1 rather than producing
    // nothing.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1);
    // Single-byte pages with no count request are decoded in one call.
    if (!cp->doubleByte && !bytesPerChar) {
        return decoder.decode(QByteArrayView(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<qsizetype>(bytes.size())));
    }
    // Character by character, so that each one's byte count is known.
    for (size_t i = 0; i < bytes.size();) {
        // A lead byte at the very end has no trail byte, so it is taken alone. For example,
        // Shift_JIS 0x82 0xA0 is one two-byte character, but a final lone 0x82 is a one-byte
        // piece.
        const size_t len =
            cp->doubleByte && IsLeadByte(*cp, bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
        // A fresh decoder for each piece keeps a stateful decoder from carrying a leftover lead
        // byte into the next character.
        QStringDecoder one(cp->name);
        if (!one.isValid()) one = QStringDecoder(QStringDecoder::Latin1);
        QString piece = one.decode(
            QByteArrayView(reinterpret_cast<const char*>(bytes.data() + i), qsizetype(len)));
        // Every input piece yields at least one unit, so the byte counts below still add up to
        // bytes.size().
        if (piece.isEmpty()) piece = QChar(QChar::ReplacementCharacter); // a cut-off lead byte
        out.append(piece);
        // The first unit of a piece carries its byte count, and any further unit, such as a
        // surrogate's second half, carries 0.
        if (bytesPerChar)
            for (qsizetype k = 0; k < piece.size(); ++k)
                bytesPerChar->push_back(k == 0 ? static_cast<int>(len) : 0);
        i += len;
    }
    return out;
}

QString MapFaceName(const QString& face, uint8_t charset) {
    const QString f = face.trimmed();
    // Example: the full-width spelling "ＭＳ Ｐゴシック" folds to "msp" followed by the katakana, which
    // counts both as an MS face and as proportional.
    const QString folded = f.normalized(QString::NormalizationForm_KC).toLower().remove(' ');
    const bool proportional = folded.contains(QStringLiteral("msp")) ||
                              folded.contains(QStringLiteral("pゴシック")) ||
                              folded.contains(QStringLiteral("p明朝"));
    // The Japanese system faces, in either spelling; other "Gothic" families stay as they are.
    const bool msFace = folded.startsWith(QStringLiteral("ms"));
    if (folded.contains(QStringLiteral("明朝")) ||
        (msFace && folded.contains(QStringLiteral("mincho"))))
        return proportional ? QStringLiteral("IPAPMincho") : QStringLiteral("IPAMincho");
    if (folded.contains(QStringLiteral("ゴシック")) ||
        (msFace && folded.contains(QStringLiteral("gothic"))))
        return proportional ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic");
    // A nameless font in the Japanese charset gets the proportional Gothic family.
    if (f.isEmpty() && charset == kShiftJisCharset) return QStringLiteral("IPAPGothic");
    // Other names come back trimmed but otherwise unchanged.
    return f;
}

} // namespace imageio::metafile
