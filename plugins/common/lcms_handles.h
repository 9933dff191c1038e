// Owners of LittleCMS 2 profile and transform handles.
#pragma once

#include <memory>
#include <type_traits>

#include <lcms2.h>

namespace spi {

// Lets ProfileHandle close its LittleCMS profile when the handle goes out of scope.
struct ProfileCloser {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
// Lets TransformHandle delete its LittleCMS transform when it goes out of scope.
struct TransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using ProfileHandle = std::unique_ptr<std::remove_pointer_t<cmsHPROFILE>, ProfileCloser>;
using TransformHandle = std::unique_ptr<std::remove_pointer_t<cmsHTRANSFORM>, TransformDeleter>;

} // namespace spi
