/*
 * Stands in for a LittleCMS transform for RGB matrix-and-curves profiles, using integer table
 * lookups. ForProfile reads the profile's colourants and tone curves and multiplies by the inverse
 * of sRGB's colourant matrix to get rows from input linear light to sRGB linear light. For each
 * row, channel and 8-bit input level it precomputes the fixed-point product. Convert adds three
 * products per output channel, shifts the sum to a 14-bit linear index and looks up sRGB's 8-bit
 * encoding in a table built once. The exact floating-point maths also decides whether the profile
 * counts as sRGB.
 */
#include "plugins/common/matrix_shaper.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "plugins/common/lcms_handles.h"

namespace spi {

namespace {

constexpr int kLinearBits = 16;
constexpr int kMatrixBits = 12;
constexpr int kTableBits = 14; // resolution of linear light looked up to sRGB's 8 bits
constexpr int kTableSize = (1 << kTableBits) + 1;
// Linear light has 16 fraction bits and matrix entries 12, so a product has 28; shifting by 28 -
// 14 = 14 leaves the table's index.
constexpr int kProductShift = kLinearBits + kMatrixBits - kTableBits;
// Half of the shifted-away step, 1 << 13, so that the shift rounds to nearest.
constexpr int32_t kRound = 1 << (kProductShift - 1);
// The three products of an output channel must add up within 32 bits, with the rounding.
constexpr double kLargestRowSum = 7.5;
// 7.5 * 2^28 = 2013265920, plus 8192 for rounding, stays under INT32_MAX (2147483647).
static_assert(kLargestRowSum * double(1LL << (kLinearBits + kMatrixBits)) + kRound <
              double(INT32_MAX));

using Matrix = std::array<std::array<double, 3>, 3>;

// sRGB's encoding of linear light, by its definition.
double EncodeSrgb(double linear) {
    // Out-of-range light is clamped, so a colour outside sRGB's gamut ends at 0 or 255 in that
    // channel.
    const double v = std::clamp(linear, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// sRGB's 8-bit value of each linear light step, by the encoding of its definition.
const std::array<uint8_t, kTableSize>& SrgbEncoding() {
    // Built on first use through a function-local static, which C++ initialises once even across
    // threads; its 16385 entries put full light at index 16384.
    static const std::array<uint8_t, kTableSize> table = [] {
        std::array<uint8_t, kTableSize> t{};
        for (int i = 0; i < kTableSize; ++i) {
            const double v = double(i) / (kTableSize - 1);
            t[size_t(i)] = uint8_t(std::lround(EncodeSrgb(v) * 255));
        }
        return t;
    }();
    return table;
}

// The colourants as the columns of the matrix from linear RGB to the connection space.
bool Colourants(cmsHPROFILE profile, Matrix& m) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        // A missing tag gives null from cmsReadTag, and the profile then cannot take the matrix
        // path.
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!xyz) return false;
        m[0][size_t(c)] = xyz->X;
        m[1][size_t(c)] = xyz->Y;
        m[2][size_t(c)] = xyz->Z;
    }
    return true;
}

bool Invert(const Matrix& a, Matrix& inverse) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // Written as !(x > eps) so that a NaN determinant fails too.
    if (!(std::fabs(det) > 1e-9)) return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // inverse[r][c] is the cofactor of a[c][r] over the determinant; with cyclic index
            // order the sign needs no (-1)^(r+c) term.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inverse[size_t(r)][size_t(c)] =
                (a[size_t(r1)][size_t(c1)] * a[size_t(r2)][size_t(c2)] -
                 a[size_t(r1)][size_t(c2)] * a[size_t(r2)][size_t(c1)]) /
                det;
        }
    return true;
}

// Whether the exact conversion leaves every test colour within one level.
bool LeavesColoursAlone(const Matrix& m, const double (&linear)[3][256]) {
    constexpr int kCubeStep = 17;
    auto stays = [&](int r, int g, int b) {
        const int in[3] = {r, g, b};
        for (size_t k = 0; k < 3; ++k) {
            const double v =
                m[k][0] * linear[0][r] + m[k][1] * linear[1][g] + m[k][2] * linear[2][b];
            // Each output channel must land within one level of its input: 128 turning into 129
            // passes, 130 fails.
            if (std::abs(std::lround(EncodeSrgb(v) * 255) - in[k]) > 1) return false;
        }
        return true;
    };
    for (int v = 0; v < 256; ++v)
        if (!stays(v, v, v)) return false;
    for (int r = 0; r < 256; r += kCubeStep)
        for (int g = 0; g < 256; g += kCubeStep)
            for (int b = 0; b < 256; b += kCubeStep)
                if (!stays(r, g, b)) return false;
    return true;
}

