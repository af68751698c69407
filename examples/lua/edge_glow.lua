-- Edge glow: the picture darkened, with its edges glowing in a colour.
--
--   tessary filter examples/photos/chelsea.png out/glow.png --script examples/lua/edge_glow.lua
--
-- Sliders (0..1000; the script sees 0..1; 0 keeps the default):
--   1  glow width (default 0.3)
--   2  glow strength (default 0.35)
--   3  how dark the picture underneath becomes (default 0.6)
--   4  glow hue, as a fraction of the colour wheel (default 0.52, cyan)
-- flagVal1 takes the glow colour from the edges themselves instead.

local W, H = width, height
local function slider(v, default)
  if v <= 0 then return default end
  return v
end
local radius = math.max(1, math.floor(slider(sliderVal1, 0.3) * 12 + 0.5))
local strength = slider(sliderVal2, 0.35) * 4
local darken = slider(sliderVal3, 0.6)
local hue = slider(sliderVal4, 0.52) * 360
local ownColour = flagVal1
local min, max, sqrt = math.min, math.max, math.sqrt

-- Brightness of every pixel.
local lum = {}
for y = 0, H - 1 do
  for x = 0, W - 1 do lum[y * W + x] = get_value(x, y) end
end

-- Edge strength (Sobel magnitude).
local edge = {}
for y = 0, H - 1 do
  local ym, yp = max(y - 1, 0) * W, min(y + 1, H - 1) * W
  local yc = y * W
  for x = 0, W - 1 do
    local xm, xp = max(x - 1, 0), min(x + 1, W - 1)
    local gx = lum[ym + xp] + 2 * lum[yc + xp] + lum[yp + xp] - lum[ym + xm] - 2 * lum[yc + xm] - lum[yp + xm]
    local gy = lum[yp + xm] + 2 * lum[yp + x] + lum[yp + xp] - lum[ym + xm] - 2 * lum[ym + x] - lum[ym + xp]
    edge[yc + x] = sqrt(gx * gx + gy * gy)
  end
end

-- Spread the edges into a glow: a box blur along rows, then columns.
local function spread(src)
  local tmp, out = {}, {}
  local span = 2 * radius + 1
  for y = 0, H - 1 do
    local row, sum = y * W, 0
    for k = -radius, radius do sum = sum + src[row + min(max(k, 0), W - 1)] end
    for x = 0, W - 1 do
      tmp[row + x] = sum / span
      sum = sum + src[row + min(x + radius + 1, W - 1)] - src[row + max(x - radius, 0)]
    end
  end
  for x = 0, W - 1 do
    local sum = 0
    for k = -radius, radius do sum = sum + tmp[min(max(k, 0), H - 1) * W + x] end
    for y = 0, H - 1 do
      out[y * W + x] = sum / span
      sum = sum + tmp[min(y + radius + 1, H - 1) * W + x] - tmp[max(y - radius, 0) * W + x]
    end
  end
  return out
end
local glow = spread(edge)

-- The glow colour from its hue at full saturation and value.
local function hueColour(h)
  local c = {}
  for k, offset in ipairs({ 0, 240, 120 }) do
    local d = math.abs(((h + offset) % 360) - 180)
    c[k] = min(max((d - 60) / 60, 0), 1)
  end
  return c[1], c[2], c[3]
end
local gr, gg, gb = hueColour(hue)

for y = 0, H - 1 do
  if y % 64 == 0 and is_escape() == 1 then break end
  for x = 0, W - 1 do
    local i = y * W + x
    local r, g, b = get_rgb(x, y)
    local k = 1 - darken
    r, g, b = r * k, g * k, b * k
    local a = min(glow[i] * strength, 1.5)
    local cr, cg, cb = gr, gg, gb
    if ownColour then cr, cg, cb = get_rgb(x, y) end
    -- Screen the glow over the darkened picture, plus a white core on strong edges.
    local core = max(edge[i] * strength - 1, 0) * 0.5
    r = 1 - (1 - r) * (1 - min(cr * a, 1)) + core
    g = 1 - (1 - g) * (1 - min(cg * a, 1)) + core
    b = 1 - (1 - b) * (1 - min(cb * a, 1)) + core
    set_rgb(x, y, r, g, b)
  end
end
