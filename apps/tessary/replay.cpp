#include "replay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

#include "engine_calls.h"
#include "engine_calls_lua.h"

namespace tessary_host {

namespace {

constexpr int kPaintLayer = 2;          // the layer scripts paint on; slot 1 is the background
constexpr int kWarningsPerCommand = 3;  // repeated warnings of one kind are summarised

struct PathPoint {
    double x, y, p;
};

// All the replay state between commands.
struct Replayer {
    const PresetTable &presets;
    const ReplaySink &sink;
    ReplayStats &stats;
    int width = 0, height = 0, maxBrush = 0;

    Preset preset;
    int size = 16, opacity = 100, density = 100;
    int color[3] = {0, 0, 0};
    bool toolDirty = true;
    int appliedScale = -1, appliedAlpha = -1;

    bool strokeOpen = false;
    int strokeLine = 0;
    bool strokeFirstPending = false;  // the DrawStart point waits for the first pressure
    // The open stroke is painted as its points arrive: the last four control
    // points of the smooth curve are kept, nothing more, so memory stays flat
    // whatever the stroke's length.
    PathPoint window[4] = {};
    long pointCount = 0;
    bool stroking = false;  // BeginStroke has run for the open stroke

    // Dab placement along the path being walked.
    PathPoint walkLast = {};
    double walkSince = 0, walkNext = 1;

    // Colour banks: the script's, or derived from the paint colour.
    bool scriptBanks = false;
    int bankColor[3] = {-1, -1, -1};

    // Progress: the command being run, and the fraction of it done.
    size_t commandIndex = 0, commandTotal = 1;
    long dabsAtLastReport = 0;
    int warningsPerCommand = kWarningsPerCommand;

    std::map<Cmd, int> warned;
    bool paperOn = false;
    uint32_t paperSeed = 0;

    Replayer(const PresetTable &t, const ReplaySink &s, ReplayStats &st) : presets(t), sink(s), stats(st) {}

    void Report(double within) {
        if (sink.progress)
            sink.progress((static_cast<double>(commandIndex) + std::clamp(within, 0.0, 1.0)) / commandTotal);
    }

    void Warn(int line, const std::string &message) {
        if (sink.warn) sink.warn(line, message);
    }

    // A warning for a command, at most a few times per kind.
    void WarnCommand(const Command &c, const std::string &message) {
        int &n = warned[c.id];
        if (warningsPerCommand <= 0 || ++n <= warningsPerCommand)
            Warn(c.line, message);
        else if (n == warningsPerCommand + 1)
            Warn(c.line, std::string("further warnings about '") + InfoOf(c.id).keyword + "' are not shown");
    }

    // Coordinates are clamped to a band around the canvas so that a wild value
    // cannot make a stroke of millions of off-canvas dabs.
    double ClampX(double v) const { return std::clamp(v, -2.0 * width - 1000.0, 3.0 * width + 1000.0); }
    double ClampY(double v) const { return std::clamp(v, -2.0 * height - 1000.0, 3.0 * height + 1000.0); }
    static int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }
    static int ClampInt(double v, int lo, int hi) {
        if (!(v >= lo)) return lo;  // also catches NaN
        if (v > hi) return hi;
        return static_cast<int>(v);  // truncation toward zero
    }

    void SelectPreset(const Preset &p) {
        preset = p;
        size = std::min(p.size, maxBrush);
        opacity = p.opacity;
        density = p.density;
        toolDirty = true;
    }

