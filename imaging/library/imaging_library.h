// The imaging library: file sources and decoders, pixel helpers, resampling
// and blur, under the call names the engine uses (IS3..., IS40_..., is5_...,
// ISE3..., ISE40_..., SARAW_...).
//
// Conventions shared by every call:
// - Results are 32-bit; non-zero means success, 0 failure. A failed call
//   leaves its output untouched unless it says otherwise.
// - An image is pixels, width, height, bytes per pixel and row stride in
//   bytes. Widths and heights must be above 0 and strides at least
//   width x bytes per pixel; anything else fails.
// - Blocks the library hands out (decoded images) come from GlobalAlloc and
//   are released by the caller with GlobalFree.
// - Colours are packed red + 256 x green + 65536 x blue.
// See imaging/library/README.md for file type numbers, resampling modes and
// the blur kernel.
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/library/global_memory.h"

// A point (the centre of an ellipse).
struct ISPoint {
    int32_t x;
    int32_t y;
};

// Wrap modes of an offset transform: which axes wrap around.
enum ISWrapMode : int32_t {
    kISWrapNone = 0,
    kISWrapBoth = 1,
    kISWrapHorizontal = 2,
    kISWrapVertical = 3,
};

// An open file source (imaging/library/source_types.h has the record).
struct ISSource;
using HISSRC = ISSource *;

// A rectangle given by two corners; CropImage accepts the corners in any
// order.
struct ISRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// File types reported by IS3GuessFileType. 7 and 8 are the two metafile
// types, which are rendered rather than read.
enum ISFileType : int32_t {
    kISFileUnknown = 0,
    kISFileBMP = 1,
    kISFileGIF = 2,
    kISFileJPEG = 3,
    kISFilePNG = 4,
    kISFilePCX = 5,
    kISFileTIFF = 6,
    kISFileWMF = 7,
    kISFileEMF = 8,
    kISFilePSD = 9,
    kISFileWebP = 10,
    kISFileTGA = 11,
};

// ---- Start and stop of the library family (plain success) ----
int32_t is5_Initialize();
int32_t IS40_Initialize();
int32_t ISE40_Initialize();
int32_t IS3Initialize();
int32_t ISE3Initialize();
int32_t SARAW_Initialize();
int32_t SARAW_Exit();
int32_t is5_Exit();
int32_t IS40_Exit();
int32_t IS3Exit();
int32_t ISE3Exit();
int32_t ISE40_Exit();

// ---- File sources ----
// Opens a source on a file (the whole file is read into memory); 0 on
// failure. Close it with IS3CloseSource.
HISSRC IS3OpenFileSource(const char *path);
// A source on a copy of size bytes of memory; 0 on failure.
HISSRC IS3OpenMemorySource(const void *data, uint32_t size);
// The file type of the data at the current position (ISFileType); the
// position does not move. 0 when unknown or source is 0.
int32_t IS3GuessFileType(HISSRC source);
// Moves the position: origin 0 from the start, 1 from the current position,
// 2 from the end. Fails (position unchanged) outside 0 .. size.
int32_t IS3Seek(HISSRC source, int32_t offset, int32_t origin);
// Decodes the image at the current position into a packed RGBA32 block
// (width x 4 bytes per row, top row first) and reports its size. Formats:
// PNG, JPEG, TIFF (first page), GIF (first frame), WebP, BMP, TGA. Pixels
// without alpha in the file get 255. Returns 0 for anything unreadable.
uint8_t *IS3ReadImageToRGBA(HISSRC source, int32_t *width, int32_t *height);
// The same decoders; wantRGBA non-zero gives packed RGBA32, 0 packed RGB24
// (width x 3 bytes per row). flags is reserved (pass 0).
uint8_t *IS40_ReadImage(HISSRC source, int32_t *width, int32_t *height, int32_t wantRGBA, int32_t flags);
// Releases the source; 0 when source is 0.
int32_t IS3CloseSource(HISSRC source);
// The same sources under the is5_ names.
HISSRC is5_OpenFileSource(const char *path);
int32_t is5_CloseSource(HISSRC source);

// ---- Pixel helpers ----
// Grey = (77 R + 150 G + 29 B + 128) >> 8 of 3- or 4-byte pixels (a 1-byte
// image is copied). flags is reserved.
int32_t IS3ImageToGrayScale8Bit(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t flags);
// Places source (same bytes per pixel as the target, 1 to 8) with its top-left
// corner at (x, y) of the target, clipped to the target. Opacity 1.0 copies;
// an opacity o in (0, 1) mixes target + (source - target) x o per byte (8-bit
// channels). flag 1 with 4 bytes per pixel composites the RGBA32 source over
// the target by its alpha (an opaque source pixel is copied, a clear one
// leaves the target); other flags copy. Nothing to place still succeeds.
int32_t IS3OverlayImage(uint8_t *target, int32_t targetWidth, int32_t targetHeight, int32_t bytesPerPixel,
                        int32_t targetStride, const uint8_t *source, int32_t sourceWidth, int32_t sourceHeight,
                        int32_t sourceStride, int32_t x, int32_t y, double opacity, int32_t flag);
