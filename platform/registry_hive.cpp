/*
 * Turns a hive into its text form and back. SerializeHive writes the signature line, then each key
 * as a bracketed line of its path parts joined by '/', followed by one "name"=type:data line per
 * value. SalvageHive reads such text line by line, keeps every key and value that parses and
 * counts each line that does not; ParseHive accepts only text with no damaged line. Texts are
 * escaped by AppendEscaped and read back by ReadEscape, and names compare ignoring the case of
 * ASCII letters only, through Fold.
 */
#include "platform/registry_hive.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace platform {

namespace {

// Expected as the first line; any other first line counts as one damaged line but is still parsed
// like the rest.
constexpr std::string_view kSignature = "# zorvane registry hive 1";
constexpr char kFileKeySeparator = '/';
constexpr char kPathSeparator = '\\';
constexpr char kHexDigits[] = "0123456789abcdef";

// Only A to Z fold; bytes from 0x80 up are compared as they are, so non-ASCII letters in two cases
// stay distinct names.
unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Length of the valid UTF-8 sequence starting at text[i], or 0 when there is none.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes, fall to the final branch and
    // give 0. For example C3 A9 gives 2, while ED A0 80 gives 0 because A0 is above the 0x9F limit
    // set for ED.
    size_t length;
    unsigned char min2 = 0x80, max2 = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) min2 = 0xA0; // overlong
        if (lead == 0xED) max2 = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) min2 = 0x90; // overlong
        if (lead == 0xF4) max2 = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid rather than read past the end.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < min2 || byte(i + 1) > max2) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

void AppendHexByte(std::string& out, unsigned char c) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0xF];
}

// Escapes bytes for a quoted text or a key part; `alsoEscape` lists the extra printable bytes
// that must not stand as they are.
void AppendEscaped(std::string& out, std::string_view text, std::string_view alsoEscape) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Backslash and quote take a backslash escape, not \xHH, matching the two short forms
        // ReadEscape accepts.
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F && alsoEscape.find(char(c)) == std::string_view::npos) {
            out += char(c);
            ++i;
        } else if (const size_t n = c >= 0x80 ? Utf8SequenceLength(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\\x";
            AppendHexByte(out, c);
            ++i;
        }
    }
}

void AppendHexBytes(std::string& out, std::string_view data) {
    for (size_t i = 0; i < data.size(); ++i) {
        if (i > 0) out += ' ';
        AppendHexByte(out, static_cast<unsigned char>(data[i]));
    }
}

