// The vector merge row loop for the colour formulas (ids 1 to 27), written once over a small set of vector operations V
// (V::N pixels per step). merge_normal_kernel.cpp includes this file once per instruction set, inside a namespace whose
// target options give the operations their instructions.
//
// How the loop keeps the scalar blend's bits without double precision:
// - Sa = float(double(a) x 1/65535) is the correctly rounded a / 65535: the
//   exact quotient of an integer by 65535 repeats a 16-bit pattern, so it lies
//   at least 2^-41 (relative) away from any halfway point between floats,
//   while the double product is within 2^-52 of it. fma(a, H, a x L), with H
//   the float nearest 1/65535 and L the float nearest the rest, is within
//   2^-47 of the quotient and rounds once: the same float.
// - Sca = float(double(c x Sa) x 1/65280): the float product p = c x Sa over
//   65280 is (p / 256) / 255, a 24-bit integer over 255 scaled by a power of
//   two, whose tail repeats an 8-bit pattern and stays at least 2^-33 away from
//   halfway points. The same fma split of 1/65280 gives the same float.
// - The quotients Xca / Xa are plain float divisions, as in the scalar code.
// - trunc(double(q) x k) for k = 65280 or 65535 is the truncation of the exact
//   product: t = q x k rounded to float, and the exact residual
//   fma(q, k, -t) tells whether t rounded up; then the float just below t is
//   the product rounded toward zero, whose truncation is the exact one.
// - The mask grey (mr + mg + mb) / 3 for sums up to 196605 is
//   trunc(float(sum) x 0.33333334f): the float third is a little above 1/3,
//   by far too little to reach the next integer.
// - Divisions inside the formulas (Soft Light, Dodge, Burn, the Texturize
//   modes) and Soft Light's square root are the correctly rounded vector
//   instructions, as their scalar counterparts are; the Texturize modes'
//   source luminance is computed in double as in the scalar code.
// - The HSL formulas run the single-precision conversions lane by lane with
//   the same operations in the same order as RgbToHslF and HslToRgbF (the
//   branches become selects over values computed in every lane; the two hue
//   sums the scalar code does in double are done in double here too).
// - Where every lane's Xa is exactly 1 (an opaque destination) the quotient
//   is Xca itself, so the divisions are skipped.
// The formulas themselves (Xa, Xca) use separate multiplications and
// additions in the scalar order, never a fused multiply-add. Tests check the
// building blocks value by value against the double-precision definitions,
// and whole rows against the reference merge.