// The same placement with the later library's extra arguments (a second
// opacity and two reserved values), which do not change the result.
int32_t IS40_OverlayImage(uint8_t *target, int32_t targetWidth, int32_t targetHeight, int32_t bytesPerPixel,
                          int32_t targetStride, const uint8_t *source, int32_t sourceWidth, int32_t sourceHeight,
                          int32_t sourceStride, int32_t x, int32_t y, double opacity, double opacity2,
                          int32_t reserved1, int32_t reserved2);
// Swaps bytes 0 and 2 of every 4-byte pixel, in place.
int32_t IS3RGBAToBGRA(uint8_t *image, int32_t width, int32_t height, int32_t stride);
// Copies channel c of each pixel into planes[c] (rows planeStride apart) for
// every c below bytesPerPixel whose plane is not null; planes holds
// bytesPerPixel entries.
int32_t IS3SplitImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                      uint8_t *const *planes, int32_t planeStride);
// Writes planes[c] into channel c for every non-null plane; other channels
// keep their bytes.
int32_t IS3CombineImageChannels(const uint8_t *const *planes, int32_t width, int32_t height, int32_t bytesPerPixel,
                                int32_t planeStride, uint8_t *dst, int32_t dstStride);
// Splits RGBA32 into RGB24 and an alpha plane; either output may be null
// (its stride is then ignored), not both.
int32_t IS3SplitRGBAToRGBPlusA(const uint8_t *rgba, int32_t width, int32_t height, int32_t stride, uint8_t *rgb,
                               int32_t rgbStride, uint8_t *alpha, int32_t alphaStride);
// Copies the rectangle (corners in any order, right and bottom exclusive)
// into dst, rows dstStride apart. Parts of the rectangle outside the source
// become zero bytes; an empty rectangle fails.
int32_t IS3CropImage(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride, const ISRect *rect, int32_t bytesPerPixel);
// Mirrors left-right in place.
int32_t IS3HorizontalFlipImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride);
// Mirrors top-bottom in place; rows are rowBytes long and packed.
int32_t IS3VerticalFlipImage(uint8_t *image, int32_t rowBytes, int32_t height);
// Quarter turns into dst: code 0 turns 90 degrees clockwise (dst is height x
// width), 1 turns 180 degrees (width x height), 2 turns 90 degrees
// counter-clockwise (height x width).
int32_t IS3QuickRotateImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                            uint8_t *dst, int32_t dstStride, int32_t code);

// ---- Resampling (imaging/library/README.md lists the modes) ----
// Resamples src (width x height) into dst (newWidth x newHeight). Pixels of
// 1, 3 or 4 bytes have 8-bit channels; 8 bytes per pixel are four 16-bit
// channels (RGBA64). Channels are filtered independently. flags is reserved.
int32_t is5_ResizeImage(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                        int32_t newWidth, int32_t newHeight, int32_t dstStride, int32_t bytesPerPixel, int32_t mode,
                        int32_t flags);
// Triangle (mode 1) resampling.
int32_t IS3ResizeImage(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                       int32_t newWidth, int32_t newHeight, int32_t dstStride, int32_t bytesPerPixel);
// Area-averaging (mode 15) resampling, meant for shrinking. flags reserved.
int32_t IS3DecimateImage(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                         int32_t newWidth, int32_t newHeight, int32_t dstStride, int32_t bytesPerPixel, int32_t flags);
// Bicubic interpolation (mode 17).
int32_t IS3ResizeImageBicubic(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                              int32_t newWidth, int32_t newHeight, int32_t dstStride, int32_t bytesPerPixel);
// Nearest neighbour: each target pixel takes the source pixel under its
// centre.
int32_t IS3SimpleResampleImage(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                               int32_t newWidth, int32_t newHeight, int32_t dstStride, int32_t bytesPerPixel);

// ---- Blur ----
// A 3 x 3 binomial blur (1 2 1 / 2 4 2 / 1 2 1, edges repeated) mixed with
// the original by strength percent (0 .. 100, clamped): out = src + (blur -
// src) x strength / 100, rounded. Channels whose bit is clear in
// channelMask are copied. 1, 3 or 4 bytes per pixel.
int32_t IS3BlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                     uint8_t *dst, int32_t dstStride, int32_t strength, int32_t channelMask);
// A box blur of radius r (a (2r + 1) x (2r + 1) mean, edges repeated; r 0
// copies) mixed with the original by amount (0 .. 1, clamped): out = src +
// (blur - src) x amount, rounded. Channels whose bit is clear in channelMask
// are copied. 1, 3 or 4 bytes per pixel; src and dst may be the same image.
int32_t ISE3BlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                      uint8_t *dst, int32_t dstStride, int32_t radius, double amount, int32_t channelMask);