    // Hands the tool to the engine before a stroke; rebuilding the grain and
    // shape happens only when the preset, the size or the seed changed.
    void ApplyTool() {
        if (toolDirty) {
            engine::ToolArgs a;
            a.shapeScale = preset.shapeScale;
            a.gritCell = preset.gritCell;
            a.gritCellThreshold = preset.gritCellThreshold;
            a.gritPixelThreshold = preset.gritPixelThreshold;
            a.softness = preset.softness;
            a.colorVary = preset.colorVary;
            a.gritRepeat = preset.gritRepeat;
            a.blendStrength = preset.blendStrength;
            a.primaryStrength = preset.primaryStrength;
            a.remix = preset.remix;
            a.shapeInvert = preset.shapeInvert;
            a.grain = preset.grain;
            a.shape = preset.shape;
            a.shapeParam = preset.shapeParam;
            // The variation tables, then the tool, whose call seeds the
            // engine's generator, so grain and variation follow the seed alone.
            engine::SetPixelVariation(preset.pixColorVary, preset.pixLumVary);
            engine::SetTool(size, a);
            // The tool call resets the mix code to plain paint, so it follows it.
            if (preset.mixCode != 32) engine::SetMixMode(preset.mixCode, preset.mixAmount);
            toolDirty = false;
            appliedScale = size;
            appliedAlpha = -1;
        }
        // The paper texture is present only while a preset asks for it (the
        // engine applies it to every dab).
        if (preset.paper != paperOn) {
            if (preset.paper)
                engine::SetTexture([&](int y, uint8_t *row) { PaperRow(y, width, paperSeed, row); });
            else
                engine::ClearTexture();
            paperOn = preset.paper;
        }
        // Density in percent: 100 paints every grain pixel (the engine keeps d - 1).
        engine::SetDensity(density * 256 / 100);
        if (!scriptBanks && UsesBanks(preset.mixCode) &&
            (color[0] != bankColor[0] || color[1] != bankColor[1] || color[2] != bankColor[2])) {
            int banks[12];
            DefaultBanks(color, banks);
            engine::SetColorBanks(banks);
            std::copy(color, color + 3, bankColor);
        }
    }