// The premultiplied result Xca of formula kBm per channel, with exactly the
// operations and order of the scalar per-channel functions (separate
// multiplications and additions, left to right). kBm is one of the ids the
// row table lists; 13 stands for the Normal formula without the opaque copy.
// `extra` carries what the formula shares across channels: L for Color and
// Hard Color, the shift for the Texturize modes.
template <class V, int kBm>
inline typename V::VF FormulaXca(typename V::VF Sca, typename V::VF Dca, typename V::VF Sa, typename V::VF Da,
                                 typename V::VF iSa, typename V::VF iDa, typename V::VF extra) {
    using VF = typename V::VF;
    if constexpr (kBm != 17 && kBm != 18 && kBm != 24 && kBm != 25) (void)extra;
    if constexpr (kBm == kModeMultiply) {  // Sca Dca + Sca(1 - Da) + Dca(1 - Sa)
        return V::AddF(V::AddF(V::Mul(Sca, Dca), V::Mul(Sca, iDa)), V::Mul(Dca, iSa));
    } else if constexpr (kBm == kModeScreen) {  // Sca + Dca - Sca Dca
        return V::Sub(V::AddF(Sca, Dca), V::Mul(Sca, Dca));
    } else if constexpr (kBm == kModeDarken || kBm == kModeLighten) {
        // Darken: Dca Sa <= Sca Da picks Dca + Sca(1 - Da); Lighten the other way.
        const VF over = V::AddF(Sca, V::Mul(Dca, iSa));
        const VF under = V::AddF(Dca, V::Mul(Sca, iDa));
        const VF x = V::Mul(Dca, Sa), y = V::Mul(Sca, Da);
        return kBm == kModeDarken ? V::SelectF(V::LessEqualF(x, y), under, over) : V::SelectF(V::LessEqualF(y, x), under, over);
    } else if constexpr (kBm == kModeDifference) {  // Sca + Dca - 2 min(Sca Da, Dca Sa)
        const VF x = V::Mul(Sca, Da), y = V::Mul(Dca, Sa);
        return V::Sub(V::AddF(Sca, Dca), V::Mul(V::Set1F(2.0f), V::MinF(x, y)));
    } else if constexpr (kBm == kModeNegation) {  // (Sca Da + Dca Sa - 2 Sca Dca) + Sca(1 - Da) + Dca(1 - Sa)
        const VF inner = V::Sub(V::AddF(V::Mul(Sca, Da), V::Mul(Dca, Sa)), V::Mul(V::Mul(V::Set1F(2.0f), Sca), Dca));
        return V::AddF(V::AddF(inner, V::Mul(Sca, iDa)), V::Mul(Dca, iSa));
    } else if constexpr (kBm == kModeOverlay || kBm == kModeHardLight) {
        // Overlay (test on the destination), Hard Light (on the source):
        // 2 Sca Dca + T, or Sa Da - 2(Da - Dca)(Sa - Sca) + T
        const VF two = V::Set1F(2.0f);
        const VF T = V::AddF(V::Mul(Sca, iDa), V::Mul(Dca, iSa));
        const VF low = V::AddF(V::Mul(V::Mul(two, Sca), Dca), T);
        const VF high = V::AddF(V::Sub(V::Mul(Sa, Da), V::Mul(V::Mul(two, V::Sub(Da, Dca)), V::Sub(Sa, Sca))), T);
        const auto isLow = kBm == kModeOverlay ? V::LessF(V::Mul(two, Dca), Da) : V::LessF(V::Mul(two, Sca), Sa);
        return V::SelectF(isLow, low, high);
    } else if constexpr (kBm == kModeSoftLight) {
        // Soft Light with m = Dca / Da: Dca(Sa + (2 Sca - Sa)(1 - m)) + T while
        // 2 Sca < Sa; Dca(Sa + (2 Sca - Sa)(3 - 8m)(1 - m)) + T while
        // 8 Dca <= Da; else Dca Sa + (2 Sca - Sa)(Da sqrt(m) - Dca) + T.
        const VF one = V::Set1F(1.0f);
        const VF T = V::AddF(V::Mul(Sca, iDa), V::Mul(Dca, iSa));
        const VF m = V::Div(Dca, Da);
        const VF k = V::Sub(V::Mul(V::Set1F(2.0f), Sca), Sa);
        const VF first = V::AddF(V::Mul(Dca, V::AddF(Sa, V::Mul(k, V::Sub(one, m)))), T);
        const VF second = V::AddF(
            V::Mul(Dca,
                   V::AddF(Sa, V::Mul(V::Mul(k, V::Sub(V::Set1F(3.0f), V::Mul(V::Set1F(8.0f), m))), V::Sub(one, m)))),
            T);
        const VF third = V::AddF(V::AddF(V::Mul(Dca, Sa), V::Mul(k, V::Sub(V::Mul(Da, V::Sqrt(m)), Dca))), T);
        const VF rest = V::SelectF(V::LessEqualF(V::Mul(V::Set1F(8.0f), Dca), Da), second, third);
        return V::SelectF(V::LessF(V::Mul(V::Set1F(2.0f), Sca), Sa), first, rest);
    } else if constexpr (kBm == kModeDodge) {
        // Dodge: Dca Sa / (1 - Sca / Sa) + T while Sa Da > Sca Da + Dca Sa, else Sa Da + T
        const VF T = V::AddF(V::Mul(Sca, iDa), V::Mul(Dca, iSa));
        const VF SaDa = V::Mul(Sa, Da);
        const VF yes = V::AddF(V::Div(V::Mul(Dca, Sa), V::Sub(V::Set1F(1.0f), V::Div(Sca, Sa))), T);
        return V::SelectF(V::LessF(V::AddF(V::Mul(Sca, Da), V::Mul(Dca, Sa)), SaDa), yes, V::AddF(SaDa, T));
    } else if constexpr (kBm == kModeBurn) {
        // Burn: Sa (Sca Da + Dca Sa - Sa Da) / Sca + T while Sca Da + Dca Sa > Sa Da, else T
        const VF T = V::AddF(V::Mul(Sca, iDa), V::Mul(Dca, iSa));
        const VF sum = V::AddF(V::Mul(Sca, Da), V::Mul(Dca, Sa));
        const VF SaDa = V::Mul(Sa, Da);
        const VF yes = V::AddF(V::Div(V::Mul(Sa, V::Sub(sum, SaDa)), Sca), T);
        return V::SelectF(V::LessF(SaDa, sum), yes, T);
    } else if constexpr (kBm == kModeColor) {  // Color: Sca + (L - 0.5) Sa + Dca(1 - Sa)
        return V::AddF(V::AddF(Sca, V::Mul(V::Sub(extra, V::Set1F(0.5f)), Sa)), V::Mul(Dca, iSa));
    } else if constexpr (kBm == kModeHardColor) {  // Hard Color: Sca + (L - 0.5) 1.75 Sa + Dca(1 - Sa)
        return V::AddF(V::AddF(Sca, V::Mul(V::Mul(V::Sub(extra, V::Set1F(0.5f)), V::Set1F(1.75f)), Sa)),
                       V::Mul(Dca, iSa));
    } else if constexpr (kBm == kModeTexturize || kBm == kModeTexturize2) {  // Texturize: Dc + shift 1.75 Sa
        return V::AddF(V::Div(Dca, Da), V::Mul(V::Mul(extra, V::Set1F(1.75f)), Sa));
    } else if constexpr (kBm == kModeTexturize3) {  // Texturize3: the destination unchanged
        return Dca;
    } else if constexpr (kBm == kModeAdd) {  // Add: Sca + Dca
        return V::AddF(Sca, Dca);
    } else if constexpr (kBm == kModeSubtract) {  // Subtract: Sca + Dca - Sa Da
        return V::Sub(V::AddF(Sca, Dca), V::Mul(Sa, Da));
    } else {  // Normal: Sca + Dca(1 - Sa)
        (void)Sa, (void)Da, (void)iDa;
        return V::AddF(Sca, V::Mul(Dca, iSa));
    }
}

