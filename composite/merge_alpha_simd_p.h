// The vector merge row loop for the alpha modes (28 to 49), written once over
// the vector operations V of merge_normal_kernel.cpp and included there once
// per instruction set, after merge_normal_simd_p.h.
//
// Per step of V::N pixels, in the order of the compositing rule: the mask
// grey and the pre-opacity scale the alpha; the mode's transform (integer
// arithmetic, every branch computed in every lane and picked by selects)
// changes the colour and the alpha and marks the lanes whose destination
// counts as transparent; the opacity scales the alpha; then each lane takes
// the source (transparent destination), becomes (0, 0, 0, 0) (transparent
// destination and nothing left of the source), stays (nothing left of the
// source) or is blended with the call's one formula. The formula is fixed per
// call: Texturize2 for modes 36 and 37, Multiply for the same-mode merge of
// modes 39, 43 and 44 (the only lanes that still blend there), the Normal
// formula otherwise. The transparent-destination test looks at the layer's
// own mode, which is never one that clears the pixel.
//
// The luminance shading's quotients c x k / q (products below 2^32, q one of
// 32767, 65535, 28672, 30000) are trunc((c x k + 0.5) x (1/q)) in double:
// the half keeps every exact quotient away from the integer below it, and the
// rounding errors are far smaller than the 0.5 / q margin, so the truncation
// is the integer division's. A colour channel that a transform takes below 0
// (luminance darkening under an alpha below 8191) always comes with an alpha
// of 0, so it is never written.