    // Row y of the paper: grey hills where paint sticks and dark valleys
    // where little of it lands, two octaves of smooth value noise and a fine
    // tooth, fixed to the canvas and repeatable from the seed. The lattice
    // values each row needs are drawn once per row, not once per pixel.
    static void PaperRow(int y, int w, uint32_t seed, uint8_t *out) {
        auto hash = [seed](int64_t x, int64_t y) {
            uint64_t z = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
                         static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^ (static_cast<uint64_t>(seed) << 32);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return static_cast<double>((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
        };
        // One octave: cells of cw x ch pixels; lattice rows iy and iy + 1.
        struct Octave {
            double cw, ch;
            int octave;
            double ty;
            std::vector<double> top, bottom;  // lattice values along the two rows
        };
        Octave oct[2] = {{5.0, 4.0, 1, 0, {}, {}}, {2.2, 2.2, 2, 0, {}, {}}};
        for (Octave &o : oct) {
            const double fy = std::floor(y / o.ch);
            double ty = y / o.ch - fy;
            o.ty = ty * ty * (3 - 2 * ty);
            const int64_t iy = static_cast<int64_t>(fy);
            const int cells = static_cast<int>(std::floor((w - 1) / o.cw)) + 2;
            o.top.resize(cells);
            o.bottom.resize(cells);
            for (int k = 0; k < cells; ++k) {
                o.top[k] = hash(k + o.octave * 1000003, iy);
                o.bottom[k] = hash(k + o.octave * 1000003, iy + 1);
            }
        }
        auto noise = [](const Octave &o, int x) {
            const double fx = std::floor(x / o.cw);
            double tx = x / o.cw - fx;
            tx = tx * tx * (3 - 2 * tx);
            const size_t k = static_cast<size_t>(fx);
            const double a = o.top[k], b = o.top[k + 1], c = o.bottom[k], d = o.bottom[k + 1];
            return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * o.ty;
        };
        for (int x = 0; x < w; ++x) {
            const double n = 0.5 * noise(oct[0], x) + 0.3 * noise(oct[1], x) + 0.2 * hash(x, y);
            const double v = std::clamp((n - 0.26) / 0.34, 0.0, 1.0);
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = static_cast<uint8_t>(v * 255.0);
            out[4 * x + 3] = 255;
        }
    }

    static bool UsesBanks(int mixCode) { return (mixCode >= 249 && mixCode <= 262) || mixCode == 425; }

    // ---- strokes -----------------------------------------------------------

    void BeginStroke() {
        ApplyTool();
        if (preset.paintLayer)
            engine::CreatePaintLayer(preset.strokeOpacity, preset.strokeMode);
        else
            engine::DeletePaintLayer();
        ++stats.strokes;
    }

    void EndStroke() {
        if (preset.paintLayer) engine::MergePaintLayer(kPaintLayer);
        engine::SaveUndo(true, false);
    }

    // One dab at pressure p; `first` loads the blend buffer for pick-up brushes.
    void PlaceDab(double x, double y, double p, bool first) {
        const bool bySize = preset.pressure == PressureTo::Size || preset.pressure == PressureTo::Both;
        const bool byAlpha = preset.pressure == PressureTo::Opacity || preset.pressure == PressureTo::Both;
        const int s = bySize ? static_cast<int>(size * p) : size;
        const int a = byAlpha ? static_cast<int>(opacity * p) : opacity;
        if (s < 1 || a < 1) return;  // a pen that barely touches leaves no mark
        // The shape is drawn again at the dab's own size rather than sampled
        // down from the full size, so its edge stays smooth at every size.
        if (s != appliedScale) engine::ReshapeBrush(s, preset.shape, preset.shapeParam), appliedScale = s;
        if (a != appliedAlpha) engine::SetAlpha(a), appliedAlpha = a;
        const int ix = Round(x), iy = Round(y);
        if (preset.blendStrength > 0) {
            // The copy premixes the stroke's own colour. The engine's brush
            // colour is the last dab's, which may belong to another stroke or
            // to an earlier canvas in this process, so it is set here first.
            engine::SetColor(color[0], color[1], color[2]);
            // The copy's strength is the brush colour's share (the canvas gets
            // 256 minus it); the mix's strength is the canvas colour's share.
            if (first && preset.pickup != Pickup::None)
                engine::CopyBlendBuffer(ix, iy, 255 - preset.pickupAmount);
            else if (preset.pickup == Pickup::Mix)
                engine::MixBlendBuffer(ix, iy, preset.pickupAmount);
        }
        if (preset.erase) engine::SetEraseModeOn();
        engine::DecDrawingLength();
        engine::DrawDab(ix, iy, color[0], color[1], color[2]);
        ++stats.dabs;
    }

    double DabSize(double p) const {
        const bool bySize = preset.pressure == PressureTo::Size || preset.pressure == PressureTo::Both;
        return bySize ? std::max(1.0, size * p) : size;
    }

    // Distance to the next dab after one of pressure p: a fraction of the dab's
    // own size, at most the preset's limit, at least a pixel.
    double Spacing(double p) const {
        double d = preset.spacing * DabSize(p);
        if (preset.maxSpacing > 0) d = std::min(d, preset.maxSpacing);
        return std::max(1.0, d);
    }

    // ---- walking a path: dabs at the preset's spacing ---------------------

    void WalkStart(const PathPoint &p) {
        if (!stroking) BeginStroke(), stroking = true;
        PlaceDab(p.x, p.y, p.p, true);
        walkLast = p;
        walkSince = 0;
        walkNext = Spacing(p.p);
    }

    // Walks on from the last point to b, placing dabs on the way.
    void WalkTo(const PathPoint &b) {
        const PathPoint a = walkLast;
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        double used = 0;
        while (walkSince + (len - used) >= walkNext) {
            used += walkNext - walkSince;
            const double t = len > 0 ? used / len : 1.0;
            const double pp = a.p + (b.p - a.p) * t;
            PlaceDab(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, pp, false);
            walkSince = 0;
            walkNext = Spacing(pp);
            if (stats.dabs - dabsAtLastReport >= 4096) {
                dabsAtLastReport = stats.dabs;
                Report(len > 0 ? used / len : 1.0);
            }
        }
        walkSince += len - used;
        walkLast = b;
    }

    // One piece of a smooth curve (uniform Catmull-Rom) from p1 to p2, walked
    // in steps of about a pixel; pressure changes linearly along it.
    void WalkCurve(const PathPoint &p0, const PathPoint &p1, const PathPoint &p2, const PathPoint &p3) {
        const double len = std::hypot(p2.x - p1.x, p2.y - p1.y);
        const int steps = std::max(1, static_cast<int>(std::min(std::ceil(len), 1e9)));
        for (int k = 1; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps, t2 = t * t, t3 = t2 * t;
            auto cr = [&](double a, double b, double c, double d) {
                return 0.5 *
                       ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            WalkTo({cr(p0.x, p1.x, p2.x, p3.x), cr(p0.y, p1.y, p2.y, p3.y), p1.p + (p2.p - p1.p) * t});
        }
    }

    // A stroke's control point. Each piece of the curve is painted as soon as
    // the point after its end is known.
    void AddPoint(const PathPoint &p) {
        if (pointCount < 4) {
            window[pointCount] = p;
        } else {
            window[0] = window[1], window[1] = window[2], window[2] = window[3], window[3] = p;
        }
        ++pointCount;
        if (pointCount == 3) {
            WalkStart(window[0]);
            WalkCurve(window[0], window[0], window[1], window[2]);
        } else if (pointCount >= 4) {
            WalkCurve(window[0], window[1], window[2], window[3]);
        }
    }

    // Paints what is left of the stroke: with one point a dab, with two a
    // straight line, otherwise the last piece of the curve.
    void FinishPoints() {
        if (pointCount == 1) {
            WalkStart(window[0]);
        } else if (pointCount == 2) {
            WalkStart(window[0]);
            WalkTo(window[1]);
        } else if (pointCount >= 3) {
            const int n = static_cast<int>(std::min<long>(pointCount, 4));
            const PathPoint &p0 = window[n - 3], &p1 = window[n - 2], &p2 = window[n - 1];
            WalkCurve(p0, p1, p2, p2);
        }
        pointCount = 0;
    }

    // A whole path given at once (Line2, the fallback of Spline).
    void PaintPath(const std::vector<PathPoint> &pts) {
        for (const PathPoint &p : pts) AddPoint(p);
        FinishPoints();
        if (stroking) EndStroke(), stroking = false;
    }

    void OpenStroke(const Command &c) {
        strokeOpen = true;
        strokeLine = c.line;
        pointCount = 0;
        strokeFirstPending = true;
    }

    // The first point waits until the first pressure is known.
    void StrokePoint(const PathPoint &p) {
        if (strokeFirstPending) {
            if (pointCount == 1) window[0].p = p.p;  // the DrawStart point takes the first pressure
            strokeFirstPending = false;
        }
        AddPoint(p);
    }

    void CloseStroke() {
        if (!strokeOpen) return;
        strokeOpen = false;
        if (strokeFirstPending && pointCount == 1) window[0].p = 1.0;  // no pressure was given
        FinishPoints();
        if (stroking) EndStroke(), stroking = false;
    }

    // ---- mask shapes ---------------------------------------------------------

    // Share of pixel (x, y) (the square x..x+1, y..y+1) inside a rectangle.
    static double RectCover(int x, int y, double x0, double y0, double x1, double y1) {
        const double w = std::min(x + 1.0, x1) - std::max<double>(x, x0);
        const double h = std::min(y + 1.0, y1) - std::max<double>(y, y0);
        return w > 0 && h > 0 ? w * h : 0.0;
    }

    // Share of pixel (x, y) inside an ellipse: from the pixel centre's distance
    // to the outline (the implicit function over its gradient), a one-pixel
    // ramp across the edge; exact enough to make the outline smooth.
    static double EllipseCover(int x, int y, double cx, double cy, double rx, double ry) {
        if (rx <= 0 || ry <= 0) return 0.0;
        const double px = x + 0.5 - cx, py = y + 0.5 - cy;
        const double f = (px * px) / (rx * rx) + (py * py) / (ry * ry) - 1.0;
        const double gx = 2 * px / (rx * rx), gy = 2 * py / (ry * ry);
        const double g = std::hypot(gx, gy);
        if (g <= 0) return f <= 0 ? 1.0 : 0.0;
        const double d = f / g;  // about the signed distance in pixels, negative inside
        return std::clamp(0.5 - d, 0.0, 1.0);
    }

    // MaskRectangle / MaskEllipse x0 y0 x1 y1 mode: mode 0 selects only the
    // shape, 1 adds it to the selection, 2 takes it out of the selection.
    void MaskShape(const Command &c, bool ellipse) {
        const double x0 = std::min(c.num[0], c.num[2]), x1 = std::max(c.num[0], c.num[2]);
        const double y0 = std::min(c.num[1], c.num[3]), y1 = std::max(c.num[1], c.num[3]);
        const int mode = ClampInt(c.num[4], -1, 3);
        if (mode < 0 || mode > 2) {
            WarnCommand(c, std::string("'") + InfoOf(c.id).keyword + "' mode must be 0, 1 or 2; skipped");
            return;
        }
        std::vector<uint16_t> m;
        if (!engine::GetMask(m, width, height)) return;
        const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        for (int y = 0; y < height; ++y) {
            // Rows the shape cannot touch keep their values (or clear, mode 0).
            const bool rowOutside = y + 1 <= y0 || y >= y1;
            for (int x = 0; x < width; ++x) {
                const double cover =
                    rowOutside ? 0.0 : (ellipse ? EllipseCover(x, y, cx, cy, rx, ry) : RectCover(x, y, x0, y0, x1, y1));
                const uint16_t c = static_cast<uint16_t>(std::lround(cover * 65535.0));
                uint16_t &v = m[static_cast<size_t>(y) * width + x];
                if (mode == 0)
                    v = c;
                else if (mode == 1)
                    v = std::max(v, c);
                else
                    v = std::min<uint16_t>(v, static_cast<uint16_t>(65535 - c));
            }
        }
        engine::SetMask(m);
        engine::SaveUndo(false, true);
    }

    // ---- one command ---------------------------------------------------------

    void Run(const Command &c) {
        const std::vector<double> &n = c.num;
        const CommandInfo &info = InfoOf(c.id);
        if (!info.supported) {
            WarnCommand(c, std::string("'") + info.keyword + "' is not supported by this host yet; skipped");
            return;
        }
        // Commands other than the stroke's own end an open stroke first.
        const bool strokeCommand = c.id == Cmd::SmoothPlot2 || c.id == Cmd::DrawStop || c.id == Cmd::DrawStart;
        if (strokeOpen && !strokeCommand) {
            WarnCommand(c, std::string("'") + info.keyword + "' inside the stroke begun at line " +
                               std::to_string(strokeLine) + "; the stroke ends here");
            CloseStroke();
        }
        switch (c.id) {
            case Cmd::DrawStart:
                if (strokeOpen) {
                    WarnCommand(c, "'DrawStart' while the stroke begun at line " + std::to_string(strokeLine) +
                                       " is open; that stroke ends here");
                    CloseStroke();
                }
                OpenStroke(c);
                AddPoint({ClampX(n[0]), ClampY(n[1]), 1.0});
                break;
            case Cmd::SmoothPlot2: {
                const bool first = n[3] != 0, last = n[4] != 0;
                if (first || last) break;  // start and end markers carry no position
                if (!strokeOpen) {
                    WarnCommand(c, "'SmoothPlot2' without 'DrawStart'; a stroke begins here");
                    OpenStroke(c);
                }
                StrokePoint({ClampX(n[0]), ClampY(n[1]), std::clamp(n[2], 0.0, 1.0)});
                break;
            }
            case Cmd::DrawStop:
                if (!strokeOpen)
                    WarnCommand(c, "'DrawStop' without an open stroke; ignored");
                else
                    CloseStroke();
                break;
            case Cmd::SelectBrush: {
                const int number = ClampInt(n[0], -1, 1000000);
                const Preset *p = presets.Find(number);
                if (!p) {
                    WarnCommand(c, "no brush preset " + std::to_string(number) + "; keeping '" + preset.name + "'");
                    break;
                }
                SelectPreset(*p);
                if (n[1] >= 1) size = ClampInt(n[1], 1, maxBrush);
                if (n[2] >= 1) opacity = ClampInt(n[2], 1, 100);
                break;
            }
            case Cmd::SetBrushSize: {
                const int s = ClampInt(n[0], 1, maxBrush);
                if (s != size) size = s, toolDirty = true;
                break;
            }
            case Cmd::SetBrushDensity:
                density = ClampInt(n[0], 0, 100);
                break;
            case Cmd::SetBrushOpacity:
                opacity = ClampInt(n[0], 0, 100);
                break;
            case Cmd::SetColor:
                for (int k = 0; k < 3; ++k) color[k] = ClampInt(n[k], 0, 255);
                break;
            case Cmd::SetColorBanks: {
                scriptBanks = true;
                int banks[12];
                for (int k = 0; k < 12; ++k) banks[k] = ClampInt(n[1 + k], 0, 255);
                engine::SetColorBanks(banks);
                break;
            }
            case Cmd::Line2:
                PaintPath({{ClampX(n[0]), ClampY(n[1]), 1.0}, {ClampX(n[2]), ClampY(n[3]), 1.0}});
                break;
            case Cmd::Spline:
                RunSpline(c);
                break;
            case Cmd::Dab: {
                const double p = std::clamp(n[2], 0.0, 1.0);
                BeginStroke();
                PlaceDab(ClampX(n[0]), ClampY(n[1]), p, true);
                EndStroke();
                break;
            }
            case Cmd::ClearPage:
                engine::ClearLayerMasked(0, 0, 0, 0);
                engine::SaveUndo(true, false);
                break;
            case Cmd::FillPage:
                engine::ClearLayerMasked(color[0], color[1], color[2], 255);
                engine::SaveUndo(true, false);
                break;
            case Cmd::MaskOn:
                engine::EnableMask(n[0] != 0);
                break;
            case Cmd::MaskClear:
                engine::ClearMaskEditable();
                engine::SaveUndo(false, true);
                break;
            case Cmd::MaskInvert:
                engine::InvertMask();
                engine::SaveUndo(false, true);
                break;
            case Cmd::ImageCreateFromMask:
                engine::CreateImageFromMask();
                engine::SaveUndo(true, false);
                break;
            case Cmd::AlphaCreateFromMask:
                engine::CreateAlphaFromMask();
                engine::SaveUndo(true, false);
                break;
            case Cmd::MaskCreateFromImage:
                engine::CreateMaskFromImage();
                engine::SaveUndo(false, true);
                break;
            case Cmd::MaskCreateFromImageLuma:
                engine::CreateMaskFromImageLuma();
                engine::SaveUndo(false, true);
                break;
            case Cmd::MaskCreateFromAlpha:
                engine::CreateMaskFromAlpha();
                engine::SaveUndo(false, true);
                break;
            case Cmd::MaskRectangle:
                MaskShape(c, false);
                break;
            case Cmd::MaskEllipse:
                MaskShape(c, true);
                break;
            case Cmd::Filter: {
                // Filter name a2 .. a19 path: the named effect on the layer.
                int32_t args[18];
                for (int k = 0; k < 18; ++k) args[k] = ClampInt(n[1 + k], INT32_MIN, INT32_MAX);
                if (!engine::ImageProcess(c.text[0], args, c.text[19]))
                    WarnCommand(c, "the effect '" + c.text[0] + "' did not run");
                engine::SaveUndo(true, false);
                break;
            }
            case Cmd::ImageFlipHorizontal:
                engine::FlipHorizontal();
                engine::SaveUndo(true, false);
                break;
            case Cmd::ImageFlipVertical:
                engine::FlipVertical();
                engine::SaveUndo(true, false);
                break;
            case Cmd::RandomSeed: {
                // Seeds above 2^31 - 1 wrap as a 32-bit value; the parser checked the range.
                const int64_t wide = static_cast<int64_t>(n[0]);
                engine::SetRandomSeed(static_cast<int32_t>(static_cast<uint32_t>(wide)));
                toolDirty = true;  // grain follows the seed
                break;
            }
            default:
                break;
        }
    }

    // Spline x0 y0 x1 y1 x2 y2 p0 p1: a stroke along a smooth curve from the
    // first point through the second to the third, pressure going from p0 to p1.
    void RunSpline(const Command &c) {
        const std::vector<double> &n = c.num;
        int xs[3], ys[3];
        for (int k = 0; k < 3; ++k) xs[k] = Round(ClampX(n[2 * k])), ys[k] = Round(ClampY(n[2 * k + 1]));
        const double p0 = std::clamp(n[6], 0.0, 1.0), p1 = std::clamp(n[7], 0.0, 1.0);
        // The engine's curve reads its coordinates as unsigned values, so the
        // points are moved into the positive quadrant and moved back afterwards.
        const int ox = std::max(0, -std::min({xs[0], xs[1], xs[2]}));
        const int oy = std::max(0, -std::min({ys[0], ys[1], ys[2]}));
        std::vector<double> cx, cy;
        std::vector<PathPoint> path;
        if (engine::CalcSpline3(xs[0] + ox, ys[0] + oy, xs[1] + ox, ys[1] + oy, xs[2] + ox, ys[2] + oy, cx, cy)) {
            const size_t m = cx.size();
            for (size_t i = 0; i < m; ++i) {
                const double t = m > 1 ? static_cast<double>(i) / (m - 1) : 0.0;
                path.push_back({cx[i] - ox, cy[i] - oy, p0 + (p1 - p0) * t});
            }
            BeginStroke();
            stroking = true;
            WalkStart(path[0]);
            for (size_t i = 1; i < path.size(); ++i) WalkTo(path[i]);
            EndStroke();
            stroking = false;
        } else {
            PaintPath({{double(xs[0]), double(ys[0]), p0},
                       {double(xs[1]), double(ys[1]), (p0 + p1) / 2},
                       {double(xs[2]), double(ys[2]), p1}});
        }
    }
};

}  // namespace

void DefaultBanks(const int rgb[3], int banks[12]) {
    // Bank 0 dark, bank 1 the colour itself, banks 2 and 3 lighter.
    for (int c = 0; c < 3; ++c) {
        const int v = std::clamp(rgb[c], 0, 255);
        banks[c] = v * 45 / 100;
        banks[3 + c] = v;
        banks[6 + c] = v + (255 - v) * 45 / 100;
        banks[9 + c] = v + (255 - v) * 75 / 100;
    }
}

bool ParseSize(const std::string &text, int &width, int &height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 1 || h < 1 || w > 10000 || h > 10000) return false;
    width = w;
    height = h;
    return true;
}

bool ParseColor(const std::string &text, uint8_t rgb[3]) {
    static const struct {
        const char *name;
        uint8_t r, g, b;
    } kNames[] = {{"white", 255, 255, 255}, {"black", 0, 0, 0},     {"grey", 128, 128, 128},
                  {"gray", 128, 128, 128},  {"red", 255, 0, 0},     {"green", 0, 160, 0},
                  {"blue", 0, 0, 255},      {"sky", 150, 195, 235}, {"paper", 245, 240, 225}};
    std::string lower = text;
    for (char &ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    for (const auto &n : kNames)
        if (lower == n.name) {
            rgb[0] = n.r, rgb[1] = n.g, rgb[2] = n.b;
            return true;
        }
    if (text.size() == 7 && text[0] == '#') {
        unsigned v = 0;
        char extra = 0;
        if (text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
        if (sscanf(text.c_str() + 1, "%x%c", &v, &extra) != 1) return false;
        rgb[0] = (v >> 16) & 255, rgb[1] = (v >> 8) & 255, rgb[2] = v & 255;
        return true;
    }
    int r = -1, g = -1, b = -1;
    char extra = 0;
    if (sscanf(text.c_str(), "%d,%d,%d%c", &r, &g, &b, &extra) == 3 && r >= 0 && r <= 255 && g >= 0 && g <= 255 &&
        b >= 0 && b <= 255) {
        rgb[0] = static_cast<uint8_t>(r), rgb[1] = static_cast<uint8_t>(g), rgb[2] = static_cast<uint8_t>(b);
        return true;
    }
    return false;
}

bool Replay(const PaintScript &script, const PresetTable &presets, const ReplayOptions &options, const ReplaySink &sink,
            Image16 &picture, ReplayStats &stats, std::string &error) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); };
    const auto setupStart = Clock::now();
    stats = ReplayStats{};
    if (sink.phase) sink.phase("setting up");
    Image8 background;
    if (!options.backgroundImage.empty()) {
        std::string why;
        if (!ReadPng(options.backgroundImage, background, why)) {
            error = Printable(options.backgroundImage) + ": " + why;
            return false;
        }
    }
    // Size and background: the options, else the script's host header.
    int w = options.width, h = options.height;
    if ((w <= 0 || h <= 0) && background.width <= 0 && script.width > 0) w = script.width, h = script.height;
    if (w <= 0 || h <= 0) {
        w = background.width > 0 ? std::min(background.width, 10000) : 800;
        h = background.height > 0 ? std::min(background.height, 10000) : 600;
    }
    bool hasColor = options.hasBackgroundColor;
    uint8_t backColor[3] = {options.background[0], options.background[1], options.background[2]};
    if (!hasColor && options.backgroundImage.empty() && !script.background.empty()) {
        if (!ParseColor(script.background, backColor)) {
            error = "line " + std::to_string(script.headerLine) + ": the host header's background '" +
                    Printable(script.background) + "' is not a colour";
            return false;
        }
        hasColor = true;
    }
    const int32_t seed = options.hasSeed ? options.seed : (script.hasSeed ? script.seed : 0);
    const int maxBrush = std::clamp(options.maxBrush, 8, 1000);
    engine::SetThreads(options.threads);
    if (!engine::CreateCanvas(w, h, maxBrush, seed)) {
        error = "cannot create a " + std::to_string(w) + " x " + std::to_string(h) + " canvas";
        const std::string e = engine::LastError();
        if (!e.empty()) error += " (" + e + ")";
        engine::DeleteCanvas();
        return false;
    }

