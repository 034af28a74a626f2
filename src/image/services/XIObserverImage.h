// Interfaces of images and loaders that belong to other components and that
// the image services read: an observer image (width x height 8-bit RGBA
// pixels, top row first), a mip-map loader that finds the observer image of a
// file, and a 32-bit picture of the engine. Only these operations are relied
// on; the images stay their owners'.
#pragma once

#include <cstdint>
#include <string>

/// An image of another component: width x height 8-bit RGBA pixels, top row
/// first. The image stays its owner's.
class XIObserverImage {
public:
    /// Virtual, for the owners' implementations.
    virtual ~XIObserverImage() = default;
    /// Pixels per row.
    virtual int GetWidth() const = 0;
    /// Rows.
    virtual int GetHeight() const = 0;
    /// Width x height 8-bit RGBA pixels, or null; owned by the image.
    virtual const unsigned char* GetBuffer() const = 0;
};

/// A loader of another component that finds the observer image of a file.
class XIMipMapLoader {
public:
    /// Virtual, for the owners' implementations.
    virtual ~XIMipMapLoader() = default;
    /// The observer image of the file at a "file://" address, or null; the
    /// loader keeps it.
    virtual const XIObserverImage* GetObserverImageFromURL(const std::string& url) = 0;
    /// The same from a path.
    virtual const XIObserverImage* GetObserverImageFromPath(const std::string& path) = 0;
};

/// The engine's interfaces that the image services read.
namespace KvVxl {

/// A 32-bit picture of the engine; it stays its owner's.
class IVxlImage {
public:
    /// Virtual, for the engine's implementations.
    virtual ~IVxlImage() = default;
    /// Its size and its width x height 32-bit pixels (may be null; owned by
    /// the picture).
    virtual void GetImageData(int& width, int& height, const uint32_t*& pixels) const = 0;
};

}  // namespace KvVxl