// RgbToHslF on V::N lanes: the same float operations in the same order
// (hue in degrees, saturation and lightness 0..1). The green and blue hue
// sums are done in double, as the scalar conversion does.
template <class V>
inline void RgbToHslVector(typename V::VF r, typename V::VF g, typename V::VF b, typename V::VF &h, typename V::VF &s,
                           typename V::VF &l) {
    using VF = typename V::VF;
    const VF zero = V::Set1F(0.0f), one = V::Set1F(1.0f), half = V::Set1F(0.5f);
    const VF mx = V::MaxF(V::MaxF(r, g), b);
    const VF mn = V::MinF(V::MinF(r, g), b);
    const VF sum = V::AddF(mx, mn);
    l = V::Mul(sum, half);  // (mx + mn) / 2, exact either way
    const VF delta = V::Sub(mx, mn);
    const VF sat = V::Div(delta, V::SelectF(V::LessF(l, half), sum, V::Sub(V::Sub(V::Set1F(2.0f), mx), mn)));
    const VF sixth = V::Set1F(0.16666667f);
    const VF halfDelta = V::Mul(delta, half);
    const VF dR = V::Div(V::AddF(V::Mul(V::Sub(mx, r), sixth), halfDelta), delta);
    const VF dG = V::Div(V::AddF(V::Mul(V::Sub(mx, g), sixth), halfDelta), delta);
    const VF dB = V::Div(V::AddF(V::Mul(V::Sub(mx, b), sixth), halfDelta), delta);
    const VF hR = V::Sub(dB, dG);
    const VF hG = V::SumDiffDouble(1.0 / 3.0, dR, dB);
    const VF hB = V::SumDiffDouble(2.0 / 3.0, dG, dR);
    VF H = V::SelectF(V::EqualF(r, mx), hR, V::SelectF(V::EqualF(g, mx), hG, hB));
    H = V::SelectF(V::LessF(H, zero), V::AddF(H, one), H);
    H = V::SelectF(V::LessF(one, H), V::Sub(H, one), H);
    const auto grey = V::EqualF(delta, zero);
    s = V::SelectF(grey, zero, sat);
    h = V::SelectF(grey, zero, V::Mul(H, V::Set1F(360.0f)));
}

