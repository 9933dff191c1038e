// ICC profiles for the colour tests: Debian's icc-profiles-free, and LittleCMS 2 as the
// independent reference for what a conversion should give. Tests using it link lcms2.
#pragma once

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/support/samples.h"

namespace testsupport {

inline std::filesystem::path ProfilesDir() {
    return ZORVANE_ICC_DIR;
}

inline std::vector<uint8_t> ProfileFile(const char* name) {
    return ReadBytes(ProfilesDir() / name);
}

inline bool HaveProfiles() {
    return std::filesystem::exists(ProfilesDir() / "compatibleWithAdobeRGB1998.icc");
}

struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

inline std::vector<uint8_t> SaveProfile(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    if (!cmsSaveProfileToMem(p, nullptr, &n)) return {};
    std::vector<uint8_t> b(n);
    cmsSaveProfileToMem(p, b.data(), &n);
    return b;
}

// LittleCMS's own sRGB profile (version 4), the target of every conversion.
inline std::vector<uint8_t> BuiltInSrgb() {
    const ProfileHandle p(cmsCreate_sRGBProfile());
    return SaveProfile(p.get());
}

// `count` pixels (packed in `inFormat`) from one profile to another, perceptual intent.
inline std::vector<uint8_t> ConvertPixels(const std::vector<uint8_t>& from,
                                          cmsUInt32Number inFormat, const std::vector<uint8_t>& to,
                                          cmsUInt32Number outFormat,
                                          const std::vector<uint8_t>& pixels, size_t count) {
    const ProfileHandle a(cmsOpenProfileFromMem(from.data(), cmsUInt32Number(from.size())));
    const ProfileHandle b(cmsOpenProfileFromMem(to.data(), cmsUInt32Number(to.size())));
    std::vector<uint8_t> out(count * size_t(T_CHANNELS(outFormat) + T_EXTRA(outFormat)));
    cmsHTRANSFORM t =
        cmsCreateTransform(a.get(), inFormat, b.get(), outFormat, INTENT_PERCEPTUAL, 0);
    EXPECT_NE(t, nullptr);
    if (!t) return out;
    cmsDoTransform(t, pixels.data(), out.data(), cmsUInt32Number(count));
    cmsDeleteTransform(t);
    return out;
}

} // namespace testsupport

#define ZORVANE_REQUIRE_PROFILES()                                                                 \
    do {                                                                                           \
        if (!testsupport::HaveProfiles())                                                          \
            GTEST_SKIP() << "icc-profiles-free not found at " << testsupport::ProfilesDir();       \
    } while (0)