// ---- Drawing ----
// Paints an ellipse with centre *centre and radii rx, ry: every pixel whose
// centre lies inside ((x - cx)^2 / rx^2 + (y - cy)^2 / ry^2 <= 1) when
// filled is non-zero, or the one-pixel outline otherwise. colour is packed
// (one byte per channel, red lowest; a 1-byte image takes the low byte).
// opacity 1.0 paints the colour; 0 < o < 1 mixes it in. The last three
// values are reserved.
int32_t IS40_DrawEllipseOnImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                uint32_t colour, const ISPoint *centre, int32_t rx, int32_t ry, int32_t filled,
                                double opacity, int32_t reserved1, int32_t reserved2, int32_t reserved3);
// Fills the rectangle (right and bottom exclusive, clipped to the image)
// with the packed colour. flags is reserved.
int32_t IS40_FillSolidRect(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                           const ISRect *rect, uint32_t colour, int32_t flags);

// Fills the rectangle (right and bottom exclusive, clipped to the image)
// with the packed colour mixed in at opacity (1.0 paints it; 0 < o < 1 mixes;
// 0 leaves the image). flags is reserved.
int32_t IS3FillTransparentRectOnImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                      int32_t stride, const ISRect *rect, uint32_t colour, double opacity,
                                      int32_t flags);

// ---- Colour matching and fills (3 or 4 bytes per pixel) ----
// Colour distance: the squared RGB distance dr^2 + dg^2 + db^2 (0 .. 195075);
// a pixel matches a colour within tolerance when its distance is at most the
// tolerance. Alpha takes no part in matching.
// Every pixel matching `match` gets the red, green and blue of `colour`;
// mode 2 also sets a 4-byte pixel's alpha to colour's high byte, other modes
// keep the alpha.
int32_t IS3ColorReplaceImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                             uint32_t match, uint32_t colour, int32_t tolerance, int32_t mode);
// 4-connected flood from (x, y): every pixel reached through pixels that match
// the seed pixel's colour gets the red, green and blue of colour (alpha kept).
// Fails when (x, y) lies outside the image or the work map cannot be had.
int32_t IS3FloodFillImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                          int32_t x, int32_t y, uint32_t colour, int32_t tolerance);
// Writes a width x height byte map (packed rows): 1 where a pixel matches, 0
// elsewhere. Mode 1: the 4-connected region of pixels matching the seed
// pixel (x, y); mode 0: every pixel matching the colour's red, green and blue.
// Fails when (x, y) lies outside the image in mode 1.
int32_t IS3GetColorMatchMaskFromImage(const uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                      int32_t stride, uint8_t *map, int32_t x, int32_t y, uint32_t colour,
                                      int32_t mode, int32_t tolerance);

// ---- Gradients ----
// One colour stop: packed colour (red lowest), position 0 .. 100 along the
// gradient and the alpha written with it.
struct ISGradientStop {
    uint32_t colour;
    int32_t position;
    int32_t alpha;
};
// Every pixel (x, y) gets the gradient value at p = 100 x s, where s is the
// position of the pixel centre (x, y) along the gradient: the projection onto
// the line from (x0, y0) to (x1, y1) as a fraction of its length (linear), or
// the distance from the centre (x0, y0) as a fraction of radius (radial),
// limited to 0 .. 1. Between two stops each channel and the alpha go linearly
// (rounded to nearest); before the first stop and after the last the
// end stop holds. 2 to 4 stops with positions that do not fall; a zero-length
// line or radius fails. The last three values are reserved.
int32_t ISE3GradientFillImageLinear(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                    int32_t stride, double x0, double y0, double x1, double y1,
                                    const ISGradientStop *stops, int32_t stopCount, int32_t reserved1,
                                    int32_t reserved2, int32_t reserved3);
int32_t ISE3GradientFillImageRadial(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                    int32_t stride, double cx, double cy, double radius,
                                    const ISGradientStop *stops, int32_t stopCount, int32_t reserved1,
                                    int32_t reserved2, int32_t reserved3);

// ---- Geometry ----
// Content-aware width change: removes (widthChange < 0) or inserts
// (widthChange > 0) minimum-energy vertical seams; the height is kept. The
// protection map (16-bit values, rows protectStride values apart; null for
// none) raises the energy of a pixel by (65535 - value) x protectWeight /
// 256, so low values are kept out of seams. dst has width + widthChange
// columns. flags is reserved. 1 to 4 bytes per pixel.
int32_t ISE40_SeamCarve(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                        const uint16_t *protect, int32_t protectStride, uint8_t *dst, int32_t dstStride,
                        int32_t widthChange, int32_t protectWeight, int32_t flags);