void AppendValue(std::string& out, const std::string& name, const RegValue& value) {
    out += '"';
    AppendEscaped(out, name, "");
    out += "\"=";
    switch (value.type) {
    case kRegSz:
    case kRegExpandSz:
        out += value.type == kRegSz ? "sz:\"" : "expand_sz:\"";
        AppendEscaped(out, value.data, "");
        out += '"';
        return;
    case kRegDword:
        // The four stored bytes are written highest first: data 01 00 00 00 gives dword:00000001.
        // Data of another length falls through to the generic form so no byte is lost.
        if (value.data.size() == 4) {
            out += "dword:";
            for (int i = 3; i >= 0; --i)
                AppendHexByte(out, static_cast<unsigned char>(value.data[i]));
            return;
        }
        break;
    case kRegBinary:
        out += "binary:";
        AppendHexBytes(out, value.data);
        return;
    default:
        break;
    }
    // The generic form keeps the type number and every byte; ParseData reads it back as the same
    // type.
    out += "type(" + std::to_string(value.type) + "):";
    AppendHexBytes(out, value.data);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one escape whose backslash has just been consumed: \\, \" or \xHH.
std::optional<char> ReadEscape(std::string_view line, size_t& pos) {
    if (pos >= line.size()) return std::nullopt;
    const char e = line[pos++];
    if (e == '\\' || e == '"') return e;
    // Only a lowercase x starts a hex escape, and it needs exactly two digits of either case.
    if (e != 'x' || pos + 2 > line.size()) return std::nullopt;
    const int hi = HexValue(line[pos]), lo = HexValue(line[pos + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    pos += 2;
    return char(hi << 4 | lo);
}

// Reads an escaped text from `line` at `pos` up to the first unescaped `end`; leaves `pos` just
// after it.
std::optional<std::string> ReadEscaped(std::string_view line, size_t& pos, char end) {
    // Fails when the line ends before an unescaped `end` or on a malformed escape; an escaped
    // quote does not end the text.
    std::string out;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == end) return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        const auto escaped = ReadEscape(line, pos);
        if (!escaped) return std::nullopt;
        out += *escaped;
    }
    return std::nullopt;
}

// "hh hh hh" (or nothing) to bytes.
std::optional<std::string> ParseHexBytes(std::string_view text) {
    std::string out;
    if (text.empty()) return out;
    // n bytes take 3n-1 characters: "0a ff" is 5 characters and gives 2 bytes, while "0a f" fails
    // here.
    if ((text.size() + 1) % 3 != 0) return std::nullopt;
    out.reserve((text.size() + 1) / 3);
    for (size_t i = 0; i < text.size(); i += 3) {
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The last pair has no trailing separator; between pairs only a single space is accepted.
        if (i + 2 < text.size() && text[i + 2] != ' ') return std::nullopt;
        out += char(hi << 4 | lo);
    }
    return out;
}

std::optional<RegValue> ParseQuotedData(uint32_t type, std::string_view rest) {
    size_t pos = 1;
    if (rest.empty() || rest[0] != '"') return std::nullopt;
    auto text = ReadEscaped(rest, pos, '"');
    // The closing quote must be the last character, so anything after it makes the line damaged.
    if (!text || pos != rest.size()) return std::nullopt;
    return RegValue{type, std::move(*text)};
}

std::optional<RegValue> ParseData(std::string_view data) {
    // The prefix is removed only on a match, so a failed test leaves `data` untouched for the next
    // one.
    const auto startsWith = [&](std::string_view prefix) {
        if (data.substr(0, prefix.size()) != prefix) return false;
        data.remove_prefix(prefix.size());
        return true;
    };
    if (startsWith("sz:")) return ParseQuotedData(kRegSz, data);
    if (startsWith("expand_sz:")) return ParseQuotedData(kRegExpandSz, data);
    if (startsWith("dword:")) {
        if (data.size() != 8) return std::nullopt;
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            const int hi = HexValue(data[2 * i]), lo = HexValue(data[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // The first digit pair becomes the last byte, undoing the order AppendValue writes.
            bytes[3 - i] = char(hi << 4 | lo);
        }
        return RegValue{kRegDword, std::move(bytes)};
    }
    uint32_t type = kRegBinary;
    if (startsWith("type(")) {
        const size_t close = data.find("):");
        // Rejects an empty number and one of more than ten digits; from_chars then rejects values
        // past uint32_t.
        if (close == std::string_view::npos || close == 0 || close > 10) return std::nullopt;
        const auto digits = data.substr(0, close);
        // A leading zero is refused so each type has one spelling: "type(07):" is damaged while
        // "type(7):" is read.
        if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), type);
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        data.remove_prefix(close + 2);
    } else if (!startsWith("binary:")) {
        return std::nullopt;
    }
    // An empty byte list after the prefix gives a value with no data.
    auto bytes = ParseHexBytes(data);
    if (!bytes) return std::nullopt;
    return RegValue{type, std::move(*bytes)};
}

// "[a/b]" to the "\\"-joined path "a\\b".
std::optional<std::string> ParseKeyLine(std::string_view line) {
    // SerializeHive writes the root key, path "", as "[]"; every other line needs at least one
    // nonempty part.
    if (line == "[]") return std::string(); // the root, when a value is stored there
    std::string path;
    size_t pos = 1;
    for (size_t depth = 1;; ++depth) {
        std::string part;
        while (pos < line.size() && line[pos] != kFileKeySeparator && line[pos] != ']') {
            const char c = line[pos++];
            if (c != '\\') {
                part += c;
                continue;
            }
            const auto escaped = ReadEscape(line, pos);
            if (!escaped) return std::nullopt;
            part += *escaped;
        }
        // Fails on a line with no closing ']', an empty part as in "[a//b]", a part that decodes
        // to a backslash or NUL, or too many parts.
        if (pos >= line.size() || !IsValidKeyPart(part) || depth > kRegMaxKeyDepth) {
            return std::nullopt;
        }
        if (!path.empty()) path += kPathSeparator;
        path += part;
        // '/' moves on to the next part and ']' ends the path; text after ']' is damaged.
        // "[a\x2fb/c]" gives "a/b" and "c" joined by a backslash.
        if (line[pos++] == ']') break;
    }
    if (pos != line.size()) return std::nullopt;
    return path;
}

} // namespace

