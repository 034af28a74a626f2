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

/// Pixels of an offscreen drawing: rows from the top, 8-bit red, green,
/// blue, alpha, not premultiplied. Plain value; any thread.
struct PixelImage {
    /// One pixel; transparent black unless set.
    struct Pixel {
        /// The red, green, blue and alpha levels, 0 to 255.
        ///@{
        uint8_t r = 0, g = 0, b = 0, a = 0;
        ///@}
        /// Equal when all four levels are.
        friend bool operator==(const Pixel&, const Pixel&) = default;
    };
    int width = 0;              ///< Columns.
    int height = 0;             ///< Rows.
    std::vector<Pixel> pixels;  ///< `width` × `height` pixels, row by row from the top.

    /// The pixel at column x, row y (row 0 at the top); transparent outside.
    Pixel pixelAt(int x, int y) const;
};

/// Horizontal alignment of text in its rectangle.
enum class TextAlignment {
    Left,    ///< Flush with the left edge.
    Center,  ///< Centred.
    Right    ///< Flush with the right edge.
};

/// Where views draw: a Qt painter behind the platform's drawing model
/// (origin at the bottom left unless flipped, graphics state saved and
/// restored, fill and stroke colours, shadows, clipping), antialiased. Each
/// thread has a current context, set while a view draws; a context is used
/// by one thread. A context whose painter could not start (an empty image)
/// draws nothing.
class GraphicsContext {
public:
    /// A context drawing into a new transparent image of width × height pixels
    /// (zero or negative sizes give an empty image that takes no drawing).
    /// `flipped` makes y grow downwards from the top-left corner; otherwise
    /// the origin is at the bottom left. The caller owns the context; it is
    /// not made current.
    static std::unique_ptr<GraphicsContext> forImage(int width, int height, bool flipped = false);
    /// Ends the drawing; stops being the thread's current context, if it was.
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    /// The calling thread's current context, or null; not owned.
    static GraphicsContext* current();

    /// Makes a context the thread's current one while alive; the previous one
    /// comes back after. Scopes nest; end them in the reverse order.
    class Scope {
    public:
        /// Makes `context` (not owned; may be null for none) current.
        explicit Scope(GraphicsContext* context);
        /// Makes the previous context current again.
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GraphicsContext* mPrevious;
    };

    /// What an image context has drawn so far; empty for other contexts.
    PixelImage image() const;

    /// Saves the graphics state (transform, clip, alpha, colours, shadow,
    /// flipping) for restoreGraphicsState(); nothing on a context that draws
    /// nothing.
    void saveGraphicsState();
    /// Brings back the state last saved. Does nothing more often than
    /// saveGraphicsState was called.
    void restoreGraphicsState();

    /// Whether the coordinates in use grow downwards (the drawing view's flipping).
    bool isFlipped() const;
    /// Records the flipping of the coordinates in use, which keeps text and
    /// images upright; it does not change the transform (concat() does).
    void setFlipped(bool flipped);
    /// Maps the coordinates in use onto the previous ones.
    void concat(const AffineTransform& transform);
    /// The colour of later fills and strokes; black at first.
    ///@{
    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    ///@}
    /// The shadow cast by later fills, strokes and gradients; none stops
    /// drawing shadows (none at first).
    void setShadow(const std::optional<Shadow>& shadow);
    /// Multiplies the alpha of everything drawn in this state by `alpha`
    /// (clamped to 0..1).
    void multiplyAlpha(double alpha);

    /// Narrows the clip to its intersection with the path or rectangle.
    ///@{
    void clipToPath(const BezierPath& path);
    void clipToRect(const Rect& rect);
    ///@}

    /// Fills the path with the fill colour, by its winding rule.
    void fillPath(const BezierPath& path);
    /// Strokes the path with the stroke colour at its line width (flat ends,
    /// mitred corners).
    void strokePath(const BezierPath& path);
    /// Fills the rectangle with the fill colour.
    void fillRect(const Rect& rect);
    /// Fills the path with the gradient along `angleDegrees`, the axis
    /// running through the centre of the path's bounds to its corners (see
    /// Gradient::drawInRect()). Nothing for an empty path.
    void drawGradient(const Gradient& gradient, const BezierPath& path, double angleDegrees);
    /// One line of text upright whatever the flipping, from the top of the
    /// rectangle, aligned in its width and cut to it. The font's point size
    /// is taken as a size in pixels. Nothing for empty text or when no
    /// toolkit GUI application exists.
    void drawText(std::string_view utf8, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment);
    /// Pixels scaled smoothly into `rect`, upright whatever the flipping.
    /// Nothing for an empty image or one whose pixel count does not match
    /// its size.
    void drawImage(const PixelImage& image, const Rect& rect);

    /// The context's private state (the painter and the graphics states).
    struct Impl;
    /// Contexts over a Qt painter are made by the platform layer itself.
    explicit GraphicsContext(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> d;
};

}  // namespace platform