// The transform list used by is5_TransformProcess. Clearing always succeeds.
// Every adder appends one transform of an image of width x height (at most
// 16; an adder fails on a full list, an empty size or a value that is not
// finite). Centred transforms work around (width / 2 + cx / 2, height / 2 +
// cy / 2), so centre arguments of -width .. width reach edge to edge. Radii,
// amplitudes and amounts are in pixels, angles in degrees.
int32_t is5_ClearAllTransforms();
// Appends a shift by (dx, dy); wrapMode (ISWrapMode) makes samples leaving
// one side come in at the other (for the whole list).
int32_t is5_AddOffsetTransform(int32_t width, int32_t height, double dx, double dy, int32_t wrapMode);
// Spherize inside the ellipse of radii (radiusX, radiusY): mode 0 bulges the
// middle out, any other mode pinches it in.
int32_t is5_AddEllipticalTransform(int32_t width, int32_t height, double radiusX, double radiusY, int32_t cx,
                                   int32_t cy, int32_t mode);
// A glass sphere of the radius: the middle magnified twice.
int32_t is5_AddLensTransform(int32_t width, int32_t height, double radius, int32_t cx, int32_t cy);
// Marble veins: a turbulent displacement of up to strength x 4 pixels, noise
// cells sizeX across and sizeY down.
int32_t is5_AddMarbleTransform(int32_t width, int32_t height, double strength, double sizeX, double sizeY);
// Draws the disc of the radius together towards its centre; amount 0 .. 100
// (negative down to -100 pushes apart).
int32_t is5_AddPinchTransform(int32_t width, int32_t height, double radius, double amount, int32_t cx, int32_t cy);
// Rings: the radius moves by amplitude x sin(2 pi r / wavelength + phase);
// mode 1 fades them towards the half diagonal. Wavelengths below 2 count 2.
int32_t is5_AddRippleTransform(int32_t width, int32_t height, double amplitude, double wavelength, double phase,
                               double cx, double cy, int32_t mode);
// Turns the disc of the radius by up to angle degrees in the middle, 0 at
// the rim.
int32_t is5_AddSpinTransform(int32_t width, int32_t height, double radius, double angle, int32_t cx, int32_t cy);
// As the spin, the angle swinging waves times back and forth on the way out.
int32_t is5_AddSpinWaveTransform(int32_t width, int32_t height, double radius, double angle, double waves,
                                 int32_t cx, int32_t cy);
// Rows shift sideways along a sine of the amplitude and wavelength; mode 1
// columns up and down, mode 2 both. Wavelengths below 2 count 2.
int32_t is5_AddWaveTransform(int32_t width, int32_t height, double amplitude, double wavelength, int32_t mode);
// The whole image swells from the middle by up to amount pixels (mode 0) or
// sinks in (other modes).
int32_t is5_AddWowTransform(int32_t width, int32_t height, double amount, int32_t mode);
// As the wave with a triangle in place of the sine.
int32_t is5_AddZigZagTransform(int32_t width, int32_t height, double amplitude, int32_t wavelength, int32_t mode);
// Frosted glass: each pixel samples up to amount pixels away, in a direction
// fixed by its position (the same on every run).
int32_t is5_AddRandomTransform(int32_t width, int32_t height, double amount);
// Displaces by the slope of a grey relief (greyWidth x greyHeight, rows
// greyWidth bytes, kept by address until the list is cleared): a full
// black-to-white step between neighbours moves the sample by strength / 2
// pixels.
int32_t is5_AddBumpMapDisplacementTransform(int32_t width, int32_t height, double strength, const uint8_t *grey,
                                            int32_t greyWidth, int32_t greyHeight);
// Processes src into dst (same size) through the list by inverse mapping
// (last transform first) with bilinear sampling (whole-pixel offsets alone
// copy exactly). Samples outside the source on an axis that does not wrap
// take the background colour (edgeMode 0; packed red + 256 green + 65536
// blue + 16777216 alpha), the nearest edge pixel (edgeMode 1) or the mirror
// image (edgeMode 2). 1, 3 or 4 bytes per pixel.
int32_t is5_TransformProcess(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                             int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t edgeMode,
                             uint32_t background);
// Pushes the image: the content at `from` moves to `to` (each two int32_t, x
// first), dragging its surroundings within a radius of twice the distance
// plus 8 pixels along with a smooth fall-off. src into dst, 1, 3 or 4 bytes
// per pixel; dstStride 0 means srcStride. The two reserved values are 0.
int32_t is5_PushImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                      uint8_t *dst, int32_t dstStride, int32_t reserved, const int32_t *to, const int32_t *from,
                      int32_t flags);

