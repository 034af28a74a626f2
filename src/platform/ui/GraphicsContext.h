// Where views draw: a Qt painter behind the platform's drawing model
// (origin at the bottom left unless flipped, graphics state saved and
// restored, fill and stroke colours, shadows, clipping). Each thread has a
// current context, set while a view draws; a context is used by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Shadow.h"

namespace platform {

class BezierPath;

// Pixels of an offscreen drawing: rows from the top, 8-bit red, green, blue,
// alpha, not premultiplied.
struct PixelImage {
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        friend bool operator==(const Pixel&, const Pixel&) = default;
    };
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    // The pixel at column x, row y (row 0 at the top); transparent outside.
    Pixel pixelAt(int x, int y) const;
};

enum class TextAlignment { Left, Center, Right };

class GraphicsContext {
public:
    // A context drawing into a new transparent image of width × height pixels
    // (zero or negative sizes give an empty image). `flipped` makes y grow
    // downwards from the top-left corner; otherwise the origin is at the
    // bottom left.
    static std::unique_ptr<GraphicsContext> forImage(int width, int height, bool flipped = false);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // The calling thread's current context, or null.
    static GraphicsContext* current();

    // Makes a context the thread's current one while alive; the previous one
    // comes back after.
    class Scope {
    public:
        explicit Scope(GraphicsContext* context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GraphicsContext* mPrevious;
    };

    // What an image context has drawn so far; empty for other contexts.
    PixelImage image() const;

    void saveGraphicsState();
    // Does nothing more often than saveGraphicsState was called.
    void restoreGraphicsState();

    // Whether the coordinates in use grow downwards (the drawing view's flipping).
    bool isFlipped() const;
    void setFlipped(bool flipped);
    // Maps the coordinates in use onto the previous ones.
    void concat(const AffineTransform& transform);
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    // None stops drawing shadows.
    void setShadow(const std::optional<Shadow>& shadow);
    // Multiplies the alpha of everything drawn in this state.
    void multiplyAlpha(double alpha);

    void clipToPath(const BezierPath& path);
    void clipToRect(const Rect& rect);

    void fillPath(const BezierPath& path);
    void strokePath(const BezierPath& path);
    void fillRect(const Rect& rect);
    void drawGradient(const Gradient& gradient, const BezierPath& path, double angleDegrees);
    // Text upright whatever the flipping, from the top of the rectangle.
    void drawText(std::string_view utf8, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment);
    // Pixels scaled smoothly into `rect`, upright whatever the flipping.
    void drawImage(const PixelImage& image, const Rect& rect);

    struct Impl;
    // Contexts over a Qt painter are made by the platform layer itself.
    explicit GraphicsContext(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> d;
};

}  // namespace platform