// HueToChannelF on V::N lanes.
template <class V>
inline typename V::VF HueToChannelVector(typename V::VF m1, typename V::VF m2, typename V::VF x) {
    using VF = typename V::VF;
    const VF full = V::Set1F(360.0f), zero = V::Set1F(0.0f), sixty = V::Set1F(60.0f);
    x = V::SelectF(V::LessF(full, x), V::Sub(x, full), V::SelectF(V::LessF(x, zero), V::AddF(x, full), x));
    // The rising edge (x below 60) and the falling one (180 to 240) share
    // one division: m1 + (m2 - m1) x t / 60 with t = x or 240 - x.
    const VF t = V::SelectF(V::LessF(x, sixty), x, V::Sub(V::Set1F(240.0f), x));
    const VF edge = V::AddF(m1, V::Div(V::Mul(V::Sub(m2, m1), t), sixty));
    const VF tail = V::SelectF(V::LessF(x, V::Set1F(240.0f)), edge, m1);
    return V::SelectF(V::LessF(x, sixty), edge, V::SelectF(V::LessF(x, V::Set1F(180.0f)), m2, tail));
}

// HslToRgbF on V::N lanes.
template <class V>
inline void HslToRgbVector(typename V::VF h, typename V::VF s, typename V::VF l, typename V::VF out[3]) {
    using VF = typename V::VF;
    const VF one = V::Set1F(1.0f);
    const VF m2 =
        V::SelectF(V::LessF(l, V::Set1F(0.5f)), V::Mul(l, V::AddF(one, s)), V::Sub(V::AddF(l, s), V::Mul(s, l)));
    const VF m1 = V::Sub(V::Mul(V::Set1F(2.0f), l), m2);
    const auto grey = V::EqualF(s, V::Set1F(0.0f));
    out[0] = V::SelectF(grey, l, HueToChannelVector<V>(m1, m2, V::AddF(h, V::Set1F(120.0f))));
    out[1] = V::SelectF(grey, l, HueToChannelVector<V>(m1, m2, h));
    out[2] = V::SelectF(grey, l, HueToChannelVector<V>(m1, m2, V::Sub(h, V::Set1F(120.0f))));
}

// The colour C of HSL formula kBm (19 to 23): the source triple from the
// unpremultiplied channels over 65280, the destination from the
// premultiplied channels as they are.
template <class V, int kBm>
inline void HslColourVector(typename V::VI sr, typename V::VI sg, typename V::VI sb, const typename V::VF Dca[3],
                            typename V::VF C[3]) {
    using VF = typename V::VF;
    VF sh, ss, sl, dh, ds, dl;
    RgbToHslVector<V>(V::Over65280(V::ToFloat(sr)), V::Over65280(V::ToFloat(sg)), V::Over65280(V::ToFloat(sb)), sh, ss,
                      sl);
    RgbToHslVector<V>(Dca[0], Dca[1], Dca[2], dh, ds, dl);
    VF h = sh, s = ss, l = dl;
    if constexpr (kBm == kModeColorize) {  // Colorize: weighted destination lightness
        l = V::Mul(V::AddF(V::AddF(V::Mul(V::Set1F(3.0f), Dca[0]), V::Mul(V::Set1F(4.0f), Dca[1])), Dca[2]),
                   V::Set1F(0.125f));
    } else if constexpr (kBm == kModeHslHue) {  // HSL Hue
        s = ds;
    } else if constexpr (kBm == kModeHslSat) {  // HSL Sat
        h = dh;
    } else if constexpr (kBm == kModeHslLum) {  // HSL Lum
        h = dh;
        s = ds;
        l = sl;
    }
    (void)sl, (void)ds, (void)dh;
    HslToRgbVector<V>(h, s, l, C);
}