// sRGB's colourants as LittleCMS adapts them to the connection space.
bool SrgbToConnection(Matrix& m) {
    const ProfileHandle srgb(cmsCreate_sRGBProfile());
    return srgb && Colourants(srgb.get(), m);
}

} // namespace

std::unique_ptr<MatrixShaper> MatrixShaper::ForProfile(cmsHPROFILE profile) {
    // A null result makes ColourConversion fall back to a LittleCMS transform.
    if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile)) return nullptr;
    Matrix input, srgb, srgbInverse;
    if (!Colourants(profile, input) || !SrgbToConnection(srgb) || !Invert(srgb, srgbInverse))
        return nullptr;
    // Rows of the matrix from the input's linear RGB to sRGB's.
    Matrix exact{};
    int32_t matrix[3][3];
    for (int r = 0; r < 3; ++r) {
        double sum = 0;
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += srgbInverse[size_t(r)][size_t(k)] * input[size_t(k)][size_t(c)];
            // A non-finite entry, from a degenerate profile, rules out the fast path.
            if (!std::isfinite(v)) return nullptr;
            sum += std::fabs(v);
            exact[size_t(r)][size_t(c)] = v;
            // 12 fraction bits: 0.5 becomes 2048 and 1.0 becomes 4096.
            matrix[r][c] = int32_t(std::lround(v * (1 << kMatrixBits)));
        }
        // A row whose absolute entries add past 7.5 could overflow the 32-bit sums in Convert.
        if (sum > kLargestRowSum) return nullptr;
    }
    std::unique_ptr<MatrixShaper> t(new MatrixShaper);
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    double linear[3][256];
    for (int c = 0; c < 3; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[c]));
        if (!curve) return nullptr;
        for (int v = 0; v < 256; ++v) {
            // Each curve is sampled at the 256 input levels; NaN or infinity becomes 0 and any
            // other value is clamped to 0..1.
            const float value = cmsEvalToneCurveFloat(curve, float(v) / 255);
            const float clamped = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
            linear[c][v] = clamped;
            // Full light 1.0 becomes 65536, so with a matrix entry of 4096 the product is 2^28.
            const auto fixed = int32_t(std::lround(double(clamped) * (1 << kLinearBits)));
            for (int r = 0; r < 3; ++r)
                t->products_[r][c][v] = matrix[r][c] * fixed;
        }
    }
    // Decided from the unrounded matrix and curves, not from the fixed-point tables.
    t->srgb_ = LeavesColoursAlone(exact, linear);
    return t;
}

void MatrixShaper::Convert(const uint8_t* in, RgbLayout layout, uint8_t* bgr,
                           uint32_t width) const {
    const std::array<uint8_t, kTableSize>& encode = SrgbEncoding();
    auto channel = [&](const int32_t(*row)[256], unsigned r, unsigned g, unsigned b) {
        // With an identity matrix and linear curves, input 255 gives 4096 * 65536 = 2^28, plus 0
        // from the other channels, shifted by 14 to 16384, the table's last index, which encodes
        // 255.
        const int32_t v = (row[0][r] + row[1][g] + row[2][b] + kRound) >> kProductShift;
        // Negative matrix entries can push v below 0, and large sums can push it past the table,
        // so the clamp keeps the index inside.
        return encode[size_t(std::clamp(v, 0, kTableSize - 1))];
    };
    for (uint32_t x = 0; x < width; ++x, in += layout.bytesPerPixel, bgr += 3) {
        const unsigned r = in[layout.red], g = in[layout.green], b = in[layout.blue];
        const uint8_t outR = channel(products_[0], r, g, b);
        const uint8_t outG = channel(products_[1], r, g, b);
        const uint8_t outB = channel(products_[2], r, g, b);
        // All three results are computed before any byte is written, so converting BGR in place
        // reads each pixel whole before overwriting it.
        bgr[0] = outB;
        bgr[1] = outG;
        bgr[2] = outR;
    }
}

} // namespace spi