    // Background layer: white unless a colour or an image is given. Colours
    // widen by x 256 as everywhere in the engine; opaque alpha is 65535.
    if (hasColor || !options.backgroundImage.empty()) {
        std::vector<uint16_t> px(static_cast<size_t>(w) * h * 4);
        if (sink.progress) sink.progress(0.25);
        for (size_t i = 0; i < px.size(); i += 4) {
            const uint8_t *c = hasColor ? backColor : nullptr;
            px[i] = c ? c[0] << 8 : 65535;
            px[i + 1] = c ? c[1] << 8 : 65535;
            px[i + 2] = c ? c[2] << 8 : 65535;
            px[i + 3] = 65535;
        }
        if (sink.progress) sink.progress(0.5);
        for (int y = 0; y < std::min(h, background.height); ++y)
            for (int x = 0; x < std::min(w, background.width); ++x) {
                const uint8_t *s = &background.rgba[(static_cast<size_t>(y) * background.width + x) * 4];
                uint16_t *d = &px[(static_cast<size_t>(y) * w + x) * 4];
                // The image is laid over the background colour by its alpha.
                const uint32_t a = s[3];
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint16_t>(((s[k] << 8) * a + d[k] * (255 - a)) / 255);
            }
        if (sink.progress) sink.progress(0.75);
        engine::SetLayerPixels(1, px.data());
    }