// ---- Resolution records ----
// Whole-image writers and the size probes use 32-bit integers, line writers
// doubles. Writers take the unit as the format stores it: BMP has none (the
// values are dots per metre, unit 0), PNG unit 1 is dots per metre, JPEG unit
// 1 dots per inch and 2 dots per centimetre, TIFF unit 2 dots per inch and 3
// dots per centimetre. A null record, a value of 0 or below, or another unit
// writes no resolution. The size probes report one of kISResolution*.
struct ISResolution32 {
    int32_t x;
    int32_t y;
    int32_t unit;
};
struct ISResolution {
    double x;
    double y;
    int32_t unit;
};
enum ISResolutionUnit : int32_t {
    kISResolutionNone = 0,
    kISResolutionInch = 1,
    kISResolutionCentimetre = 2,
    kISResolutionMetre = 3,
};

// ---- Size probes ----
// Read the header at the current position of a source (which does not move)
// and report width, height, bits per pixel and the stored resolution (unit
// kISResolutionNone with zero values when the file stores none). 0 when the
// data is not a file of that format. TIFF reports the page given (0 first).
int32_t IS3GetBMPDims(HISSRC source, int32_t *width, int32_t *height, int32_t *bitsPerPixel, ISResolution32 *res);
int32_t IS3GetJPGDims(HISSRC source, int32_t *width, int32_t *height, int32_t *bitsPerPixel, ISResolution32 *res);
int32_t IS3GetPNGDims(HISSRC source, int32_t *width, int32_t *height, int32_t *bitsPerPixel, ISResolution32 *res);
int32_t IS3GetTIFFDims(HISSRC source, int32_t page, int32_t *width, int32_t *height, int32_t *bitsPerPixel,
                       ISResolution32 *res);
int32_t IS3GetPSDDims(HISSRC source, int32_t *width, int32_t *height, int32_t *bitsPerPixel, ISResolution32 *res);

// ---- Metafiles and camera RAW ----
// Renders the metafile at the current position at width x height on a
// background colour (red + 256 green + 65536 blue) into a packed RGB24 block.
// Enhanced metafiles are drawn from their bitmap records (StretchDIBits),
// scaled from the picture bounds to the output; other records are not drawn.
// Windows metafiles (type 7) are not rendered (0). flags is reserved.
uint8_t *IS40_ReadMetafile(HISSRC source, int32_t width, int32_t height, uint32_t background, int32_t flags);
// A block of source hooks for the RAW reader (kept for the engine's call
// order; the reader reads sources directly). Freed with GlobalFree.
void *is5_GetExtHook(int32_t which);
int32_t SARAW_SetImgSourceHooks(const void *hooks);
// Decodes a camera RAW file (LibRaw) into a packed RGB24 block. previewMode
// "embed" takes the embedded preview when the file has a usable one, else
// (and for any other mode) the raw data is developed: camera white balance
// when whiteBalance is -1, brightness as given, interpolation quality as
// given (0 .. 4, LibRaw's user_qual; other values its default), half size
// when halfSize is non-zero. Only bitsPerPixel 24 is produced. The other
// arguments are reserved.
uint8_t *SARAW_ReadRAW(HISSRC source, int32_t *width, int32_t *height, int32_t bitsPerPixel, double brightness,
                       int32_t quality, int32_t whiteBalance, const char *previewMode, int32_t halfSize,
                       int32_t reserved1, int32_t reserved2, int32_t reserved3);

// ---- Destinations ----
// Writers write into a destination. A destination on a path writes into a
// temporary file beside it and moves it onto the path when it is closed after
// a complete write; a destination closed after a failed, partial or missing
// write removes the temporary file and leaves the path as it was.
struct ISDest;
using HISDEST = ISDest *;
// flags is reserved (0). 0 when the temporary file cannot be created.
HISDEST IS3OpenFileDest(const char *path, int32_t flags);
// Closes the destination; 1 when a complete image was moved onto the path.
int32_t IS3CloseDest(HISDEST dest);
HISDEST IS40_OpenFileDest(const char *path, int32_t flags);
int32_t IS40_CloseDest(HISDEST dest);

// ---- Whole-image writers (rows packed at the stated stride, top row first;
// RGB24 data is red, green, blue; RGBA32 adds alpha) ----
// BMP of 24 (from RGB24) or 32 bits (from RGBA32, BGRA in the file), no
// palette (paletteColours 0, palette null). res in dots per metre, unit 0.
int32_t IS3WriteBMP(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t paletteColours, const uint8_t *palette, const ISResolution32 *res, int32_t flags);
// PNG of 8 bits per channel: colourType 2 (RGB, 3 bytes per pixel) or 6
// (RGBA, 4 bytes). bitDepth must be 8 and paletteColours 0. gamma above 0
// writes a gAMA chunk. zlib level 6, libpng's adaptive filters.
int32_t IS3WritePNG(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t stride, int32_t bitDepth,
                    int32_t paletteColours, const uint8_t *palette, int32_t colourType, double gamma,
                    const ISResolution32 *res, int32_t flags);