// The alpha-mode transform of V::N lanes. On return r, g, b, a are the
// transformed pixel (a before the opacity) and destClear marks the lanes
// whose destination alpha is taken as 0.
template <class V>
inline void AlphaTransformVector(int32_t mode, bool same, typename V::VI P, typename V::VI &r, typename V::VI &g,
                                 typename V::VI &b, typename V::VI &a, typename V::M &destClear) {
    using VI = typename V::VI;
    using M = typename V::M;
    const VI zero = V::Set1(0);
    const VI full = V::Set1(65535);
    const M some = V::Greater(a, zero);  // a > 0
    destClear = V::AndNot(some, some);   // none
    // a >= t for a constant t
    const auto atLeast = [&](int32_t t) { return V::Greater(a, V::Set1(t - 1)); };
    const auto ramp = [&](VI x) {
        // below 8191: 0; from 9215: P; else 65535 - min(65535, (9215 - x) x 64)
        const VI drop = V::MinI(V::Mullo(V::SubI(V::Set1(9215), x), V::Set1(64)), full);
        VI out = V::SubI(full, drop);
        out = V::Select(V::Greater(x, V::Set1(9214)), P, out);
        return V::Select(V::Greater(V::Set1(8191), x), zero, out);
    };
    const auto shade = [&](VI c) {  // clamp(c + 2a - 65534, 0, 65535)
        return V::MinI(V::MaxI(V::SubI(V::Add(c, V::Add(a, a)), V::Set1(65534)), zero), full);
    };
    // Luminance shading of one channel: lighten above the threshold, darken
    // at or below it, each by a truncated quotient.
    const auto lumShade = [&](VI c, int32_t threshold, double lightQ, double darkQ) {
        const VI t = V::Set1(threshold);
        const M light = V::Greater(a, t);
        const VI factor = V::Select(light, V::SubI(full, c), c);
        const VI dist = V::Select(light, V::SubI(a, t), V::SubI(t, a));
        const VI q = V::MulDivTrunc(factor, dist, light, 1.0 / lightQ, 1.0 / darkQ);
        return V::Select(light, V::MinI(V::Add(c, q), full), V::SubI(c, q));
    };
    if (same) {
        switch (mode) {
            case 39:
            case 43:
            case 44:
                // below 8191 nothing; from 9215 the raw pixel; between, Multiply
                destClear = atLeast(9215);
                a = V::Select(V::Greater(V::Set1(8191), a), zero, a);
                return;
            case 40:
            case 41:
            case 42:
                destClear = atLeast(8191);
                a = V::Select(destClear, a, zero);
                return;
            case 46:
                destClear = V::Greater(a, V::Set1(32512));
                a = V::Select(destClear, a, zero);
                return;
            case 47:
            case 48:
            case 49:
                break;  // as without the flag
            default:    // 28..38, 45
                destClear = some;
                return;
        }
    }
    switch (mode) {
        case 29:  // inverted alpha in white
            r = g = b = full;
            a = V::SubI(full, a);
            break;
        case 30:
        case 45: {  // black outline where partly transparent
            const M edge = V::AndNot(some, V::Greater(a, V::Set1(65279)));
            r = V::Select(edge, zero, r);
            g = V::Select(edge, zero, g);
            b = V::Select(edge, zero, b);
            a = V::Select(edge, P, a);
            break;
        }
        case 31:
        case 32:
            a = V::Select(some, V::Select(atLeast(12287), P, V::SubI(full, a)), a);
            break;
        case 33:
            a = V::Select(some, V::SubI(full, a), a);
            break;
        case 34:
            r = V::Select(some, a, r);
            g = V::Select(some, a, g);
            b = V::Select(some, a, b);
            a = V::Select(some, P, a);
            break;
        case 35:
        case 36:
            r = V::Select(some, shade(r), r);
            g = V::Select(some, shade(g), g);
            b = V::Select(some, shade(b), b);
            a = V::Select(some, P, a);
            break;
        case 37: {
            const M high = atLeast(32767);
            const M shaded = V::And(some, high);
            r = V::Select(shaded, shade(r), r);
            g = V::Select(shaded, shade(g), g);
            b = V::Select(shaded, shade(b), b);
            // below 32767: a - 2(32767 - a), not below 0
            const VI low = V::MaxI(V::SubI(V::Mullo(a, V::Set1(3)), V::Set1(65534)), zero);
            a = V::Select(some, V::Select(high, P, low), a);
            break;
        }
        case 38: {
            // below 32767: a - 4(32767 - a), not below 0
            const VI low = V::MaxI(V::SubI(V::Mullo(a, V::Set1(5)), V::Set1(131068)), zero);
            a = V::Select(some, V::Select(atLeast(32767), P, low), a);
            break;
        }
        case 39:
            a = ramp(a);  // 0 stays 0
            break;
        case 40:
        case 41:
        case 42:
        case 43:
        case 44: {
            const bool high = mode == 42 || mode == 43;
            const int32_t threshold = high ? 36862 : 32767;
            const double lightQ = high ? 28672.0 : 32767.0;
            const double darkQ = high ? 30000.0 : (mode == 41 ? 65535.0 : 32767.0);
            r = lumShade(r, threshold, lightQ, darkQ);
            g = lumShade(g, threshold, lightQ, darkQ);
            b = lumShade(b, threshold, lightQ, darkQ);
            if (mode <= 42) {
                a = V::Select(atLeast(8191), P, zero);  // 0 stays 0
            } else {
                a = ramp(a);
            }
            break;
        }
        case 46:
            a = V::Select(V::Greater(a, V::Set1(32512)), zero, a);
            break;
        case 47:
            a = zero;
            break;
        case 48:
            a = V::Third(V::Add(V::Add(r, g), b));
            r = g = b = full;
            break;
        case 49:
            a = V::SubI(full, V::Third(V::Add(V::Add(r, g), b)));
            r = g = b = zero;
            break;
        default:  // 28: none
            break;
    }
}