    Replayer r(presets, sink, stats);
    r.width = w;
    r.height = h;
    r.maxBrush = std::min(maxBrush, 1000);
    r.warningsPerCommand = options.allWarnings ? 0 : kWarningsPerCommand;
    r.paperSeed = static_cast<uint32_t>(seed);
    if (!presets.presets.empty()) r.SelectPreset(presets.presets.front());
    stats.setupSeconds = seconds(setupStart);

    if (sink.phase) sink.phase("painting");
    const auto start = Clock::now();
    const size_t total = script.commands.size();
    r.commandTotal = std::max<size_t>(1, total);
    for (size_t i = 0; i < total; ++i) {
        r.commandIndex = i;
        r.Run(script.commands[i]);
        ++stats.commands;
        r.Report(1.0);
    }
    if (r.strokeOpen) {
        r.Warn(r.strokeLine, "the stroke begun here has no 'DrawStop'; it ends with the script");
        r.CloseStroke();
    }
    stats.seconds = seconds(start);

    if (sink.phase) sink.phase("flattening");
    const auto flattenStart = Clock::now();
    engine::Flatten(picture.rgba, w, h);
    picture.width = w;
    picture.height = h;
    engine::DeleteCanvas();
    stats.flattenSeconds = seconds(flattenStart);
    return true;
}

bool Replay(const PaintScript &script, const PresetTable &presets, const ReplayOptions &options, const ReplaySink &sink,
            Image8 &picture, ReplayStats &stats, std::string &error) {
    Image16 wide;
    if (!Replay(script, presets, options, sink, wide, stats, error)) return false;
    picture = Narrow(wide);
    return true;
}

}  // namespace tessary_host