// Baseline JPEG of quality 1 .. 100 from RGB24 (bitsPerPixel 24) or grey
// (8), with libjpeg's default 2 x 2 chroma subsampling.
int32_t IS3WriteJPG(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t quality,
                    int32_t bitsPerPixel, const ISResolution32 *res, int32_t flags);
// PCX version 5 of 24 bits (three run-length coded planes) from RGB24.
int32_t IS3WritePCX(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t reserved1, int32_t reserved2);
// Flat Photoshop file (one RGB image, raw planes) of 24 bits from RGB24.
int32_t IS3WritePSD(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t reserved1, int32_t reserved2);
// Uncompressed TGA, top row first: 32 bits (from RGBA32, 8 alpha bits) or 24.
int32_t IS3WriteTGA(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                    int32_t reserved1, int32_t reserved2);
// TIFF of 32 bits (RGBA, unassociated alpha) or 24 bits (RGB). compression
// is the TIFF code: 0 or 1 none, 5 LZW, 8 Deflate. res in dpi, unit 2.
int32_t IS3WriteTIFF(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t bitsPerPixel,
                     int32_t reserved, int32_t compression, const ISResolution32 *res, int32_t flags);
// An enhanced metafile holding the RGB24 image as one StretchDIBits record
// (a 24-bit device-independent bitmap) framed at 96 dots per inch.
int32_t IS3WriteRGBToEMF(HISDEST dest, const uint8_t *data, int32_t width, int32_t height, int32_t flags);
// Reduces an RGB24 image to at most colours (2 .. 256) palette entries
// (palette: colours x 3 bytes red, green, blue) and writes one index byte
// per pixel (rows indexStride apart). An image with no more distinct colours
// than that keeps them exactly; otherwise the colours are chosen by median
// cut over 5-bit channels and each pixel takes its nearest entry. method,
// passes and flags are reserved (the result is the same for every value).
int32_t IS3QuantizeRGBTo8Bit(const uint8_t *data, int32_t width, int32_t height, int32_t stride, uint8_t *index,
                             int32_t indexStride, int32_t colours, uint8_t *palette, int32_t method, int32_t passes,
                             int32_t flags);
// GIF89a of one frame from a packed index image and a palette of
// 2^bitsPerPixel entries (red, green, blue). transparentIndex -1 writes no
// transparency; interlaced non-zero interlaces the rows.
int32_t IS3Write8BitToGIF(HISDEST dest, const uint8_t *index, int32_t width, int32_t height, int32_t interlaced,
                          int32_t reserved, int32_t transparentIndex, int32_t bitsPerPixel, const uint8_t *palette);

// ---- Line writers: initialise, write every row in order, destroy. The
// destination holds a complete file only when all height rows went through
// before the writer was destroyed. Rows are packed like the whole-image
// writers' rows. Each init returns 0 on failure. ----
struct ISLineWriter;
using HISLINES = ISLineWriter *;
// BMP rows go bottom row first (the file's own order).
HISLINES IS40_InitWriteBMPLines(HISDEST dest, int32_t width, int32_t height, int32_t bitsPerPixel,
                                int32_t paletteColours, const uint8_t *palette, const ISResolution *res, int32_t flags);
HISLINES IS40_InitWritePNGLines(HISDEST dest, int32_t width, int32_t height, int32_t stride, int32_t bitDepth,
                                int32_t paletteColours, const uint8_t *palette, int32_t colourType, double gamma,
                                const ISResolution *res, int32_t flags);
// Uses the JPEG settings below.
HISLINES IS40_InitWriteJPGLines(HISDEST dest, int32_t width, int32_t height, int32_t quality, int32_t bitsPerPixel,
                                const ISResolution *res, int32_t flags);
HISLINES IS40_InitWriteTGALines(HISDEST dest, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t reserved1,
                                int32_t reserved2);
HISLINES IS40_InitWriteTIFFLines(HISDEST dest, int32_t width, int32_t height, int32_t bitsPerPixel, int32_t reserved,
                                 int32_t compression, const ISResolution *res, int32_t flags);