// One row of an alpha-mode merge; returns the number of pixels done (a
// multiple of V::N). kF is the call's formula: 13 (Normal without the opaque
// copy), 25 (Texturize2) or 1 (Multiply).
template <class V, int kF>
inline int AlphaRowVector(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, const CompositeOptions &opt) {
    using VI = typename V::VI;
    using VF = typename V::VF;
    using M = typename V::M;
    const VI vPre = V::Set1(static_cast<int32_t>(opt.preOpacity + 1u));
    const VI vOp = V::Set1(opt.opacity >= 255 ? 256 : opt.opacity + 1);
    const VI P = V::Set1(static_cast<int32_t>(opt.alphaLayerOpacity));
    const VI zeroI = V::Set1(0);
    const VI full = V::Set1(65535);
    const VF one = V::Set1F(1.0f);
    const bool keep = opt.keepDestAlpha;
    int i = 0;
    for (; i + V::N <= w; i += V::N) {
        uint16_t *dp = d + 4 * i;
        VI r, g, b, a;
        V::LoadPixels(s + 4 * i, r, g, b, a);
        if (m != nullptr) {
            VI mr, mg, mb, ma;
            V::LoadPixels(m + 4 * i, mr, mg, mb, ma);
            const VI grey = V::Third(V::Add(V::Add(mr, mg), mb));
            a = V::Select(V::NotEqual(ma, zeroI), V::Srli16(V::Mullo(grey, a)), a);
        }
        a = V::Srli8(V::Mullo(a, vPre));
        M destAsClear;
        AlphaTransformVector<V>(opt.mode, opt.sameModeMerge, P, r, g, b, a, destAsClear);
        a = V::Srli8(V::Mullo(a, vOp));
        VI dr, dg, db, da;
        V::LoadPixels(dp, dr, dg, db, da);
        const M destClear = V::Or(destAsClear, V::Equal(da, zeroI));
        const M aZero = V::Equal(a, zeroI);
        const M zero = V::And(destClear, aZero);
        const M copy = V::AndNot(destClear, aZero);
        const M blendLanes = V::AndNot(V::Equal(zeroI, zeroI), V::Or(destClear, aZero));
        VI outR = dr, outG = dg, outB = db, outA = da;
        if (!V::None(blendLanes) && kF == 13 && V::All(V::Equal(da, full))) {
            // The Normal formula over an opaque destination block: Da is
            // exactly 1, so Dca = c / 65280, Xa = 1 (no division, result alpha
            // 65535) and every Xca is at least 0.
            const VF Sa = V::UnitAlpha(a);
            const VF iSa = V::Sub(one, Sa);
            const auto channel = [&](VI sc, VI dc) {
                const VF Xca = V::AddF(V::Premultiply(sc, Sa), V::Mul(V::Over65280(V::ToFloat(dc)), iSa));
                return V::TruncScaled(V::MinF(Xca, one), 65280.0f);
            };
            outR = V::Select(blendLanes, channel(r, dr), outR);
            outG = V::Select(blendLanes, channel(g, dg), outG);
            outB = V::Select(blendLanes, channel(b, db), outB);
            if (!keep) outA = V::Select(blendLanes, full, outA);
        } else if (!V::None(blendLanes)) {
            const VF Sa = V::UnitAlpha(a);
            const VF Da = V::UnitAlpha(da);
            const VF iSa = V::Sub(one, Sa);
            const VF iDa = V::Sub(one, Da);
            const VF Xa = V::ClampUnit(kF == 25 ? Da : V::AddF(V::Mul(iDa, Sa), Da));
            VF extra = one;
            if constexpr (kF == 25) {  // Ls - 0.5 from the transformed source
                extra = V::Sub(V::IntTimesDouble(V::Add(V::Add(r, g), b), kInv195840), V::Set1F(0.5f));
            }
            const bool unitXa = V::AllOne(Xa);
            const auto channel = [&](VI sc, VI dc) {
                return V::template ChannelOut<kF == 13>(
                    FormulaXca<V, kF>(V::Premultiply(sc, Sa), V::Premultiply(dc, Da), Sa, Da, iSa, iDa, extra), Xa,
                    unitXa);
            };
            outR = V::Select(blendLanes, channel(r, dr), outR);
            outG = V::Select(blendLanes, channel(g, dg), outG);
            outB = V::Select(blendLanes, channel(b, db), outB);
            if (!keep) outA = V::Select(blendLanes, V::TruncScaled(Xa, 65535.0f), outA);
        } else if (V::None(destClear)) {
            continue;  // nothing left of any source pixel: the destination stays
        }
        outR = V::Select(zero, zeroI, V::Select(copy, r, outR));
        outG = V::Select(zero, zeroI, V::Select(copy, g, outG));
        outB = V::Select(zero, zeroI, V::Select(copy, b, outB));
        if (!keep) outA = V::Select(zero, zeroI, V::Select(copy, a, outA));
        V::StorePixels(dp, outR, outG, outB, outA);
    }
    return i;
}