bool RegNameLess::operator()(const std::string& a, const std::string& b) const {
    // "ABC" sorts before "abd", and "Abc" and "abc" are equivalent, so an ordered container with
    // this comparator holds only one of them.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
    });
}

bool RegNamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Fold(static_cast<unsigned char>(x)) == Fold(static_cast<unsigned char>(y));
           });
}

bool IsValidKeyPart(std::string_view part) {
    return !part.empty() && part.size() <= kRegMaxKeyPartBytes &&
           part.find(kPathSeparator) == std::string_view::npos &&
           part.find('\0') == std::string_view::npos;
}

// Adds every prefix: "a\b\c" tries "a", "a\b" and "a\b\c". Returns true when at least one was new.
// An empty path adds the root key "".
bool EnsureKeyPath(RegHive& hive, const std::string& path) {
    bool added = false;
    for (size_t end = path.find(kPathSeparator);; end = path.find(kPathSeparator, end + 1)) {
        added |= hive.keys.try_emplace(path.substr(0, end)).second;
        if (end == std::string::npos) break;
    }
    return added;
}

std::string SerializeHive(const RegHive& hive) {
    std::string out(kSignature);
    out += '\n';
    for (const auto& [path, values] : hive.keys) {
        out += '[';
        size_t start = 0;
        while (true) {
            const size_t end = path.find(kPathSeparator, start);
            // When no separator remains, `end` is npos and substr takes the rest of the path.
            AppendEscaped(out, std::string_view(path).substr(start, end - start), "/[]");
            if (end == std::string::npos) break;
            out += kFileKeySeparator;
            start = end + 1;
        }
        out += "]\n";
        for (const auto& [name, value] : values) {
            AppendValue(out, name, value);
            out += '\n';
        }
    }
    return out;
}

SalvagedHive SalvageHive(std::string_view text) {
    SalvagedHive salvaged;
    // Oversized text yields an empty hive and one damaged line; none of it is parsed.
    if (text.size() > kRegMaxHiveFileBytes) {
        salvaged.damagedLines = 1; // never written by us: nothing in it is taken
        return salvaged;
    }
    RegHive& hive = salvaged.hive;
    // Separate from the hive's keys because EnsureKeyPath also creates parents: a parent's own
    // line after its child's is not counted as a repeat.
    std::set<std::string, RegNameLess> declared;
    // Values under a key line that did not parse have no key to go to.
    RegValueMap* current = nullptr;
    bool first = true;
    size_t lineStart = 0;
    const auto damaged = [&] { ++salvaged.damagedLines; };
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // A trailing carriage return is dropped, so CRLF files parse like LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // edited on another system
        if (first) {
            first = false;
            if (line == kSignature) continue;
            damaged(); // and the line is read as any other
        }
        // Blank lines and lines starting with '#' are skipped without counting.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            const auto path = ParseKeyLine(line);
            // Cleared before parsing, so each value line under a bad key line is counted as
            // damaged.
            current = nullptr;
            if (!path) {
                damaged();
                continue;
            }
            // A key declared twice gathers the values of both places; the file is still not ours.
            if (!declared.insert(*path).second) damaged();
            EnsureKeyPath(hive, *path);
            current = &hive.keys.find(*path)->second;
            continue;
        }
        // A value line before any valid key line, or a line starting with anything but '"' or '[',
        // is damaged.
        if (line[0] != '"' || !current) {
            damaged();
            continue;
        }
        size_t pos = 1;
        auto name = ReadEscaped(line, pos, '"');
        // The name must close its quote, stay within its size limit, hold no NUL and be followed
        // at once by '='.
        if (!name || name->size() > kRegMaxValueNameBytes ||
            name->find('\0') != std::string::npos || pos >= line.size() || line[pos] != '=') {
            damaged();
            continue;
        }
        auto value = ParseData(line.substr(pos + 1));
        // A name given twice keeps its first value.
        if (!value || value->data.size() > kRegMaxValueDataBytes ||
            !current->emplace(std::move(*name), std::move(*value)).second) {
            damaged();
        }
    }
    // Still true only when the loop never ran, that is, for empty text.
    if (first) damaged(); // an empty file is not a hive we wrote
    return salvaged;
}

std::optional<RegHive> ParseHive(std::string_view text) {
    // Strict: any damaged line, even in the signature or a repeated name, gives nullopt rather
    // than a partial hive.
    SalvagedHive salvaged = SalvageHive(text);
    if (!salvaged.Intact()) return std::nullopt;
    return std::move(salvaged.hive);
}

} // namespace platform