int32_t IS40_WriteNextBMPLine(HISLINES writer, const uint8_t *row);
int32_t IS40_WriteNextPNGLine(HISLINES writer, const uint8_t *row);
int32_t IS40_WriteNextJPGLine(HISLINES writer, const uint8_t *row);
int32_t IS40_WriteNextTGALine(HISLINES writer, const uint8_t *row);
int32_t IS40_WriteNextTIFFLine(HISLINES writer, const uint8_t *row);
// Finish the file when every row was written; 1 then.
int32_t IS40_DestroyWriteBMPLines(HISLINES writer);
int32_t IS40_DestroyWritePNGLines(HISLINES writer);
int32_t IS40_DestroyWriteJPGLines(HISLINES writer);
int32_t IS40_DestroyWriteTGALines(HISLINES writer);
int32_t IS40_DestroyWriteTIFFLines(HISLINES writer);
// Settings of the JPEG line writer, kept until changed. DCT method: 1 fast
// integer, 2 accurate integer, 3 floating point (anything else: accurate
// integer, the default). Smoothing 0 .. 100 (default 0). Sampling factors
// for up to ten components (1 .. 4 each; the first three are used; default
// 2, 2 for luminance and 1, 1 for the two chroma components).
int32_t IS40_SetJPGDCT(int32_t method);
int32_t IS40_SetJPGSmoothingFactor(int32_t smoothing);
int32_t IS40_SetJPGDownsampleFactors(const int32_t *horizontal, const int32_t *vertical);

// ---- Effects (docs/imaging-library.md describes every call and parameter) ----
// Shared rules: 8-bit channels, 1, 3 or 4 bytes per pixel unless a call says
// otherwise; src and dst may be the same image. A channel mask selects
// channels by bit (1 red, 2 green, 4 blue, 8 alpha); unselected channels are
// copied. The tone calls never change alpha.

// Blurs (blurs.cpp).
int32_t ISE40_BlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                        uint8_t *dst, int32_t dstStride, int32_t radius, double amount, int32_t channelMask);
int32_t is5_GaussianBlurImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                              int32_t srcStride, uint8_t *dst, int32_t dstStride, double sigma, int32_t flags);
int32_t ISE3MotionBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                       uint8_t *dst, int32_t dstStride, double angle, double distance, int32_t samples, int32_t kind);
int32_t is5_MotionBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                       uint8_t *dst, int32_t dstStride, double angle, double length, int32_t channelMask);
int32_t is5_RadialBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                       uint8_t *dst, int32_t dstStride, double turns, double amount, int32_t cx, int32_t cy,
                       int32_t channelMask);
int32_t is5_ZoomBlur(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                     uint8_t *dst, int32_t dstStride, double amount, int32_t cx, int32_t cy, int32_t channelMask);
int32_t is5_BilateralFilterImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                 int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t radius,
                                 int32_t spatialSigma, double rangeSigma, int32_t flags);

// Window filters (rank_filters.cpp): a size x size window.
int32_t ISE3ArithmeticMeanFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                 int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask);
int32_t ISE3GeometricMeanFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask);
int32_t ISE3HarmonicMeanFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                               int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask);
int32_t ISE3MidpointFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                           uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask);
int32_t ISE3MaximumFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                          uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask);
int32_t ISE3MinimumFilter(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                          uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask);
int32_t ISE3MedianCutImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                           uint8_t *dst, int32_t dstStride, int32_t size, int32_t channelMask);
int32_t IS3DespeckleImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                          int32_t channelMask);
int32_t ISE3DustAndScratches(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                             int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t radius, int32_t threshold,
                             double amount, int32_t channelMask);
int32_t IS3Deinterlace(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                       int32_t mode);

// Tone and colour (tone.cpp).
int32_t IS3AdjustBrightnessContrast(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                    int32_t stride, double brightness, double contrast, int32_t flags);
int32_t IS3AdjustGamma(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                       double gamma, int32_t flags);
int32_t IS40_BrightnessHistogramEqualizeImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                              int32_t stride, int32_t low, int32_t high, int32_t channelMask);
int32_t IS40_BrightnessHistogramStretchImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                             int32_t stride, double lowPercent, double highPercent, int32_t reserved1,
                                             int32_t reserved2);
int32_t IS40_HistogramEqualizeImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                    int32_t stride, int32_t low, int32_t high, int32_t channelMask);
int32_t IS40_HistogramStretchImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                   double lowPercent, double highPercent, int32_t reserved, int32_t channelMask);
int32_t IS3BrightnessHistogramStretchImageInHSL(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                                int32_t stride, double lowPercent, double highPercent,
                                                int32_t reserved);
// shadows, midtones and highlights are triples (red, green, blue shifts).
int32_t ISE40_AdjustImageColorBalance(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                      int32_t stride, const int32_t *shadows, const int32_t *midtones,
                                      const int32_t *highlights, int32_t lightness, int32_t preserveLuminosity);