template <class V, int kBm, bool kMask, bool kKeep>
inline void BlendRowVector(const uint16_t *s, const uint16_t *m, uint16_t *d, int w, uint32_t pre1, uint32_t op1,
                           int &done) {
    using VI = typename V::VI;
    using VF = typename V::VF;
    using M = typename V::M;
    if constexpr (kBm == kModeTexturize3) {
        // Texturize3 keeps the destination exactly: the scalar row does it.
        (void)s, (void)m, (void)d, (void)w, (void)pre1, (void)op1;
        done = 0;
        return;
    }
    const VI vPre = V::Set1(static_cast<int32_t>(pre1));
    const VI vOp = V::Set1(static_cast<int32_t>(op1));
    const VI zeroI = V::Set1(0);
    const VI opaqueFloor = V::Set1(65279);  // a > 65279: the opaque-source copy
    const VI full = V::Set1(65535);
    const VF one = V::Set1F(1.0f);
    const bool scaleAlpha = pre1 != 256u || op1 != 256u;
    // Normal and Add never give a negative or undefined Xca / Xa in the lanes
    // they blend (both alphas above 0, every term at least 0), so their
    // quotients need only the upper clamp.
    constexpr bool kNonNegative = kBm == kModeNormal || kBm == kModeReflect || kBm == kModeAdd;
    // Color, Hard Color and the Texturize modes clear a transparent destination.
    constexpr bool kClearsDest = ClearsTransparentDest(kBm);
    // The result alpha: Sa + Da for Add and Subtract, Da for the modes that
    // keep the destination's coverage, (1 - Da) Sa + Da for the others.
    constexpr bool kSumAlpha = kBm == kModeAdd || kBm == kModeSubtract;
    constexpr bool kHsl = kBm >= kModeColorize && kBm <= kModeHslColor;
    constexpr bool kDestAlpha = kClearsDest || kHsl;
    int i = 0;
    for (; i + V::N <= w; i += V::N) {
        const uint16_t *sp = s + 4 * i;
        uint16_t *dp = d + 4 * i;
        VI sr, sg, sb, sa;
        V::LoadPixels(sp, sr, sg, sb, sa);
        const M live = V::NotEqual(sa, zeroI);  // a transparent source leaves the pixel alone
        if (V::None(live)) continue;
        VI a = sa;
        if (kMask) {
            VI mr, mg, mb, ma;
            V::LoadPixels(m + 4 * i, mr, mg, mb, ma);
            const VI grey = V::Third(V::Add(V::Add(mr, mg), mb));
            a = V::Select(V::NotEqual(ma, zeroI), V::Srli16(V::Mullo(grey, a)), a);
        }
        if (scaleAlpha) {
            a = V::Srli8(V::Mullo(a, vPre));
            a = V::Srli8(V::Mullo(a, vOp));
        }
        VI dr, dg, db, da;
        V::LoadPixels(dp, dr, dg, db, da);
        if constexpr (kBm == kModeNormal || kBm == kModeReflect) {
            // The Normal formula over an opaque destination block: Da is
            // exactly 1, so Dca = c / 65280, Xa = 1 (no division, result alpha
            // 65535) and every Xca is at least 0. Lanes with nothing left of
            // the source keep the destination; with kBm 0 an opaque source is
            // laid down as it is.
            if (V::All(V::Equal(da, full))) {
                const VF Sa = V::UnitAlpha(a);
                const VF iSa = V::Sub(one, Sa);
                const auto channel = [&](VI sc, VI dc) {
                    const VF Xca = V::AddF(V::Premultiply(sc, Sa), V::Mul(V::Over65280(V::ToFloat(dc)), iSa));
                    return V::TruncScaled(V::MinF(Xca, one), 65280.0f);
                };
                VI outR = channel(sr, dr), outG = channel(sg, dg), outB = channel(sb, db), outA = full;
                const M keepDest = V::Equal(a, zeroI);
                M copy = V::AndNot(keepDest, keepDest);
                if constexpr (kBm == kModeNormal) copy = V::Greater(a, opaqueFloor);
                if (!V::None(V::Or(keepDest, copy))) {
                    outR = V::Select(copy, sr, V::Select(keepDest, dr, outR));
                    outG = V::Select(copy, sg, V::Select(keepDest, dg, outG));
                    outB = V::Select(copy, sb, V::Select(keepDest, db, outB));
                    if (!kKeep) outA = V::Select(copy, a, outA);
                }
                V::StorePixels(dp, outR, outG, outB, outA);
                continue;
            }
        }
        const M destClear = V::Equal(da, zeroI);
        const M aZero = V::Equal(a, zeroI);
        // (AndNot(x, y) is x and not y.) Lanes that take the source as it is, that become (0, 0, 0, 0), and
        // that need the blend; the others keep the destination.
        M copy = V::And(live, V::AndNot(destClear, aZero));
        M zero = V::And(live, V::And(destClear, aZero));
        M blend = V::AndNot(live, V::Or(destClear, aZero));
        if constexpr (kClearsDest) {
            zero = V::And(live, destClear);
            copy = V::AndNot(copy, copy);
        }
        if constexpr (kBm == kModeNormal) {  // only Normal lays an opaque source down as it is
            const M opaque = V::Greater(a, opaqueFloor);
            copy = V::Or(copy, V::AndNot(V::And(live, opaque), destClear));
            blend = V::AndNot(blend, opaque);
        }
        VI outR = dr, outG = dg, outB = db, outA = da;
        if (!V::None(blend)) {
            const VF Sa = V::UnitAlpha(a);
            const VF Da = V::UnitAlpha(da);
            const VF iSa = V::Sub(one, Sa);
            const VF iDa = V::Sub(one, Da);
            VF Xa = kSumAlpha ? V::AddF(Sa, Da) : (kDestAlpha ? Da : V::AddF(V::Mul(iDa, Sa), Da));
            Xa = V::ClampUnit(Xa);
            VF extra = one;
            if constexpr (kBm == kModeColor || kBm == kModeHardColor) {  // L = (Dca_r + Dca_g + Dca_b) / 3 in float
                const VF Dca[3] = {V::Premultiply(dr, Da), V::Premultiply(dg, Da), V::Premultiply(db, Da)};
                extra = V::Mul(V::AddF(V::AddF(Dca[0], Dca[1]), Dca[2]), V::Set1F(kThird));
            } else if constexpr (kBm == kModeTexturize || kBm == kModeTexturize2) {
                // Ls = (r + g + b) / 195840 from the unpremultiplied source;
                // Texturize2 shifts by Ls - 0.5, Texturize by Lt - 0.5 with
                // Lt = ((Dc_r + k) + (Dc_g + k) + (Dc_b + k)) / 3, k = (Ls - 0.5) Sa.
                const VF half = V::Set1F(0.5f);
                const VF Ls = V::IntTimesDouble(V::Add(V::Add(sr, sg), sb), kInv195840);
                if constexpr (kBm == kModeTexturize2) {
                    extra = V::Sub(Ls, half);
                } else {
                    const VF Dca[3] = {V::Premultiply(dr, Da), V::Premultiply(dg, Da), V::Premultiply(db, Da)};
                    const VF k = V::Mul(V::Sub(Ls, half), Sa);
                    const VF Lt =
                        V::Mul(V::AddF(V::AddF(V::AddF(V::Div(Dca[0], Da), k), V::AddF(V::Div(Dca[1], Da), k)),
                                       V::AddF(V::Div(Dca[2], Da), k)),
                               V::Set1F(kThird));
                    extra = V::Sub(Lt, half);
                }
            }
            // Over an opaque destination Xa is exactly 1 in every lane, and a
            // division by 1 gives its dividend: the divisions are skipped.
            const bool unitXa = V::AllOne(Xa);
            VI br, bg, bb;
            if constexpr (kHsl) {  // Dca(1 - Sa) + C Sa
                (void)extra;
                const VF Dca[3] = {V::Premultiply(dr, Da), V::Premultiply(dg, Da), V::Premultiply(db, Da)};
                VF C[3];
                HslColourVector<V, kBm>(sr, sg, sb, Dca, C);
                br = V::template ChannelOut<false>(V::AddF(V::Mul(Dca[0], iSa), V::Mul(C[0], Sa)), Xa, unitXa);
                bg = V::template ChannelOut<false>(V::AddF(V::Mul(Dca[1], iSa), V::Mul(C[1], Sa)), Xa, unitXa);
                bb = V::template ChannelOut<false>(V::AddF(V::Mul(Dca[2], iSa), V::Mul(C[2], Sa)), Xa, unitXa);
            } else {
                // One channel at a time (the premultiplied values are recomputed,
                // bit for bit, rather than kept: fewer live registers).
                const auto channel = [&](VI sc, VI dc) {
                    return V::template ChannelOut<kNonNegative>(
                        FormulaXca<V, kBm>(V::Premultiply(sc, Sa), V::Premultiply(dc, Da), Sa, Da, iSa, iDa, extra), Xa,
                        unitXa);
                };
                br = channel(sr, dr);
                bg = channel(sg, dg);
                bb = channel(sb, db);
            }
            const VI ba = kKeep ? da : V::TruncScaled(Xa, 65535.0f);
            if (V::All(blend)) {  // every lane blended: nothing to pick
                V::StorePixels(dp, br, bg, bb, ba);
                continue;
            }
            outR = V::Select(blend, br, outR);
            outG = V::Select(blend, bg, outG);
            outB = V::Select(blend, bb, outB);
            outA = V::Select(blend, ba, outA);
        } else if (V::None(V::Or(copy, zero))) {
            continue;  // nothing changes
        }
        outR = V::Select(zero, zeroI, V::Select(copy, sr, outR));
        outG = V::Select(zero, zeroI, V::Select(copy, sg, outG));
        outB = V::Select(zero, zeroI, V::Select(copy, sb, outB));
        if (!kKeep) outA = V::Select(zero, zeroI, V::Select(copy, a, outA));
        V::StorePixels(dp, outR, outG, outB, outA);
    }
    done = i;
}