int32_t ISE3DuotoneImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                         int32_t colour, int32_t flags);
int32_t IS3ModifyImageSaturation(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                 double factor);
int32_t ISE3InvertImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                        int32_t flags);
int32_t ISE3PosterizeRGB(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t levels);
int32_t ISE3SolarizeImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                          int32_t flags);
int32_t ISE3ThresholdFilter(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                            int32_t low, int32_t high, int32_t channelMask);
int32_t ISE3AdjustTint(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                       int32_t hueShift, int32_t flags);
int32_t ISE3WatercolorTintRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                              int32_t dstStride, double amount, int32_t flags);
// means / deviations receive four values (unselected channels 0).
int32_t ISE40_FindImageMean(const uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                            double *means, int32_t channelMask);
int32_t ISE40_FindImageStandardDeviation(const uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel,
                                         int32_t stride, double *deviations, int32_t channelMask);
int32_t ISE40_LocalHistogramEnhancement(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel,
                                        int32_t srcStride, uint8_t *dst, int32_t dstStride, int32_t size,
                                        const double *globalMean, const double *globalDeviation, double k0, double k1,
                                        double k2, double gain, int32_t channelMask);

// Noise, sharpening, edges and relief (noise_sharpen.cpp).
int32_t ISE3AddGaussianNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                             double amount, double mean, int32_t mono, int32_t channelMask);
int32_t ISE3AddNegativeExpNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                                int32_t amount, int32_t mono, int32_t channelMask);
int32_t ISE3AddRayleighNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                             int32_t amount, int32_t mono, int32_t channelMask);
int32_t ISE3AddUniformNoise(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                            int32_t amount, double mean, int32_t mono, int32_t channelMask);
int32_t ISE3GenerateColoredNoise(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t colour,
                                 int32_t amount, int32_t kind);
int32_t ISE3GenerateHugoNoise(uint8_t *plane, int32_t width, int32_t height, int32_t stride, int32_t cellSize,
                              double octaves, double persistence);
int32_t ISE3GeneratePerlinNoise(uint8_t *plane, int32_t width, int32_t height, int32_t stride, double persistence);
int32_t IS3SharpenImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                        uint8_t *dst, int32_t dstStride, int32_t amount, int32_t channelMask);
int32_t ISE3SharpenImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                         uint8_t *dst, int32_t dstStride, int32_t radius, double amount, int32_t channelMask);
int32_t IS3UnsharpMaskImage(const uint8_t *src, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t srcStride,
                            uint8_t *dst, int32_t dstStride, int32_t threshold, double amount, double radius,
                            int32_t channelMask);
int32_t ISE3CannyEdgeDetector(const uint8_t *grey, int32_t width, int32_t height, int32_t greyStride, uint8_t *edges,
                              int32_t edgeStride, double sigma, double high, double low);
int32_t IS3EmbossRGB(const uint8_t *grey, int32_t width, int32_t height, int32_t greyStride, double azimuth,
                     double elevation, int32_t depth, const uint8_t *src, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride);
int32_t ISE3Fingerprint(const uint8_t *grey, int32_t width, int32_t height, int32_t greyStride, uint8_t *out,
                        int32_t outStride, double ridges, int32_t smoothing, int32_t invert);

// Artistic (artistic.cpp).
int32_t ISE3ShadeBevelEdge(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t bevelWidth,
                           int32_t bytesPerPixel, int32_t kind, double light, double shadow, double direction,
                           double opacity, double curvature);
int32_t ISE40_InnerGlowRGBA(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t size,
                            double strength, int32_t red, int32_t green, int32_t blue, int32_t reserved1,
                            int32_t reserved2);
int32_t ISE40_OuterGlowRGBA(uint8_t *image, int32_t width, int32_t height, int32_t stride, int32_t size,
                            double strength, int32_t red, int32_t green, int32_t blue, int32_t reserved1,
                            int32_t reserved2);
int32_t ISE3OilPaintRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                        int32_t dstStride, int32_t radius, int32_t levels, int32_t flags);
int32_t ISE3Stipple(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                    int32_t dstStride, int32_t density, int32_t dotRadius, int32_t blackDots);
int32_t ISE3HalftoneImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                          int32_t cell, int32_t perChannel);
int32_t ISE3MosaicImage(uint8_t *image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t stride,
                        int32_t cell);
int32_t ISE3CrackleRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                       int32_t dstStride, int32_t seed, int32_t cellSize, int32_t lightCracks);
int32_t ISE3GauzyRGB(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride, double softness, double glow, double lift, int32_t mode);
int32_t ISE3Scribble(const uint8_t *src, int32_t width, int32_t height, int32_t srcStride, uint8_t *dst,
                     int32_t dstStride, int32_t seed, int32_t colouredStrokes, int32_t density);
